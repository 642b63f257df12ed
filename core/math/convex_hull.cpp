/*
 * Computes the convex hull of a point set with exact integer arithmetic and hands it out as
 * half-edges or as mesh data. ConvexHullInternal::compute snaps the points to an integer grid and
 * sorts them, and compute_internal splits them recursively. merge joins two sub-hulls: it bridges
 * their xy projections in merge_projection, then turns a plane about the bridge with
 * find_max_angle, adding new edges and deleting hidden ones. shrink can then move every face
 * inward through shift_face. ConvexHullComputer::compute numbers the result into out_vertices,
 * out_edges and out_faces, and convex_hull turns those into Geometry3D::MeshData.
 */
#include "core/math/convex_hull.h"

#include "core/error/error_macros.h"
#include "core/math/face3.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/sort_array.h"

#include <cfloat>

// The hull is built on an integer grid of at most 10216 steps per axis: every
// dot product of two cross products of grid vectors then fits in 64 bits, and
// the angle comparisons of the wrapping merge fit in 128. No floating-point
// value takes part in a topological decision.
class ConvexHullInternal {
public:
    // Wide integer types from a compiler extension; __extension__ keeps pedantic builds from
    // warning about them.
    __extension__ typedef __int128 I128;
    __extension__ typedef unsigned __int128 U128;

    // Holds cross products of grid vectors. Its 64-bit dot stays in range only because of the grid
    // bound stated above the class.
    struct Point64 {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;

        Point64() {}
        Point64(int64_t p_x, int64_t p_y, int64_t p_z) : x(p_x), y(p_y), z(p_z) {}
        bool is_zero() const { return x == 0 && y == 0 && z == 0; }
        int64_t dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
    };

    // A snapped point: x is taken from the middle world axis, y from the major (longest) one and z
    // from the minor one, as compute assigns them.
    struct Point32 {
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        // Position in the caller's list; -1 for vertices the shrink creates.
        int32_t input_index = -1;

        Point32() {}
        Point32(int32_t p_x, int32_t p_y, int32_t p_z) : x(p_x), y(p_y), z(p_z) {}

        // Compares coordinates only, so two inputs snapped to the same grid cell are equal
        // whatever their input_index. compute_internal relies on this to drop duplicates.
        bool operator==(const Point32 &p_b) const { return x == p_b.x && y == p_b.y && z == p_b.z; }
        bool operator!=(const Point32 &p_b) const { return !(*this == p_b); }
        bool is_zero() const { return x == 0 && y == 0 && z == 0; }
        Point32 operator-(const Point32 &p_b) const { return Point32(x - p_b.x, y - p_b.y, z - p_b.z); }
        Point32 operator+(const Point32 &p_b) const { return Point32(x + p_b.x, y + p_b.y, z + p_b.z); }
        // Each product is widened to 64 bits before multiplying, since the product of two 32-bit
        // coordinates needs more than 32 bits.
        Point64 cross(const Point32 &p_b) const {
            return Point64(int64_t(y) * p_b.z - int64_t(z) * p_b.y, int64_t(z) * p_b.x - int64_t(x) * p_b.z,
                           int64_t(x) * p_b.y - int64_t(y) * p_b.x);
        }
        Point64 cross(const Point64 &p_b) const {
            return Point64(y * p_b.z - z * p_b.y, z * p_b.x - x * p_b.z, x * p_b.y - y * p_b.x);
        }
        int64_t dot(const Point32 &p_b) const { return int64_t(x) * p_b.x + int64_t(y) * p_b.y + int64_t(z) * p_b.z; }
        int64_t dot(const Point64 &p_b) const { return x * p_b.x + y * p_b.y + z * p_b.z; }
    };

    // Two's-complement 128-bit integer in two words.
    struct WideInt {
        // Bits 0 to 63 are in low and 64 to 127 in high. All arithmetic goes through U128, so it
        // wraps modulo 2^128 like machine integers.
        uint64_t low = 0;
        uint64_t high = 0;

        WideInt() {}
        WideInt(uint64_t p_low, uint64_t p_high) : low(p_low), high(p_high) {}
        // Sign-extends: a negative value fills the high word with ones.
        explicit WideInt(int64_t p_value) : low(uint64_t(p_value)), high(p_value < 0 ? ~uint64_t(0) : 0) {}

        static WideInt from_wide(U128 p_value) { return WideInt(uint64_t(p_value), uint64_t(p_value >> 64)); }
        U128 wide() const { return (U128(high) << 64) | low; }

        // The product of two int64 values always fits in 128 bits, so this is exact; the cast to
        // U128 keeps its two's-complement bits.
        static WideInt mul(int64_t p_a, int64_t p_b) { return from_wide(U128(I128(p_a) * I128(p_b))); }
        static WideInt mul(uint64_t p_a, uint64_t p_b) { return from_wide(U128(p_a) * U128(p_b)); }

        WideInt operator+(const WideInt &p_b) const { return from_wide(wide() + p_b.wide()); }
        WideInt operator-(const WideInt &p_b) const { return from_wide(wide() - p_b.wide()); }
        WideInt operator-() const { return from_wide(U128(0) - wide()); }
        WideInt &operator+=(const WideInt &p_b) { return *this = *this + p_b; }
        WideInt operator*(int64_t p_b) const { return from_wide(wide() * U128(I128(p_b))); }

        // A negative value is read from the top bit of high, and a positive one from any other set
        // bit.
        int get_sign() const { return int64_t(high) < 0 ? -1 : ((high || low) ? 1 : 0); }
        // Unsigned order of the full 128 bits; Rational128 calls it only on magnitudes it has
        // already made non-negative.
        int ucmp(const WideInt &p_b) const {
            if (high != p_b.high) {
                return high < p_b.high ? -1 : 1;
            }
            return low < p_b.low ? -1 : (low > p_b.low ? 1 : 0);
        }
        // Quotient truncated towards zero.
        int64_t div_trunc(const WideInt &p_b) const { return int64_t(I128(wide()) / I128(p_b.wide())); }

        // A negative value is converted through its magnitude, with the high word weighted by
        // 2^64. The result has real_t precision; it is used only for output positions and the
        // shrink centre, not for hull decisions.
        real_t to_scalar() const {
            if (int64_t(high) < 0) {
                return -(-*this).to_scalar();
            }
            return real_t(high) * real_t(18446744073709551616.0) + real_t(low);
        }

        // Unsigned 128 x 128 -> 256-bit product.
        static void mul_256(const WideInt &p_a, const WideInt &p_b, WideInt &r_low, WideInt &r_high) {
            // Schoolbook product of the 64-bit halves. mid gathers bits 64 to 127: the top of p00
            // plus the low halves of the cross terms. Each summand is below 2^64, so the sum fits,
            // and its carry (mid >> 64) joins p11 and the tops of the cross terms in the high
            // result.
            const U128 p00 = U128(p_a.low) * p_b.low;
            const U128 p01 = U128(p_a.low) * p_b.high;
            const U128 p10 = U128(p_a.high) * p_b.low;
            const U128 p11 = U128(p_a.high) * p_b.high;
            const U128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
            r_low = WideInt(uint64_t(p00), uint64_t(mid));
            r_high = from_wide(p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64));
        }
    };

    // Keeps the sign apart from unsigned magnitudes. A zero denominator means an infinity signed
    // by the numerator, or NaN when the numerator is zero as well. find_max_angle gets these for
    // ends in the reference plane or lying along the bridge.
    class Rational64 {
        uint64_t numerator = 0;
        uint64_t denominator = 0;
        int sign = 0;

    public:
        Rational64(int64_t p_numerator, int64_t p_denominator) {
            if (p_numerator > 0) {
                sign = 1;
                numerator = uint64_t(p_numerator);
            } else if (p_numerator < 0) {
                sign = -1;
                // Negating through unsigned subtraction gives the magnitude even for the most
                // negative int64.
                numerator = uint64_t(0) - uint64_t(p_numerator);
            }
            if (p_denominator > 0) {
                denominator = uint64_t(p_denominator);
            } else if (p_denominator < 0) {
                // A negative denominator flips the sign; a zero numerator keeps sign 0 whatever
                // the denominator.
                sign = -sign;
                denominator = uint64_t(0) - uint64_t(p_denominator);
            }
        }

        bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
        bool is_nan() const { return sign == 0 && denominator == 0; }

        // Differing signs decide at once; the result may be ±2, and callers test only its sign.
        // Equal signs are cross-multiplied in 128 bits, which also ranks infinities: -5/0 against
        // -1/2 compares 5·2 with 0·1 and comes out smaller. Example: 1/2 against 2/3 compares 3
        // with 4 and gives -1.
        int compare(const Rational64 &p_b) const {
            if (sign != p_b.sign) {
                return sign - p_b.sign;
            }
            if (sign == 0) {
                return 0;
            }
            const U128 left = U128(numerator) * p_b.denominator;
            const U128 right = U128(denominator) * p_b.numerator;
            return sign * (left < right ? -1 : (left > right ? 1 : 0));
        }
    };

    // Exact height value for shift_face: either a plain int64 (is_int64, denominator 1) or a
    // fraction of two 128-bit magnitudes taken from an exact vertex.
    class Rational128 {
        WideInt numerator;
        WideInt denominator;
        int sign = 0;
        bool is_int64 = false;

    public:
        explicit Rational128(int64_t p_value) {
            sign = p_value > 0 ? 1 : (p_value < 0 ? -1 : 0);
            // The magnitude goes in the low word, through unsigned subtraction, so the most
            // negative int64 is handled too.
            numerator = WideInt(p_value < 0 ? uint64_t(0) - uint64_t(p_value) : uint64_t(p_value), 0);
            denominator = WideInt(1, 0);
            is_int64 = true;
        }

        // Takes the sign from the numerator and flips it for a negative denominator, then stores
        // both parts as magnitudes.
        Rational128(const WideInt &p_numerator, const WideInt &p_denominator) {
            sign = p_numerator.get_sign();
            numerator = sign < 0 ? -p_numerator : p_numerator;
            if (p_denominator.get_sign() < 0) {
                sign = -sign;
                denominator = -p_denominator;
            } else {
                denominator = p_denominator;
            }
        }

        // An int64 receiver hands the work to the other side's int64 comparison and negates the
        // result. Otherwise the cross products of the magnitudes are formed in 256 bits, compared
        // high half first, and scaled by the shared sign.
        int compare(const Rational128 &p_b) const {
            if (sign != p_b.sign) {
                return sign - p_b.sign;
            }
            if (sign == 0) {
                return 0;
            }
            if (is_int64) {
                return -p_b.compare(int64_t(sign) * int64_t(numerator.low));
            }
            WideInt nbd_low, nbd_high, dbn_low, dbn_high;
            WideInt::mul_256(numerator, p_b.denominator, nbd_low, nbd_high);
            WideInt::mul_256(denominator, p_b.numerator, dbn_low, dbn_high);
            const int cmp = nbd_high.ucmp(dbn_high);
            if (cmp) {
                return cmp * sign;
            }
            return nbd_low.ucmp(dbn_low) * sign;
        }

        // Opposite signs and zero are settled without arithmetic. Otherwise |numerator| is
        // compared with |denominator|·|p_b|, and the result flipped for negatives. Example: -7/2
        // against -3 compares 7 with 6, gets 1 and returns -1, since -3.5 < -3.
        int compare(int64_t p_b) const {
            if (is_int64) {
                const int64_t a = int64_t(sign) * int64_t(numerator.low);
                return a > p_b ? 1 : (a < p_b ? -1 : 0);
            }
            if (p_b > 0) {
                if (sign <= 0) {
                    return -1;
                }
            } else if (p_b < 0) {
                if (sign >= 0) {
                    return 1;
                }
                p_b = -p_b;
            } else {
                return sign;
            }
            return numerator.ucmp(denominator * p_b) * sign;
        }
    };

    // Exact position of a vertex made by the shrink step.
    struct RationalPoint {
        WideInt x;
        WideInt y;
        WideInt z;
        // The point is x/denominator, y/denominator and z/denominator in grid units. The
        // denominator is shift_face's determinant and may be negative.
        WideInt denominator;
    };

    struct Edge;
    struct Face;

    // A hull vertex. Its outgoing half-edges form one circular ring reached through first_edge,
    // and an isolated point has a null first_edge.
    struct Vertex {
        // Neighbours on the boundary of the hull's xy projection.
        Vertex *proj_next = nullptr;
        Vertex *proj_prev = nullptr;
        // Entry to the circular list of outgoing edges.
        Edge *first_edge = nullptr;
        // Faces anchored here (shrink only).
        Face *first_anchored_face = nullptr;
        Face *last_anchored_face = nullptr;
        // Meaningful only when grid_point.input_index is -1; input vertices lie exactly on their
        // grid point.
        RationalPoint exact_point;
        Point32 grid_point;
        // Negative while the hull is built and shrunk (-1, or a shrink stamp).
        // ConvexHullComputer::compute overwrites it with the output index and reads values below 0
        // as not yet numbered.
        int32_t mark = -1;

        Point32 operator-(const Vertex &p_b) const { return grid_point - p_b.grid_point; }

        // Exact height of the vertex along p_normal.
        Rational128 height(const Point64 &p_normal) const {
            // Input vertices use the 64-bit grid dot product. Shrink vertices use their exact
            // rational point, so no created vertex's height is ever rounded.
            if (grid_point.input_index >= 0) {
                return Rational128(grid_point.dot(p_normal));
            }
            const WideInt dot = exact_point.x * p_normal.x + exact_point.y * p_normal.y + exact_point.z * p_normal.z;
            return Rational128(dot, exact_point.denominator);
        }
    };

    // A half-edge leaving twin->dest; ring_next and ring_prev run round all edges leaving that
    // same vertex.
    struct Edge {
        Edge *ring_next = nullptr;
        Edge *ring_prev = nullptr;
        Edge *twin = nullptr;
        Vertex *dest = nullptr;
        Face *owner_face = nullptr;
        // Creation stamp of the merge that made it, later its output number.
        int32_t mark = 0;

        // Sets both directions of the ring link, so splicing with link keeps a ring consistent.
        void link(Edge *p_next) {
            ring_next = p_next;
            p_next->ring_prev = this;
        }
        // Follows a face: from dest, take the edge just before twin in dest's ring. shrink and the
        // output loop both walk faces this way.
        Edge *next_of_face() const { return twin->ring_prev; }
    };

    // A face plane kept as an anchor point and two spanning vectors in grid units. shift_face
    // moves anchor_point but leaves the spans, so the normal does not change.
    struct Face {
        Face *next_face = nullptr;
        Vertex *anchor = nullptr;
        Face *next_with_same_anchor = nullptr;
        Point32 anchor_point;
        Point32 span_a;
        Point32 span_b;

        // Appends the face to p_a's anchored list, kept in insertion order through
        // last_anchored_face.
        void init(Vertex *p_a, const Vertex *p_b, const Vertex *p_c) {
            anchor = p_a;
            anchor_point = p_a->grid_point;
            span_a = *p_b - *p_a;
            span_b = *p_c - *p_a;
            if (p_a->last_anchored_face) {
                p_a->last_anchored_face->next_with_same_anchor = this;
            } else {
                p_a->first_anchored_face = this;
            }
            p_a->last_anchored_face = this;
        }
        // The length grows with the spans, so the normal is used only in dot products and is not
        // normalised here.
        Point64 get_normal() const { return span_a.cross(span_b); }
    };

    // A sub-hull's extreme vertices in its projection: lowest and highest by x then y (xy), and by
    // y then x (yx). All null means an empty hull.
    struct IntermediateHull {
        Vertex *lowest_xy = nullptr;
        Vertex *highest_xy = nullptr;
        Vertex *lowest_yx = nullptr;
        Vertex *highest_yx = nullptr;
    };

    enum Orientation {
        ORIENTATION_NONE,
        ORIENTATION_CLOCKWISE,
        ORIENTATION_COUNTER_CLOCKWISE,
    };

    // Sorts by the major axis first, so splitting the sorted run in half splits the points across
    // the box's longest side. Comparing z last puts duplicates and vertical stacks next to each
    // other.
    struct PointCompare {
        bool operator()(const Point32 &p_a, const Point32 &p_b) const {
            if (p_a.y != p_b.y) {
                return p_a.y < p_b.y;
            }
            if (p_a.x != p_b.x) {
                return p_a.x < p_b.x;
            }
            return p_a.z < p_b.z;
        }
    };

    // World size of one grid step per axis, negated when needed to keep the grid frame
    // right-handed.
    Vector3 grid_scale;
    // Bounding-box minimum, where every grid coordinate is 0.
    Vector3 grid_origin;
    PagedAllocator<Vertex> vertex_pool;
    PagedAllocator<Edge> edge_pool;
    PagedAllocator<Face> face_pool;
    // Vertices in PointCompare order; compute_internal works on index ranges of this list.
    LocalVector<Vertex *> sorted_vertices;
    // Every merge and every shrink lowers this, so the newest edges carry the lowest stamp and an
    // edge with mark > current_stamp comes from an earlier step. It starts at -3 and only falls,
    // so all marks stay negative until the output numbering.
    int32_t current_stamp = -3;
    // World axes feeding grid z (minor), x (middle) and y (major).
    int minor_axis = 0;
    int middle_axis = 0;
    int major_axis = 0;
    // Live edge pairs and the largest number seen at once, kept by new_edge_pair and
    // remove_edge_pair.
    int32_t used_edge_pairs = 0;
    int32_t max_used_edge_pairs = 0;
    // A vertex of the finished hull where the output walk and shrink begin. shift_face moves it to
    // a kept vertex so it never names one cut away.
    Vertex *start_vertex = nullptr;

    ~ConvexHullInternal() {
        // Every record dies with the computation; nothing is handed back one by one.
        vertex_pool.reset(true);
        edge_pool.reset(true);
        face_pool.reset(true);
    }

    // Inverse of compute's axis mapping: grid x, y and z go back to the middle, major and minor
    // world axes.
    Vector3 to_axes(real_t p_x, real_t p_y, real_t p_z) const {
        Vector3 v;
        v[middle_axis] = p_x;
        v[major_axis] = p_y;
        v[minor_axis] = p_z;
        return v;
    }

    // Both halves get the current stamp. Their ring links are left to the caller, which must set
    // them before any ring walk.
    Edge *new_edge_pair(Vertex *p_from, Vertex *p_to) {
        Edge *e = edge_pool.alloc();
        Edge *r = edge_pool.alloc();
        e->twin = r;
        r->twin = e;
        e->dest = p_to;
        r->dest = p_from;
        e->mark = current_stamp;
        r->mark = current_stamp;
        used_edge_pairs++;
        if (used_edge_pairs > max_used_edge_pairs) {
            max_used_edge_pairs = used_edge_pairs;
        }
        return e;
    }

    // Unlinks an edge from the ring of its source vertex.
    static void unlink_from_ring(Edge *p_edge) {
        // The source is the twin's destination. first_edge moves to the next edge so it never
        // names the removed one; the removed edge's own pointers are left as they were.
        Vertex *source = p_edge->twin->dest;
        Edge *next = p_edge->ring_next;
        if (next != p_edge) {
            p_edge->ring_prev->link(next);
            source->first_edge = next;
        } else {
            source->first_edge = nullptr;
        }
    }

    // Unlinks both halves before freeing them, so callers that remove while walking a ring fetch
    // the next edge first.
    void remove_edge_pair(Edge *p_edge) {
        Edge *r = p_edge->twin;
        unlink_from_ring(p_edge);
        unlink_from_ring(r);
        edge_pool.free(p_edge);
        edge_pool.free(r);
        used_edge_pairs--;
    }

    void compute(const Vector3 *p_coords, int32_t p_count);
    void compute_internal(int32_t p_start, int32_t p_end, IntermediateHull &r_result);
    bool merge_projection(IntermediateHull &r_h0, IntermediateHull &r_h1, Vertex *&r_c0, Vertex *&r_c1);
    void merge(IntermediateHull &r_h0, IntermediateHull &r_h1);
    Edge *find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s, const Point64 &p_rxs,
                         const Point64 &p_sxrxs, Rational64 &r_min_cot);
    static Orientation get_orientation(const Edge *p_prev, const Edge *p_next, const Point32 &p_s, const Point32 &p_t);
    void find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, Vertex *p_stop0,
                                      Vertex *p_stop1);

    real_t shrink(real_t p_amount, real_t p_clamp_amount);
    bool shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &r_stack);
    Vector3 get_zy_normal(const Face *p_face) const;
    Vector3 get_coordinates(const Vertex *p_v) const;
};

// Reads p_coords[0] without a check, so p_count must be at least 1; ConvexHullComputer::compute
// ensures that.
void ConvexHullInternal::compute(const Vector3 *p_coords, int32_t p_count) {
    Vector3 box_min = p_coords[0];
    Vector3 box_max = p_coords[0];
    for (int32_t i = 1; i < p_count; i++) {
        const Vector3 &p = p_coords[i];
        for (int axis = 0; axis < 3; axis++) {
            if (p[axis] < box_min[axis]) {
                box_min[axis] = p[axis];
            }
            if (p[axis] > box_max[axis]) {
                box_max[axis] = p[axis];
            }
        }
    }
    // Box size per axis; the choice below makes grid y the longest side and grid z the shortest.
    // Example: s = (1, 5, 3) gives major 1, minor 0, middle 2.
    const Vector3 s = box_max - box_min;

    // Ties go to the lower axis.
    if (s.z > MAX(s.x, s.y)) {
        major_axis = 2;
    } else if (s.y > s.x) {
        major_axis = 1;
    } else {
        major_axis = 0;
    }
    if (s.z > MIN(s.x, s.y)) {
        minor_axis = (s.y <= s.x) ? 1 : 0;
    } else {
        minor_axis = 2;
    }
    // Moves minor off the major axis if the two choices coincide, so middle_axis = 3 − major −
    // minor is the third distinct axis.
    if (minor_axis == major_axis) {
        minor_axis = (major_axis + 1) % 3;
    }
    middle_axis = 3 - major_axis - minor_axis;

    // The box spans 10216 grid steps on each axis. A zero-size axis keeps scale 0 and factor 0
    // below, so every point sits at grid coordinate 0 on it rather than dividing by zero.
    grid_scale = s / real_t(10216);
    // In the example above the mapping would be left-handed. Negating all three scales flips the
    // frame's handedness, so every cross product keeps a consistent orientation.
    if ((middle_axis + 1) % 3 != major_axis) {
        // Keep the integer frame right-handed.
        grid_scale = -grid_scale;
    }
    Vector3 factor = grid_scale;
    for (int axis = 0; axis < 3; axis++) {
        if (factor[axis] != 0) {
            factor[axis] = real_t(1) / factor[axis];
        }
    }
    grid_origin = box_min;

    LocalVector<Point32> points;
    points.resize(uint32_t(p_count));
    for (int32_t i = 0; i < p_count; i++) {
        // Relative to the box minimum and divided by the step, each coordinate lies within ±10216.
        // The int32_t conversion truncates towards zero, so nearby inputs can share a grid cell.
        const Vector3 p = (p_coords[i] - grid_origin) * factor;
        Point32 &q = points[uint32_t(i)];
        q.x = int32_t(p[middle_axis]);
        q.y = int32_t(p[major_axis]);
        q.z = int32_t(p[minor_axis]);
        // Marks the point as an input, so height() and get_coordinates use its grid point.
        q.input_index = i;
    }
    SortArray<Point32, PointCompare> sorter;
    // Sorting puts equal grid points next to each other, which the duplicate skip in
    // compute_internal needs.
    sorter.sort(points.ptr(), p_count);

    vertex_pool.reset(true);
    sorted_vertices.resize(uint32_t(p_count));
    for (int32_t i = 0; i < p_count; i++) {
        Vertex *v = vertex_pool.alloc();
        v->grid_point = points[uint32_t(i)];
        sorted_vertices[uint32_t(i)] = v;
    }
    // Each vertex keeps its own Point32, so the temporary list can be released.
    points.reset();

    edge_pool.reset(true);
    used_edge_pairs = 0;
    max_used_edge_pairs = 0;
    current_stamp = -3;

    IntermediateHull hull;
    compute_internal(0, p_count, hull);
    // The vertex lowest by x then y in the projection lies on the hull, so later walks start from
    // it.
    start_vertex = hull.lowest_xy;
}

// Builds the hull of sorted_vertices[p_start, p_end) into r_result. An empty range, a single point
// or a pair is built directly; anything larger has each half built recursively and then merged.
void ConvexHullInternal::compute_internal(int32_t p_start, int32_t p_end, IntermediateHull &r_result) {
    const int32_t n = p_end - p_start;
    if (n == 0) {
        r_result = IntermediateHull();
        return;
    }
    if (n == 2) {
        Vertex *v = sorted_vertices[uint32_t(p_start)];
        Vertex *w = sorted_vertices[uint32_t(p_start + 1)];
        // Two distinct points become one edge pair, each half being its vertex's only edge.
        if (v->grid_point != w->grid_point) {
            const int32_t dx = v->grid_point.x - w->grid_point.x;
            const int32_t dy = v->grid_point.y - w->grid_point.y;
            if (dx == 0 && dy == 0) {
                // One above the other: the lower one alone stands in the projection.
                if (v->grid_point.z > w->grid_point.z) {
                    std::swap(v, w);
                }
                // Only the lower point goes into the projection list; the upper one is reached
                // through the edge alone.
                v->proj_next = v;
                v->proj_prev = v;
                r_result.lowest_xy = v;
                r_result.highest_xy = v;
                r_result.lowest_yx = v;
                r_result.highest_yx = v;
            } else {
                v->proj_next = w;
                v->proj_prev = w;
                w->proj_next = v;
                w->proj_prev = v;
                // dx = v.x − w.x, so v is lowest by x then y when its x is smaller, or equal with
                // a smaller y. The yx pair below uses the same rule with the axes swapped.
                if (dx < 0 || (dx == 0 && dy < 0)) {
                    r_result.lowest_xy = v;
                    r_result.highest_xy = w;
                } else {
                    r_result.lowest_xy = w;
                    r_result.highest_xy = v;
                }
                if (dy < 0 || (dy == 0 && dx < 0)) {
                    r_result.lowest_yx = v;
                    r_result.highest_yx = w;
                } else {
                    r_result.lowest_yx = w;
                    r_result.highest_yx = v;
                }
            }
            Edge *e = new_edge_pair(v, w);
            // A ring of one: the edge is its own next and previous.
            e->link(e);
            v->first_edge = e;
            e = e->twin;
            e->link(e);
            w->first_edge = e;
            return;
        }
    }
    if (n <= 2) {
        // A single point, or two equal ones.
        Vertex *v = sorted_vertices[uint32_t(p_start)];
        // For two equal points only the first is set up; the second gets no links and never joins
        // the hull.
        v->first_edge = nullptr;
        v->proj_next = v;
        v->proj_prev = v;
        r_result.lowest_xy = v;
        r_result.highest_xy = v;
        r_result.lowest_yx = v;
        r_result.highest_yx = v;
        return;
    }

    // Splits the range in the middle: with 5 points from index 0, split0 is 2 and the left half
    // holds indices 0 and 1.
    const int32_t split0 = p_start + n / 2;
    const Point32 p = sorted_vertices[uint32_t(split0 - 1)]->grid_point;
    int32_t split1 = split0;
    // Duplicates of the left half's last point are dropped from the right half.
    while (split1 < p_end && sorted_vertices[uint32_t(split1)]->grid_point == p) {
        // Equal points are adjacent after sorting, so this skips exactly the copies. Example: with
        // split0 = 2 and points 2, 3 and 4 all equal to point 1, the right half starts at 5.
        split1++;
    }
    compute_internal(p_start, split0, r_result);
    IntermediateHull hull1;
    compute_internal(split1, p_end, hull1);
    merge(r_result, hull1);
}

// Tells whether p_next follows p_prev counter-clockwise (ring_next) or clockwise (ring_prev) round
// their common vertex. The result is NONE when they are not ring neighbours.
ConvexHullInternal::Orientation ConvexHullInternal::get_orientation(const Edge *p_prev, const Edge *p_next,
                                                                    const Point32 &p_s, const Point32 &p_t) {
    // With exactly two edges in the ring each follows the other both ways. The turn is then
    // settled geometrically, by testing the plane of the two edges against t × s.
    if (p_prev->ring_next == p_next) {
        if (p_prev->ring_prev == p_next) {
            const Vertex *base = p_next->twin->dest;
            const Point64 n = p_t.cross(p_s);
            const Point64 m = (*p_prev->dest - *base).cross(*p_next->dest - *base);
            return n.dot(m) > 0 ? ORIENTATION_COUNTER_CLOCKWISE : ORIENTATION_CLOCKWISE;
        }
        return ORIENTATION_COUNTER_CLOCKWISE;
    }
    if (p_prev->ring_prev == p_next) {
        return ORIENTATION_CLOCKWISE;
    }
    return ORIENTATION_NONE;
}

// Among p_start's edges from earlier steps, returns the one whose end has the smallest cotangent,
// that is the largest angle, from the reference plane spanned by s and r. Each end t scores
// t·(s×(r×s)) / t·(r×s), and the winning value goes to r_min_cot. Ends along s give 0/0 and are
// skipped; the result is null when no edge qualifies.
ConvexHullInternal::Edge *ConvexHullInternal::find_max_angle(bool p_ccw, const Vertex *p_start, const Point32 &p_s,
                                                             const Point64 &p_rxs, const Point64 &p_sxrxs,
                                                             Rational64 &r_min_cot) {
    Edge *min_edge = nullptr;
    Edge *e = p_start->first_edge;
    if (e) {
        do {
            // Edges of the running merge are not candidates.
            if (e->mark > current_stamp) {
                const Point32 t = *e->dest - *p_start;
                const Rational64 cot(t.dot(p_sxrxs), t.dot(p_rxs));
                if (!cot.is_nan()) {
                    if (!min_edge) {
                        r_min_cot = cot;
                        min_edge = e;
                    } else {
                        const int cmp = cot.compare(r_min_cot);
                        if (cmp < 0) {
                            r_min_cot = cot;
                            min_edge = e;
                        } else if (cmp == 0 &&
                                   p_ccw == (get_orientation(min_edge, e, p_s, t) == ORIENTATION_COUNTER_CLOCKWISE)) {
                            min_edge = e;
                        }
                    }
                }
            }
            e = e->ring_next;
        } while (e != p_start->first_edge);
    }
    return min_edge;
}

// Runs when the wrapping plane meets coplanar edges, at the start or on both sides at once. It
// moves r_e0 and r_e1 on along further edges in that plane, so the bridge joins the extreme points
// of the planar patch. A null edge stands for the bridge vertex itself; the walks also end at
// p_stop0 and p_stop1.
void ConvexHullInternal::find_edge_for_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1,
                                                      Vertex *p_stop0, Vertex *p_stop1) {
    Edge *start0 = r_e0;
    Edge *start1 = r_e1;
    Point32 et0 = start0 ? start0->dest->grid_point : p_c0->grid_point;
    Point32 et1 = start1 ? start1->dest->grid_point : p_c1->grid_point;
    const Point32 s = p_c1->grid_point - p_c0->grid_point;
    // normal is the normal of the plane through the bridge and the first candidate's end, and dist
    // is the bridge's height along it. perp lies in that plane, at right angles to s.
    const Point64 normal = ((start0 ? start0 : start1)->dest->grid_point - p_c0->grid_point).cross(s);
    const int64_t dist = p_c0->grid_point.dot(normal);
    const Point64 perp = s.cross(normal);

    // Each side first walks round the face chain while the next end stays on or above the plane,
    // comes from an earlier step and reaches further along perp. max_dot0 and max_dot1 keep the
    // farthest reach.
    int64_t max_dot0 = et0.dot(perp);
    if (r_e0) {
        while (r_e0->dest != p_stop0) {
            Edge *e = r_e0->twin->ring_prev;
            if (e->dest->grid_point.dot(normal) < dist || e->mark <= current_stamp) {
                break;
            }
            const int64_t dot = e->dest->grid_point.dot(perp);
            if (dot <= max_dot0) {
                break;
            }
            max_dot0 = dot;
            r_e0 = e;
            et0 = e->dest->grid_point;
        }
    }

    int64_t max_dot1 = et1.dot(perp);
    if (r_e1) {
        while (r_e1->dest != p_stop1) {
            Edge *e = r_e1->twin->ring_next;
            if (e->dest->grid_point.dot(normal) < dist || e->mark <= current_stamp) {
                break;
            }
            const int64_t dot = e->dest->grid_point.dot(perp);
            if (dot <= max_dot1) {
                break;
            }
            max_dot1 = dot;
            r_e1 = e;
            et1 = e->dest->grid_point;
        }
    }

    // dx is the gap between the two reaches along perp. The loops then move the ends one edge at a
    // time, comparing slopes exactly as Rational64(dy, dx), until neither end can move; when dx is
    // 0 nothing more moves.
    int64_t dx = max_dot1 - max_dot0;
    if (dx > 0) {
        while (true) {
            const int64_t dy = (et1 - et0).dot(s);
            if (r_e0 && r_e0->dest != p_stop0) {
                Edge *f0 = r_e0->ring_next->twin;
                if (f0->mark > current_stamp) {
                    const Point32 d0 = f0->dest->grid_point - et0;
                    const int64_t dx0 = d0.dot(perp);
                    const int64_t dy0 = d0.dot(s);
                    if (dx0 == 0 ? (dy0 < 0) : (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) >= 0)) {
                        et0 = f0->dest->grid_point;
                        dx = (et1 - et0).dot(perp);
                        r_e0 = (r_e0 == start0) ? nullptr : f0;
                        continue;
                    }
                }
            }
            if (r_e1 && r_e1->dest != p_stop1) {
                Edge *f1 = r_e1->twin->ring_next;
                if (f1->mark > current_stamp) {
                    const Point32 d1 = f1->dest->grid_point - et1;
                    if (d1.dot(normal) == 0) {
                        const int64_t dx1 = d1.dot(perp);
                        const int64_t dy1 = d1.dot(s);
                        const int64_t dxn = (f1->dest->grid_point - et0).dot(perp);
                        if (dxn > 0 && (dx1 == 0 ? (dy1 < 0)
                                                 : (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) > 0))) {
                            r_e1 = f1;
                            et1 = r_e1->dest->grid_point;
                            dx = dxn;
                            continue;
                        }
                    }
                }
            }
            break;
        }
    } else if (dx < 0) {
        while (true) {
            const int64_t dy = (et1 - et0).dot(s);
            if (r_e1 && r_e1->dest != p_stop1) {
                Edge *f1 = r_e1->ring_prev->twin;
                if (f1->mark > current_stamp) {
                    const Point32 d1 = f1->dest->grid_point - et1;
                    const int64_t dx1 = d1.dot(perp);
                    const int64_t dy1 = d1.dot(s);
                    if (dx1 == 0 ? (dy1 > 0) : (dx1 < 0 && Rational64(dy1, dx1).compare(Rational64(dy, dx)) <= 0)) {
                        et1 = f1->dest->grid_point;
                        dx = (et1 - et0).dot(perp);
                        r_e1 = (r_e1 == start1) ? nullptr : f1;
                        continue;
                    }
                }
            }
            if (r_e0 && r_e0->dest != p_stop0) {
                Edge *f0 = r_e0->twin->ring_prev;
                if (f0->mark > current_stamp) {
                    const Point32 d0 = f0->dest->grid_point - et0;
                    if (d0.dot(normal) == 0) {
                        const int64_t dx0 = d0.dot(perp);
                        const int64_t dy0 = d0.dot(s);
                        const int64_t dxn = (et1 - f0->dest->grid_point).dot(perp);
                        if (dxn < 0 && (dx0 == 0 ? (dy0 > 0)
                                                 : (dx0 < 0 && Rational64(dy0, dx0).compare(Rational64(dy, dx)) < 0))) {
                            r_e0 = f0;
                            et0 = r_e0->dest->grid_point;
                            dx = dxn;
                            continue;
                        }
                    }
                }
            }
            break;
        }
    }
}

// Merges the two projected outlines (grid x and y) into one by finding the two bridges between
// them. r_c0 and r_c1 get the bridge found from the highest_xy side, where the 3D wrap starts. No
// point of r_h1 comes before a point of r_h0 in y-then-x order, and the yx extremes rely on that.
bool ConvexHullInternal::merge_projection(IntermediateHull &r_h0, IntermediateHull &r_h1, Vertex *&r_c0,
                                          Vertex *&r_c1) {
    Vertex *v0 = r_h0.highest_yx;
    Vertex *v1 = r_h1.lowest_yx;
    // Equal x and y means v1 stands directly above v0, since sorting put the lower z first, so it
    // would repeat v0's projected position and is cut from r_h1's outline. When it is r_h1's only
    // projected vertex, false is returned, with the bridge from v0 to v1's edge neighbour or to v1
    // itself.
    if (v0->grid_point.x == v1->grid_point.x && v0->grid_point.y == v1->grid_point.y) {
        // h1's lowest point stands straight above h0's highest in the projection.
        Vertex *n = v1->proj_next;
        if (n == v1) {
            r_c0 = v0;
            r_c1 = v1->first_edge ? v1->first_edge->dest : v1;
            return false;
        }
        Vertex *p = v1->proj_prev;
        p->proj_next = n;
        n->proj_prev = p;
        // Cutting v1 out may remove an xy extreme; whichever of its two neighbours comes first (or
        // last) in x-then-y order takes its place.
        if (v1 == r_h1.lowest_xy) {
            const bool take_n = n->grid_point.x < p->grid_point.x ||
                                (n->grid_point.x == p->grid_point.x && n->grid_point.y < p->grid_point.y);
            r_h1.lowest_xy = take_n ? n : p;
        }
        if (v1 == r_h1.highest_xy) {
            const bool take_n = n->grid_point.x > p->grid_point.x ||
                                (n->grid_point.x == p->grid_point.x && n->grid_point.y > p->grid_point.y);
            r_h1.highest_xy = take_n ? n : p;
        }
    }

    v0 = r_h0.highest_xy;
    v1 = r_h1.highest_xy;
    Vertex *v00 = nullptr;
    Vertex *v10 = nullptr;
    // Two passes: side 0 starts from both highest_xy vertices with sign 1, and side 1 from both
    // lowest_xy vertices with sign −1, mirroring x so the same tests find both bridges. Each pass
    // steps v0 and v1 along their outlines while a step keeps the segment tangent, comparing
    // slopes by cross-multiplied integer products.
    int64_t sign = 1;
    for (int side = 0; side <= 1; side++) {
        int64_t dx = (int64_t(v1->grid_point.x) - v0->grid_point.x) * sign;
        if (dx > 0) {
            while (true) {
                const int64_t dy = int64_t(v1->grid_point.y) - v0->grid_point.y;
                Vertex *w0 = side ? v0->proj_next : v0->proj_prev;
                if (w0 != v0) {
                    const int64_t dx0 = (int64_t(w0->grid_point.x) - v0->grid_point.x) * sign;
                    const int64_t dy0 = int64_t(w0->grid_point.y) - v0->grid_point.y;
                    if (dy0 <= 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx <= dy * dx0))) {
                        v0 = w0;
                        dx = (int64_t(v1->grid_point.x) - v0->grid_point.x) * sign;
                        continue;
                    }
                }
                Vertex *w1 = side ? v1->proj_next : v1->proj_prev;
                if (w1 != v1) {
                    const int64_t dx1 = (int64_t(w1->grid_point.x) - v1->grid_point.x) * sign;
                    const int64_t dy1 = int64_t(w1->grid_point.y) - v1->grid_point.y;
                    const int64_t dxn = (int64_t(w1->grid_point.x) - v0->grid_point.x) * sign;
                    if (dxn > 0 && dy1 < 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx < dy * dx1))) {
                        v1 = w1;
                        dx = dxn;
                        continue;
                    }
                }
                break;
            }
        } else if (dx < 0) {
            while (true) {
                const int64_t dy = int64_t(v1->grid_point.y) - v0->grid_point.y;
                Vertex *w1 = side ? v1->proj_prev : v1->proj_next;
                if (w1 != v1) {
                    const int64_t dx1 = (int64_t(w1->grid_point.x) - v1->grid_point.x) * sign;
                    const int64_t dy1 = int64_t(w1->grid_point.y) - v1->grid_point.y;
                    if (dy1 >= 0 && (dx1 == 0 || (dx1 < 0 && dy1 * dx <= dy * dx1))) {
                        v1 = w1;
                        dx = (int64_t(v1->grid_point.x) - v0->grid_point.x) * sign;
                        continue;
                    }
                }
                Vertex *w0 = side ? v0->proj_prev : v0->proj_next;
                if (w0 != v0) {
                    const int64_t dx0 = (int64_t(w0->grid_point.x) - v0->grid_point.x) * sign;
                    const int64_t dy0 = int64_t(w0->grid_point.y) - v0->grid_point.y;
                    const int64_t dxn = (int64_t(v1->grid_point.x) - w0->grid_point.x) * sign;
                    if (dxn < 0 && dy0 > 0 && (dx0 == 0 || (dx0 < 0 && dy0 * dx < dy * dx0))) {
                        v0 = w0;
                        dx = dxn;
                        continue;
                    }
                }
                break;
            }
        } else {
            // Both ends share one x, so each slides along its column of equal x to the extreme y,
            // lower for v0 and higher for v1, without any slope test.
            const int32_t x = v0->grid_point.x;
            int32_t y0 = v0->grid_point.y;
            Vertex *w0 = v0;
            Vertex *t;
            while ((t = side ? w0->proj_next : w0->proj_prev) != v0 && t->grid_point.x == x && t->grid_point.y <= y0) {
                w0 = t;
                y0 = t->grid_point.y;
            }
            v0 = w0;

            int32_t y1 = v1->grid_point.y;
            Vertex *w1 = v1;
            while ((t = side ? w1->proj_prev : w1->proj_next) != v1 && t->grid_point.x == x && t->grid_point.y >= y1) {
                w1 = t;
                y1 = t->grid_point.y;
            }
            v1 = w1;
        }

        // The first bridge is kept in v00 and v10; the second pass reuses v0 and v1.
        if (side == 0) {
            v00 = v0;
            v10 = v1;
            v0 = r_h0.lowest_xy;
            v1 = r_h1.lowest_xy;
            sign = -1;
        }
    }

    // Splices the outlines together, one side closed by each bridge, which drops the vertices
    // between them.
    v0->proj_prev = v1;
    v1->proj_next = v0;
    v00->proj_next = v10;
    v10->proj_prev = v00;

    // r_h1's points come later, so the merged highest_yx is r_h1's and lowest_yx stays r_h0's. The
    // xy extremes compare x only, and a tie on the high side goes to r_h1.
    if (r_h1.lowest_xy->grid_point.x < r_h0.lowest_xy->grid_point.x) {
        r_h0.lowest_xy = r_h1.lowest_xy;
    }
    if (r_h1.highest_xy->grid_point.x >= r_h0.highest_xy->grid_point.x) {
        r_h0.highest_xy = r_h1.highest_xy;
    }
    r_h0.highest_yx = r_h1.highest_yx;

    r_c0 = v00;
    r_c1 = v10;
    return true;
}

// Joins r_h1 into r_h0. Starting from the projection bridge c0 to c1, a plane through the current
// bridge is turned about it. Each step takes, on each side, the older edge find_max_angle chooses
// and adds a new bridge edge. It then moves one or both bridge ends along those edges and deletes
// the edges the new surface hides, stopping when the bridge is back at its first position.
void ConvexHullInternal::merge(IntermediateHull &r_h0, IntermediateHull &r_h1) {
    if (!r_h1.highest_xy) {
        return;
    }
    if (!r_h0.highest_xy) {
        r_h0 = r_h1;
        return;
    }
    // A fresh stamp: edges made during this merge carry it, so find_max_angle and
    // find_edge_for_coplanar_faces can tell them from older ones.
    current_stamp--;

    Vertex *c0 = nullptr;
    // Per side, to_prev is the edge from the current end back to the previous one, and first_new
    // the first edge added at the starting vertex. The pending chain holds new bridge edges not
    // yet spliced into a ring.
    Edge *to_prev0 = nullptr;
    Edge *first_new0 = nullptr;
    Edge *pending_head0 = nullptr;
    Edge *pending_tail0 = nullptr;
    Vertex *c1 = nullptr;
    Edge *to_prev1 = nullptr;
    Edge *first_new1 = nullptr;
    Edge *pending_head1 = nullptr;
    Edge *pending_tail1 = nullptr;
    Point32 prev_point;

    if (merge_projection(r_h0, r_h1, c0, c1)) {
        const Point32 s = *c1 - *c0;
        // The first plane is vertical: normal = down × s is horizontal and at right angles to the
        // bridge, and t lies in that plane at right angles to s.
        const Point32 down(0, 0, -1);
        const Point64 normal = down.cross(s);
        const Point64 t = s.cross(normal);

        Edge *start0 = nullptr;
        Edge *e = c0->first_edge;
        if (e) {
            do {
                const Point32 d = *e->dest - *c0;
                // An edge in that vertical plane on the t side would give a face coplanar with the
                // first one. The extreme such edge by ring order is kept, and
                // find_edge_for_coplanar_faces then moves the bridge ends along it.
                if (d.dot(normal) == 0 && d.dot(t) > 0) {
                    if (!start0 || get_orientation(start0, e, s, down) == ORIENTATION_CLOCKWISE) {
                        start0 = e;
                    }
                }
                e = e->ring_next;
            } while (e != c0->first_edge);
        }

        Edge *start1 = nullptr;
        e = c1->first_edge;
        if (e) {
            do {
                const Point32 d = *e->dest - *c1;
                if (d.dot(normal) == 0 && d.dot(t) > 0) {
                    if (!start1 || get_orientation(start1, e, s, down) == ORIENTATION_COUNTER_CLOCKWISE) {
                        start1 = e;
                    }
                }
                e = e->ring_next;
            } while (e != c1->first_edge);
        }

        if (start0 || start1) {
            find_edge_for_coplanar_faces(c0, c1, start0, start1, nullptr, nullptr);
            if (start0) {
                c0 = start0->dest;
            }
            if (start1) {
                c1 = start1->dest;
            }
        }
        // A reference point one step above c1 makes the reference plane through the bridge
        // vertical for the first step.
        prev_point = c1->grid_point;
        prev_point.z++;
    } else {
        // With a degenerate projection, the reference point is one step along x from c1 instead.
        prev_point = c1->grid_point;
        prev_point.x++;
    }

    // The starting pair, compared after each step to detect when the wrap has closed.
    Vertex *first0 = c0;
    Vertex *first1 = c1;
    bool first_run = true;

    while (true) {
        const Point32 s = *c1 - *c0;
        const Point32 r = prev_point - c0->grid_point;
        // rxs is the normal of the previous plane, and sxrxs lies in that plane at right angles to
        // s; find_max_angle scores ends against both.
        const Point64 rxs = r.cross(s);
        const Point64 sxrxs = s.cross(rxs);

        Rational64 min_cot0(0, 0);
        Edge *min0 = find_max_angle(false, c0, s, rxs, sxrxs, min_cot0);
        Rational64 min_cot1(0, 0);
        Edge *min1 = find_max_angle(true, c1, s, rxs, sxrxs, min_cot1);
        // Neither side has an older edge to turn onto, so the two hulls are joined by this single
        // edge.
        if (!min0 && !min1) {
            Edge *e = new_edge_pair(c0, c1);
            e->link(e);
            c0->first_edge = e;
            e = e->twin;
            e->link(e);
            c1->first_edge = e;
            return;
        }

        // The side with the smaller cotangent moves, and equal cotangents move both; a side
        // without a candidate never moves.
        const int cmp = !min0 ? 1 : (!min1 ? -1 : min_cot0.compare(min_cot1));
        // A negative infinite cotangent on the moving side means its edge lies in the previous
        // plane. The new face would then be coplanar with the last one, so no bridge edge is
        // added; the first step always adds one.
        if (first_run || ((cmp >= 0) ? !min_cot1.is_negative_infinity() : !min_cot0.is_negative_infinity())) {
            Edge *e = new_edge_pair(c0, c1);
            // Side 0's new edge goes in front of the previous pending one and side 1's twin behind
            // it, so each chain is already in ring order for splicing.
            if (pending_tail0) {
                e->link(pending_tail0);
            } else {
                pending_head0 = e;
            }
            pending_tail0 = e;

            e = e->twin;
            if (pending_tail1) {
                pending_tail1->link(e);
            } else {
                pending_head1 = e;
            }
            pending_tail1 = e;
        }

        Edge *e0 = min0;
        Edge *e1 = min1;
        // On a tie the coplanar walk moves e0 and e1 to the far ends of the shared plane. min0 and
        // min1 still bound the edges removed below, while e0 and e1 give the new ends.
        if (cmp == 0) {
            find_edge_for_coplanar_faces(c0, c1, e0, e1, nullptr, nullptr);
        }

        if (cmp >= 0 && e1) {
            // The edges of c1's ring between the edge back to the previous end and min1 lie inside
            // the merged hull, so they are removed.
            if (to_prev1) {
                for (Edge *e = to_prev1->ring_next, *n = nullptr; e != min1; e = n) {
                    n = e->ring_next;
                    remove_edge_pair(e);
                }
            }
            // The pending edges take the place of the removed ones, just before min1. At the first
            // vertex of this side they go in front of min1, and first_new1 records where they
            // start for the final cleanup.
            if (pending_tail1) {
                if (to_prev1) {
                    to_prev1->link(pending_head1);
                } else {
                    min1->ring_prev->link(pending_head1);
                    first_new1 = pending_head1;
                }
                pending_tail1->link(min1);
                pending_head1 = nullptr;
                pending_tail1 = nullptr;
            } else if (!to_prev1) {
                first_new1 = min1;
            }
            // The old end becomes the reference point, so the next plane contains the face just
            // built.
            prev_point = c1->grid_point;
            c1 = e1->dest;
            to_prev1 = e1->twin;
        }

        // Mirror of the side-1 step on c0's ring, walking with ring_prev instead of ring_next.
        if (cmp <= 0 && e0) {
            if (to_prev0) {
                for (Edge *e = to_prev0->ring_prev, *n = nullptr; e != min0; e = n) {
                    n = e->ring_prev;
                    remove_edge_pair(e);
                }
            }
            if (pending_tail0) {
                if (to_prev0) {
                    pending_head0->link(to_prev0);
                } else {
                    pending_head0->link(min0->ring_next);
                    first_new0 = pending_head0;
                }
                min0->link(pending_tail0);
                pending_head0 = nullptr;
                pending_tail0 = nullptr;
            } else if (!to_prev0) {
                first_new0 = min0;
            }
            prev_point = c0->grid_point;
            c0 = e0->dest;
            to_prev0 = e0->twin;
        }

        // Back at the start, the edges between the last arrival and first_new at each start vertex
        // are removed and the rest of the pending chain is spliced in. A side that never moved
        // holds only new edges, so its pending chain is closed into a ring of its own.
        if (c0 == first0 && c1 == first1) {
            if (!to_prev0) {
                pending_head0->link(pending_tail0);
                c0->first_edge = pending_tail0;
            } else {
                for (Edge *e = to_prev0->ring_prev, *n = nullptr; e != first_new0; e = n) {
                    n = e->ring_prev;
                    remove_edge_pair(e);
                }
                if (pending_tail0) {
                    pending_head0->link(to_prev0);
                    first_new0->link(pending_tail0);
                }
            }

            if (!to_prev1) {
                pending_tail1->link(pending_head1);
                c1->first_edge = pending_tail1;
            } else {
                for (Edge *e = to_prev1->ring_next, *n = nullptr; e != first_new1; e = n) {
                    n = e->ring_next;
                    remove_edge_pair(e);
                }
                if (pending_tail1) {
                    to_prev1->link(pending_head1);
                    pending_tail1->link(first_new1);
                }
            }
            return;
        }

        first_run = false;
    }
}

// Input vertices return their snapped grid position rather than the input coordinates, so an
// output can differ from its input by up to one grid step per axis. Shrink vertices divide their
// exact coordinates in floating point.
Vector3 ConvexHullInternal::get_coordinates(const Vertex *p_v) const {
    Vector3 p;
    if (p_v->grid_point.input_index >= 0) {
        p = to_axes(real_t(p_v->grid_point.x), real_t(p_v->grid_point.y), real_t(p_v->grid_point.z));
    } else {
        const RationalPoint &q = p_v->exact_point;
        const real_t den = q.denominator.to_scalar();
        p = to_axes(q.x.to_scalar() / den, q.y.to_scalar() / den, q.z.to_scalar() / den);
    }
    return p * grid_scale + grid_origin;
}

// World-space unit normal; the spans are scaled per axis before the cross product, since grid
// steps differ between axes.
Vector3 ConvexHullInternal::get_zy_normal(const Face *p_face) const {
    const Vector3 a =
        to_axes(real_t(p_face->span_a.x), real_t(p_face->span_a.y), real_t(p_face->span_a.z)) * grid_scale;
    const Vector3 b =
        to_axes(real_t(p_face->span_b.x), real_t(p_face->span_b.y), real_t(p_face->span_b.z)) * grid_scale;
    return a.cross(b).normalized();
}

// Moves every face inward by p_amount. When p_clamp_amount is positive, the amount is capped at
// p_clamp_amount times the smallest centre-to-face distance. Returns the amount used, 0 when
// nothing is done, or the negated amount when a face cannot be moved.
real_t ConvexHullInternal::shrink(real_t p_amount, real_t p_clamp_amount) {
    if (!start_vertex) {
        return 0;
    }
    // A fresh stamp marks the vertices and edges this walk has visited.
    current_stamp--;
    const int32_t stamp = current_stamp;

    LocalVector<Vertex *> stack;
    LocalVector<Face *> faces;
    const Point32 ref = start_vertex->grid_point;
    WideInt centre_x, centre_y, centre_z;
    int64_t volume = 0;

    // Depth-first over vertices. Each half-edge not yet stamped starts a new face, and its whole
    // loop, followed with next_of_face, is stamped and given that face, so each face is made
    // exactly once.
    stack.push_back(start_vertex);
    start_vertex->mark = stamp;
    while (stack.size()) {
        Vertex *v = stack[stack.size() - 1];
        stack.resize(stack.size() - 1);
        Edge *e = v->first_edge;
        if (!e) {
            continue;
        }
        do {
            if (e->dest->mark != stamp) {
                e->dest->mark = stamp;
                stack.push_back(e->dest);
            }
            if (e->mark != stamp) {
                Face *face = face_pool.alloc();
                // The anchor is e->dest; span_a leads to the next vertex along the face, and
                // span_b back to v.
                face->init(e->dest, e->twin->ring_prev->dest, v);
                faces.push_back(face);

                Edge *f = e;
                Vertex *a = nullptr;
                Vertex *b = nullptr;
                do {
                    if (a && b) {
                        // Fans the face from v: each pair of consecutive later vertices a and b
                        // forms a tetrahedron with ref. Its signed volume (six times the true one)
                        // is summed, and its corner sum, weighted by that volume, builds the
                        // centroid.
                        const int64_t vol = (v->grid_point - ref).dot((a->grid_point - ref).cross(b->grid_point - ref));
                        const Point32 c = v->grid_point + a->grid_point + b->grid_point + ref;
                        centre_x += WideInt::mul(vol, int64_t(c.x));
                        centre_y += WideInt::mul(vol, int64_t(c.y));
                        centre_z += WideInt::mul(vol, int64_t(c.z));
                        volume += vol;
                    }
                    f->mark = stamp;
                    f->owner_face = face;
                    a = b;
                    b = f->dest;
                    f = f->next_of_face();
                } while (f != e);
            }
            e = e->ring_next;
        } while (e != v->first_edge);
    }

    // A flat or empty hull has no inside to shrink into.
    if (volume <= 0) {
        return 0;
    }

    Vector3 hull_centre = to_axes(centre_x.to_scalar(), centre_y.to_scalar(), centre_z.to_scalar());
    // Each tetrahedron's centroid is a quarter of its corner sum, hence the 4, and the six-fold
    // volumes cancel. The centre stays relative to the grid origin, like the anchors it is
    // compared with.
    hull_centre /= real_t(4) * real_t(volume);
    hull_centre *= grid_scale;

    if (p_clamp_amount > 0) {
        real_t min_dist = FLT_MAX;
        for (const Face *face : faces) {
            const Vector3 normal = get_zy_normal(face);
            const Vector3 anchor =
                to_axes(real_t(face->anchor_point.x), real_t(face->anchor_point.y), real_t(face->anchor_point.z)) *
                grid_scale;
            // Positive when the centre lies on the inner side of the face's plane.
            const real_t dist = normal.dot(anchor - hull_centre);
            if (dist < min_dist) {
                min_dist = dist;
            }
        }
        if (min_dist <= 0) {
            return 0;
        }
        // Example: with the nearest face 2 units away and p_clamp_amount 0.25, at most 0.5 is
        // used.
        p_amount = MIN(p_amount, min_dist * p_clamp_amount);
    }

    // A fixed shuffle: the cuts do not depend on the walk order of the faces.
    const uint32_t face_count = faces.size();
    uint32_t seed = 243703;
    // Each slot is swapped with one chosen by a linear congruential sequence from a fixed seed, so
    // a given hull always yields the same order.
    for (uint32_t i = 0; i < face_count; i++, seed = 1664525 * seed + 1013904223) {
        std::swap(faces[i], faces[seed % face_count]);
    }

    stack.clear();
    for (uint32_t i = 0; i < face_count; i++) {
        // One failed face abandons the whole shrink; the negative result makes
        // ConvexHullComputer::compute return with empty output.
        if (!shift_face(faces[i], p_amount, stack)) {
            return -p_amount;
        }
    }
    return p_amount;
}

// Cuts the hull with p_face's plane moved inward by p_amount. It finds an edge crossing the moved
// plane and walks round the cut polygon face by face, putting exact new vertices where edges
// cross. It joins those with new edges and dismantles everything beyond. Returns false when the
// cut cannot be made; r_stack is scratch space and is left empty.
bool ConvexHullInternal::shift_face(Face *p_face, real_t p_amount, LocalVector<Vertex *> &r_stack) {
    // The world shift is converted to grid steps per axis and truncated, so an amount under one
    // step on every axis leaves the face where it is.
    Vector3 orig_shift = get_zy_normal(p_face) * -p_amount;
    for (int axis = 0; axis < 3; axis++) {
        if (grid_scale[axis] != 0) {
            orig_shift[axis] /= grid_scale[axis];
        }
    }
    const Point32 shift(static_cast<int32_t>(orig_shift[middle_axis]), static_cast<int32_t>(orig_shift[major_axis]),
                        static_cast<int32_t>(orig_shift[minor_axis]));
    if (shift.is_zero()) {
        return true;
    }
    const Point64 normal = p_face->get_normal();
    const int64_t orig_dot = p_face->anchor_point.dot(normal);
    const Point32 shifted_origin = p_face->anchor_point + shift;
    const int64_t shifted_dot = shifted_origin.dot(normal);
    // The shift has to lower the plane along its own normal; if the rounded grid shift does not,
    // the face fails.
    if (shifted_dot >= orig_dot) {
        return false;
    }

    // First edge that crosses the shifted plane, walking down from the anchor.
    Edge *intersection = nullptr;
    Edge *start_edge = p_face->anchor->first_edge;
    if (!start_edge) {
        return false;
    }
    // opt_dot tracks the height of the vertex reached so far, and cmp compares the anchor with the
    // moved plane.
    Rational128 opt_dot = p_face->anchor->height(normal);
    int cmp = opt_dot.compare(shifted_dot);
    // Anchor on or above the plane: walk downhill, always to a lower neighbour, until one falls
    // below the plane. intersection then runs from that lower vertex up to the one before it. A
    // local minimum still on or above the plane means no vertex lies below it, and the face fails.
    if (cmp >= 0) {
        Edge *e = start_edge;
        do {
            const Rational128 dot = e->dest->height(normal);
            if (dot.compare(opt_dot) < 0) {
                const int c = dot.compare(shifted_dot);
                opt_dot = dot;
                e = e->twin;
                start_edge = e;
                if (c < 0) {
                    intersection = e;
                    break;
                }
                cmp = c;
            }
            e = e->ring_prev;
        } while (e != start_edge);
        if (!intersection) {
            return false;
        }
    } else {
        Edge *e = start_edge;
        do {
            const Rational128 dot = e->dest->height(normal);
            if (dot.compare(opt_dot) > 0) {
                cmp = dot.compare(shifted_dot);
                if (cmp >= 0) {
                    intersection = e;
                    break;
                }
                opt_dot = dot;
                e = e->twin;
                start_edge = e;
            }
            e = e->ring_prev;
        } while (e != start_edge);
        if (!intersection) {
            // Nothing lies beyond the shifted plane.
            return true;
        }
    }

    // The crossing ends exactly on the plane; if no neighbour of that vertex rises above it,
    // nothing is cut off.
    if (cmp == 0) {
        Edge *e = intersection->twin->ring_next;
        while (e->dest->height(normal).compare(shifted_dot) <= 0) {
            e = e->ring_next;
            if (e == intersection->twin) {
                return true;
            }
        }
    }

    Edge *first_intersection = nullptr;
    Edge *face_edge = nullptr;
    Edge *first_face_edge = nullptr;
    while (true) {
        // At a vertex on the plane, turn round it to the edge coming from the last neighbour below
        // the plane; if every neighbour is below, nothing is cut.
        if (cmp == 0) {
            Edge *e = intersection->twin->ring_next;
            Edge *start = e;
            while (e->dest->height(normal).compare(shifted_dot) < 0) {
                intersection = e->twin;
                e = e->ring_next;
                if (e == start) {
                    return true;
                }
            }
        }

        // The walk ends when it returns to its first crossing.
        if (!first_intersection) {
            first_intersection = intersection;
        } else if (intersection == first_intersection) {
            break;
        }

        const int prev_cmp = cmp;
        Edge *prev_intersection = intersection;
        Edge *prev_face_edge = face_edge;

        // Follows the face beyond the previous crossing until its boundary climbs back to or over
        // the plane; that edge is the next crossing.
        Edge *e = intersection->twin;
        do {
            e = e->next_of_face();
            cmp = e->dest->height(normal).compare(shifted_dot);
        } while (cmp < 0);
        intersection = e;

        if (cmp > 0) {
            // Cut the vertex beyond the plane away and put a new one on the plane.
            Vertex *removed = intersection->dest;
            // The edge leaving the removed vertex is taken off that vertex's ring; it will become
            // the new vertex's only edge.
            e = intersection->twin;
            Edge *n = e->ring_next;
            if (n != e) {
                e->ring_prev->link(n);
                removed->first_edge = n;
            } else {
                removed->first_edge = nullptr;
            }

            // The new vertex is where the moved plane meets the two faces on either side of the
            // cut edge. Written as shifted_origin + u·span_a + v·span_b, each face gives one
            // equation m·(u, v) = r, solved by Cramer's rule with determinant det.
            const Face *face0 = intersection->owner_face;
            const Face *face1 = e->owner_face;
            const Point64 n0 = face0->get_normal();
            const Point64 n1 = face1->get_normal();
            const int64_t m00 = p_face->span_a.dot(n0);
            const int64_t m01 = p_face->span_b.dot(n0);
            const int64_t m10 = p_face->span_a.dot(n1);
            const int64_t m11 = p_face->span_b.dot(n1);
            const int64_t r0 = (face0->anchor_point - shifted_origin).dot(n0);
            const int64_t r1 = (face1->anchor_point - shifted_origin).dot(n1);
            const WideInt det = WideInt::mul(m00, m11) - WideInt::mul(m01, m10);
            if (det.get_sign() == 0) {
                // The three planes do not meet in one point.
                return false;
            }
            Vertex *v = vertex_pool.alloc();
            const Point32 &sa = p_face->span_a;
            const Point32 &sb = p_face->span_b;
            // Numerators of the exact coordinates: span_a·(r0·m11 − r1·m01) + span_b·(r1·m00 −
            // r0·m10) + det·origin, all over det, built in WideInt so nothing is rounded.
            const auto exact = [&](int32_t p_a, int32_t p_b, int32_t p_origin) {
                return WideInt::mul(p_a * r0, m11) - WideInt::mul(p_a * r1, m01) + WideInt::mul(p_b * r1, m00) -
                       WideInt::mul(p_b * r0, m10) + det * int64_t(p_origin);
            };
            v->exact_point.x = exact(sa.x, sb.x, shifted_origin.x);
            v->exact_point.y = exact(sa.y, sb.y, shifted_origin.y);
            v->exact_point.z = exact(sa.z, sb.z, shifted_origin.z);
            v->exact_point.denominator = det;
            // The grid point is the truncated quotient; height() still uses the exact point
            // because input_index is -1.
            v->grid_point.x = int32_t(v->exact_point.x.div_trunc(det));
            v->grid_point.y = int32_t(v->exact_point.y.div_trunc(det));
            v->grid_point.z = int32_t(v->exact_point.z.div_trunc(det));
            v->grid_point.input_index = -1;
            v->mark = -1;
            // The crossing edge now ends at the new vertex, so the part beyond the plane hangs off
            // the removed vertex alone.
            intersection->dest = v;
            e->link(e);
            v->first_edge = e;
            // A cleanup group: the kept vertex v, the removed vertex, then a null end marker.
            r_stack.push_back(v);
            r_stack.push_back(removed);
            r_stack.push_back(nullptr);
        }

        // Two consecutive crossings both end on the plane and are already joined, so the existing
        // edge serves as the face edge.
        if (prev_cmp == 0 && cmp == 0 && prev_intersection->twin->ring_next->dest == intersection->dest) {
            face_edge = prev_intersection->twin->ring_next;
        } else {
            // Otherwise a new edge along the cut is spliced into both rings: after the previous
            // crossing's twin at one end, and just before this crossing's twin at the other.
            face_edge = new_edge_pair(prev_intersection->dest, intersection->dest);
            Edge *pt = prev_intersection->twin;
            face_edge->link(pt->ring_next);
            pt->link(face_edge);
            Edge *it = intersection->twin;
            Edge *ft = face_edge->twin;
            it->ring_prev->link(ft);
            ft->link(it);
        }

        // At the shared vertex, the ring between the new face edge and the previous face edge's
        // twin holds edges beyond the plane. A new vertex has none there and is linked directly.
        // An old vertex loses them, and their far ends are queued under it for dismantling.
        if (prev_face_edge) {
            if (prev_cmp > 0) {
                face_edge->link(prev_face_edge->twin);
            } else if (face_edge->ring_next != prev_face_edge->twin) {
                r_stack.push_back(prev_face_edge->dest);
                for (Edge *f = face_edge->ring_next; f != prev_face_edge->twin;) {
                    Edge *next = f->ring_next;
                    r_stack.push_back(f->dest);
                    remove_edge_pair(f);
                    f = next;
                }
                r_stack.push_back(nullptr);
            }
        }
        // The face edge bounds the moved face on one side and the face just cut on the other.
        face_edge->owner_face = p_face;
        face_edge->twin->owner_face = intersection->owner_face;
        if (!first_face_edge) {
            first_face_edge = face_edge;
        }
    }

    if (cmp > 0) {
        // The first face edge started at the vertex cut away last: move it over.
        Edge *first = first_face_edge;
        unlink_from_ring(first);
        Vertex *v = face_edge->dest;
        first->twin->dest = v;
        Edge *it = first_intersection->twin;
        first->link(it->ring_next);
        it->link(first);
        first->link(face_edge->twin);
    } else if (first_face_edge->ring_next != face_edge->twin) {
        r_stack.push_back(face_edge->dest);
        for (Edge *f = first_face_edge->ring_next; f != face_edge->twin;) {
            Edge *next = f->ring_next;
            r_stack.push_back(f->dest);
            remove_edge_pair(f);
            f = next;
        }
        r_stack.push_back(nullptr);
    }

    // The first entry is a kept vertex on the new hull, so start_vertex is never left on a vertex
    // that was cut away.
    if (r_stack.size()) {
        start_vertex = r_stack[0];
    }

    // Dismantle the part cut away, group by group: a kept vertex, then the
    // vertices removed next to it, then a null marker.
    uint32_t pos = 0;
    while (pos < r_stack.size()) {
        // r_stack grows while it is read: each removed vertex that still has edges opens a new
        // group for the same kept vertex with its neighbours, so the whole cut-off part is
        // reached.
        Vertex *kept = r_stack[pos++];
        while (pos < r_stack.size()) {
            Vertex *removed = r_stack[pos++];
            if (!removed) {
                break;
            }
            // Faces anchored on a removed vertex move to the kept one, so later shift_face calls
            // start their searches from a vertex still on the hull.
            if (removed->first_anchored_face) {
                for (Face *f = removed->first_anchored_face; f; f = f->next_with_same_anchor) {
                    f->anchor = kept;
                }
                if (kept->first_anchored_face) {
                    kept->last_anchored_face->next_with_same_anchor = removed->first_anchored_face;
                } else {
                    kept->first_anchored_face = removed->first_anchored_face;
                }
                kept->last_anchored_face = removed->last_anchored_face;
                removed->first_anchored_face = nullptr;
                removed->last_anchored_face = nullptr;
            }
            if (removed->first_edge) {
                r_stack.push_back(kept);
                while (removed->first_edge) {
                    Edge *f = removed->first_edge;
                    r_stack.push_back(f->dest);
                    remove_edge_pair(f);
                }
                r_stack.push_back(nullptr);
            }
        }
    }
    r_stack.clear();
    // Faces cut after this one solve their new vertices against this face's moved plane.
    p_face->anchor_point = shifted_origin;
    return true;
}

// Fills out_vertices, out_edges and out_faces and returns the shrink amount used. On bad input or
// a failed shrink the outputs stay empty, and the result is 0 or the negative shrink value.
real_t ConvexHullComputer::compute(const Vector3 *p_coords, int32_t p_count, real_t p_shrink, real_t p_shrink_clamp) {
    out_vertices.clear();
    out_edges.clear();
    out_faces.clear();
    // A zero or negative count gives an empty result without reporting.
    if (p_count <= 0) {
        return 0;
    }
    ERR_FAIL_NULL_V(p_coords, 0);
    // A non-finite coordinate has no place on the grid, and converting it to
    // an integer is undefined; so is a box too large for its size to be finite.
    Vector3 box_min = p_coords[0];
    Vector3 box_max = p_coords[0];
    // Starts at index 0 so the first point is checked for finiteness as well.
    for (int32_t i = 0; i < p_count; i++) {
        ERR_FAIL_COND_V_MSG(!p_coords[i].is_finite(), 0, "Convex hull points must be finite.");
        box_min = box_min.min(p_coords[i]);
        box_max = box_max.max(p_coords[i]);
    }
    ERR_FAIL_COND_V_MSG(!(box_max - box_min).is_finite(), 0, "Convex hull points span too large a range.");

    ConvexHullInternal hull;
    hull.compute(p_coords, p_count);

    real_t shift = 0;
    // A shrink of zero or less skips shrinking; convex_hull passes -1 for that reason.
    if (p_shrink > 0) {
        shift = hull.shrink(p_shrink, p_shrink_clamp);
        if (shift < 0) {
            return shift;
        }
    }

    using HullVertex = ConvexHullInternal::Vertex;
    using HullEdge = ConvexHullInternal::Edge;

    // Vertices are numbered in the order the walk from the start vertex meets them.
    LocalVector<HullVertex *> vertices;
    // The list doubles as the queue of a breadth-first walk: index i is both the output number and
    // the next vertex to process.
    vertices.push_back(hull.start_vertex);
    // Output indices replace the negative marks, so a mark below 0 means not yet numbered.
    hull.start_vertex->mark = 0;
    for (uint32_t i = 0; i < vertices.size(); i++) {
        HullVertex *v = vertices[i];
        out_vertices.push_back(hull.get_coordinates(v));
        HullEdge *first = v->first_edge;
        if (!first) {
            continue;
        }
        int32_t first_copy = -1;
        int32_t prev_copy = -1;
        HullEdge *e = first;
        do {
            // Every internal stamp is negative, so an edge with mark < 0 has no output slot yet.
            // It and its twin get the adjacent slots s and s + 1, with twin_offset ±1 pointing at
            // each other.
            if (e->mark < 0) {
                const int32_t s = int32_t(out_edges.size());
                out_edges.resize(uint32_t(s + 2));
                e->mark = s;
                e->twin->mark = s + 1;
                HullVertex *target = e->dest;
                // A destination not yet numbered gets the next number and joins the queue.
                if (target->mark < 0) {
                    target->mark = int32_t(vertices.size());
                    vertices.push_back(target);
                }
                Edge &c = out_edges[uint32_t(s)];
                c.twin_offset = 1;
                c.target_index = target->mark;
                Edge &r = out_edges[uint32_t(s + 1)];
                r.twin_offset = -1;
                r.target_index = int32_t(i);
            }
            const int32_t copy = e->mark;
            // Each copy's next_offset points at the edge met before it round the ring, and the
            // first copy points at the last, closing the list. Example: ring copies 4, 6 and 9 get
            // offsets to 9, 4 and 6.
            if (prev_copy >= 0) {
                out_edges[uint32_t(copy)].next_offset = prev_copy - copy;
            } else {
                first_copy = copy;
            }
            prev_copy = copy;
            e = e->ring_next;
        } while (e != first);
        out_edges[uint32_t(first_copy)].next_offset = prev_copy - first_copy;
    }

    // An edge still holding an index starts a face: the index goes to out_faces and the whole face
    // loop is reset to -1. Each face is therefore recorded once, by the first of its edges met in
    // this order.
    for (HullVertex *v : vertices) {
        HullEdge *first = v->first_edge;
        if (!first) {
            continue;
        }
        HullEdge *e = first;
        do {
            if (e->mark >= 0) {
                out_faces.push_back(e->mark);
                HullEdge *f = e;
                do {
                    f->mark = -1;
                    f = f->next_of_face();
                } while (f != e);
            }
            e = e->ring_next;
        } while (e != first);
    }
    return shift;
}

// Builds mesh data without shrinking: the computed vertices, one mesh edge per half-edge pair with
// the faces on both sides, and faces as vertex loops with planes. Returns FAILED for no points and
// ERR_INVALID_PARAMETER for a non-finite one.
Error ConvexHullComputer::convex_hull(const Vector<Vector3> &p_points, Geometry3D::MeshData &r_mesh) {
    r_mesh = Geometry3D::MeshData();
    // r_mesh is reset first, so it is empty on each early return.
    if (p_points.is_empty()) {
        return FAILED;
    }
    for (const Vector3 &p : p_points) {
        ERR_FAIL_COND_V_MSG(!p.is_finite(), ERR_INVALID_PARAMETER, "Convex hull points must be finite.");
    }

    ConvexHullComputer ch;
    ch.compute(p_points.ptr(), p_points.size(), -1.0, -1.0);
    r_mesh.vertices = ch.out_vertices;

    const uint32_t edge_count = ch.out_edges.size();
    LocalVector<int32_t> edge_faces;
    edge_faces.resize(edge_count);
    // Face number of every half-edge, -1 until a face walk reaches it.
    for (uint32_t i = 0; i < edge_count; i++) {
        edge_faces[i] = -1;
    }
    for (uint32_t i = 0; i < ch.out_faces.size(); i++) {
        const Edge *e_start = &ch.out_edges[uint32_t(ch.out_faces[i])];
        const Edge *e = e_start;
        do {
            edge_faces[uint32_t(e - ch.out_edges.ptr())] = int32_t(i);
            e = e->get_next_edge_of_face();
        } while (e != e_start);
    }

    r_mesh.edges.resize(edge_count / 2);
    // The key packs the vertex pair with the lower index in the high 32 bits; the reverse
    // half-edge builds the same key to find its mesh edge.
    AHashMap<uint64_t, int32_t> edge_map(edge_count * 4);
    uint32_t edges_copied = 0;
    for (uint32_t i = 0; i < edge_count; i++) {
        ERR_CONTINUE(edge_faces[i] == -1);
        const uint32_t a = uint32_t(ch.out_edges[i].get_source_vertex());
        const uint32_t b = uint32_t(ch.out_edges[i].get_target_vertex());
        // The half leaving the lower-numbered vertex creates the mesh edge and its face_a; the
        // other half fills in face_b.
        if (a < b) {
            // edge_count / 2 slots suffice when each pair has exactly one half with a < b; any
            // extra stops the copy with an error.
            ERR_BREAK(edges_copied >= (uint32_t)r_mesh.edges.size());
            Geometry3D::MeshData::Edge &edge = r_mesh.edges[edges_copied];
            edge.vertex_a = a;
            edge.vertex_b = b;
            edge.face_a = edge_faces[i];
            edge.face_b = -1;
            edge_map.insert((uint64_t(a) << 32) | b, int32_t(edges_copied));
            edges_copied++;
        } else {
            const int32_t *found = edge_map.getptr((uint64_t(b) << 32) | a);
            if (!found) {
                ERR_PRINT("Invalid edge");
            } else {
                r_mesh.edges[uint32_t(*found)].face_b = edge_faces[i];
            }
        }
    }
    if (edges_copied != (uint32_t)r_mesh.edges.size()) {
        ERR_PRINT("Invalid edge count.");
    }

    r_mesh.faces.resize(ch.out_faces.size());
    for (uint32_t i = 0; i < ch.out_faces.size(); i++) {
        const Edge *e_start = &ch.out_edges[uint32_t(ch.out_faces[i])];
        const Edge *e = e_start;
        Geometry3D::MeshData::Face &face = r_mesh.faces[i];
        do {
            face.indices.push_back(uint32_t(e->get_target_vertex()));
            e = e->get_next_edge_of_face();
        } while (e != e_start);

        // Example: indices [0, 1, 2, 3] become [0, 3, 2, 1].
        if (face.indices.size() > 2) {
            // Run the face the other way round, keeping its first vertex.
            for (uint32_t j = 1, k = face.indices.size() - 1; j < k; j++, k--) {
                std::swap(face.indices[j], face.indices[k]);
            }
        }
        // The plane comes from the first three vertices with CLOCKWISE winding, matching the
        // reversed order. A face with fewer vertices gets a warning and no plane is set.
        if (face.indices.size() >= 3) {
            face.plane = Face3(r_mesh.vertices[face.indices[0]], r_mesh.vertices[face.indices[1]],
                               r_mesh.vertices[face.indices[2]])
                             .get_plane(CLOCKWISE);
        } else {
            WARN_PRINT("Too few vertices per face.");
        }
    }
    return OK;
}
