/*
 * Tests ConvexHullComputer in two forms. `compute` fills `out_vertices`, `out_edges` and
 * `out_faces`: edges are half-edge records stored in twin pairs, and each face is one starting
 * edge index. `convex_hull` builds a `Geometry3D::MeshData` from the same input. The helper checks
 * verify the half-edge topology, that every output vertex matches an input point within the
 * quantisation grid step, and the mesh geometry: planes, winding and Euler's formula. The tests
 * cover empty, degenerate, coplanar, cube, random solids, grid snapping, non-finite input,
 * shrinking and concurrent use.
 */
#include "core/math/convex_hull.h"

#include "core/math/random_pcg.h"
#include "math_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <utility>

namespace {

using HullEdge = ConvexHullComputer::Edge;

// Copies the listed points into an engine Vector, so each case can write its input inline.
Vector<Vector3> hull_test_points(std::initializer_list<Vector3> p_points) {
    Vector<Vector3> points;
    for (const Vector3 &p : p_points) {
        points.push_back(p);
    }
    return points;
}

// Bits 0, 1 and 2 of i pick p_size or 0 on x, y and z, so all eight corners appear once; i = 5
// (binary 101) gives (p_size, 0, p_size).
Vector<Vector3> hull_cube_corners(real_t p_size = 1) {
    Vector<Vector3> points;
    for (int i = 0; i < 8; i++) {
        points.push_back(Vector3((i & 1) ? p_size : 0, (i & 2) ? p_size : 0, (i & 4) ? p_size : 0));
    }
    return points;
}

// Index of the half-edge record.
int32_t hull_edge_index(const ConvexHullComputer &p_ch, const HullEdge *p_e) {
    // The result is meaningful only when p_e points into this computer's own `out_edges` array.
    return int32_t(p_e - p_ch.out_edges.ptr());
}

// Checks the half-edge structure on its own: twins pair up, every vertex
// ring holds exactly the edges leaving that vertex, every edge lies on exactly
// one face, and V - E + F = 2.
void hull_check_topology(const ConvexHullComputer &p_ch) {
    const int32_t edge_count = int32_t(p_ch.out_edges.size());
    const int32_t vertex_count = int32_t(p_ch.out_vertices.size());
    // Twins are stored side by side, so the record count must be even.
    ASSERT_EQ(edge_count % 2, 0);
    for (int32_t i = 0; i < edge_count; i++) {
        const HullEdge &e = p_ch.out_edges[uint32_t(i)];
        // An even record pairs with the one after it and an odd record with the one before:
        // records 4 and 5 are twins, with offsets +1 and -1.
        ASSERT_EQ(e.twin_offset, (i % 2 == 0) ? 1 : -1) << "edge " << i;
        // Reversing twice must return to the same record.
        ASSERT_EQ(e.get_reverse_edge()->get_reverse_edge(), &e);
        ASSERT_GE(e.get_target_vertex(), 0);
        ASSERT_LT(e.get_target_vertex(), vertex_count);
        ASSERT_NE(e.get_target_vertex(), e.get_source_vertex()) << "edge " << i;
        // next_offset is relative to this edge's index and steps to the next edge leaving the same
        // source vertex, so the target must stay in range and share e's source.
        const int32_t next = i + e.next_offset;
        ASSERT_GE(next, 0);
        ASSERT_LT(next, edge_count);
        ASSERT_EQ(p_ch.out_edges[uint32_t(next)].get_source_vertex(), e.get_source_vertex()) << "edge " << i;
    }

    // Each vertex ring visits every edge leaving the vertex once.
    std::vector<int> leaving(size_t(vertex_count), 0);
    // Counts the edges that leave each vertex; the ring walk below must find exactly that many.
    for (int32_t i = 0; i < edge_count; i++) {
        leaving[size_t(p_ch.out_edges[uint32_t(i)].get_source_vertex())]++;
    }
    // Each ring is walked once, from its first unseen edge; meeting an already-seen edge during a
    // walk fails the check.
    std::vector<bool> ring_seen(size_t(edge_count), false);
    for (int32_t i = 0; i < edge_count; i++) {
        if (ring_seen[size_t(i)]) {
            continue;
        }
        const HullEdge *start = &p_ch.out_edges[uint32_t(i)];
        const HullEdge *e = start;
        int count = 0;
        do {
            ASSERT_FALSE(ring_seen[size_t(hull_edge_index(p_ch, e))]);
            ring_seen[size_t(hull_edge_index(p_ch, e))] = true;
            count++;
            e = e->get_next_edge_of_vertex();
        } while (e != start && count <= edge_count);
        ASSERT_EQ(count, leaving[size_t(start->get_source_vertex())]);
    }

    // Every edge lies on exactly one listed face.
    std::vector<int> face_of(size_t(edge_count), -1);
    for (uint32_t f = 0; f < p_ch.out_faces.size(); f++) {
        // out_faces holds one edge index per face, and the face is walked from that edge.
        const HullEdge *start = &p_ch.out_edges[uint32_t(p_ch.out_faces[f])];
        const HullEdge *e = start;
        int count = 0;
        do {
            const int32_t index = hull_edge_index(p_ch, e);
            ASSERT_EQ(face_of[size_t(index)], -1) << "edge " << index << " on two faces";
            face_of[size_t(index)] = int(f);
            count++;
            const HullEdge *next = e->get_next_edge_of_face();
            // Consecutive face edges must join head to tail.
            ASSERT_EQ(next->get_source_vertex(), e->get_target_vertex());
            e = next;
        } while (e != start && count <= edge_count);
        // Two edges are allowed: a lone segment is reported as a face made of the edge and its
        // twin.
        ASSERT_GE(count, 2);
    }
    for (int32_t i = 0; i < edge_count; i++) {
        ASSERT_NE(face_of[size_t(i)], -1) << "edge " << i << " on no face";
    }
    // A single vertex has no edges or faces (1 - 0 + 0 = 1), so Euler's formula is checked only
    // from two vertices up; a segment gives 2 - 1 + 1 = 2.
    if (vertex_count > 1) {
        // edge_count / 2 counts twin pairs as single edges; a cube gives 8 - 24 / 2 + 6 = 2.
        EXPECT_EQ(vertex_count - edge_count / 2 + int(p_ch.out_faces.size()), 2);
    }
}

// Checks a mesh against the points it was built from: every point lies inside
// or on every face plane, every face is planar, strictly convex and wound to
// match its outward plane, and the mesh edges carry both their faces.
void hull_check_mesh(const Vector<Vector3> &p_points, const Geometry3D::MeshData &p_mesh, real_t p_tolerance) {
    // A solid hull has at least four faces, so this helper is used only for inputs with volume.
    ASSERT_GE(p_mesh.faces.size(), 4u);
    // The average of the hull vertices lies inside a convex solid, which is what the
    // outward-normal check below relies on.
    Vector3 centre;
    for (const Vector3 &v : p_mesh.vertices) {
        centre += v;
    }
    centre /= real_t(p_mesh.vertices.size());

    for (uint32_t f = 0; f < p_mesh.faces.size(); f++) {
        const Geometry3D::MeshData::Face &face = p_mesh.faces[f];
        ASSERT_GE(face.indices.size(), 3u);
        const Plane &plane = face.plane;
        ASSERT_NEAR(plane.normal.length(), 1.0, 1e-4) << "face " << f;
        // distance_to is negative behind the normal, so an inside centre with a negative distance
        // means the normal points outwards.
        EXPECT_LT(plane.distance_to(centre), 0) << "face " << f << " faces inwards";
        for (const Vector3 &p : p_points) {
            // p_tolerance absorbs the movement of vertices snapped to the grid.
            ASSERT_LE(plane.distance_to(p), p_tolerance)
                << "face " << f << " point " << p.x << " " << p.y << " " << p.z;
        }
        const uint32_t n = face.indices.size();
        // Visits every corner as a triple with wraparound; for n = 4, j = 3 uses indices 3, 0 and
        // 1.
        for (uint32_t j = 0; j < n; j++) {
            const Vector3 &a = p_mesh.vertices[face.indices[j]];
            const Vector3 &b = p_mesh.vertices[face.indices[(j + 1) % n]];
            const Vector3 &c = p_mesh.vertices[face.indices[(j + 2) % n]];
            ASSERT_NEAR(plane.distance_to(a), 0, p_tolerance) << "face " << f;
            // Seen from outside, each corner turns clockwise (the engine's
            // winding), and no three corners are collinear.
            const Vector3 turn = (b - a).cross(c - b);
            ASSERT_LT(turn.dot(plane.normal), 0) << "face " << f << " corner " << j;
        }
    }

    // Because vertex_a < vertex_b is asserted first, each edge has one ordered key, and a failed
    // insert exposes a duplicate.
    std::set<std::pair<uint32_t, uint32_t>> edges;
    for (const Geometry3D::MeshData::Edge &e : p_mesh.edges) {
        ASSERT_LT(e.vertex_a, e.vertex_b);
        ASSERT_TRUE(edges.insert({e.vertex_a, e.vertex_b}).second);
        ASSERT_GE(e.face_a, 0);
        ASSERT_GE(e.face_b, 0);
        // Each mesh edge separates two distinct faces.
        ASSERT_NE(e.face_a, e.face_b);
    }
    // MeshData lists each edge once, so its edge count enters Euler's formula directly.
    EXPECT_EQ(int(p_mesh.vertices.size()) - int(p_mesh.edges.size()) + int(p_mesh.faces.size()), 2);
}

// The grid step of the hull's quantisation for these points.
real_t hull_grid_step(const Vector<Vector3> &p_points) {
    // Starts from the first point, so p_points must not be empty.
    Vector3 lo = p_points[0];
    Vector3 hi = p_points[0];
    for (const Vector3 &p : p_points) {
        lo = lo.min(p);
        hi = hi.max(p);
    }
    const Vector3 size = hi - lo;
    // The largest box extent is divided into 10216 steps; a cube of size 2 gives a step of 2 /
    // 10216, about 0.000196.
    return MAX(size.x, MAX(size.y, size.z)) / 10216;
}

// Every output vertex is an input point snapped to the grid, and the extreme
// point of the input in any direction is matched by a hull vertex.
void hull_check_vertices(const Vector<Vector3> &p_points, const ConvexHullComputer &p_ch) {
    const real_t step = hull_grid_step(p_points);
    for (const Vector3 &v : p_ch.out_vertices) {
        // A huge start lets the first distance always win.
        real_t best = 1e30f;
        for (const Vector3 &p : p_points) {
            best = MIN(best, (p - v).length());
        }
        // Two steps allow for snapping on more than one axis.
        ASSERT_LE(best, 2 * step);
    }
    // A fixed seed makes the 50 directions the same on every run.
    RandomPCG rng(99);
    for (int i = 0; i < 50; i++) {
        const Vector3 dir = Vector3(rng.randf() - 0.5f, rng.randf() - 0.5f, rng.randf() - 0.5f).normalized();
        real_t in_max = -1e30f;
        for (const Vector3 &p : p_points) {
            // in_max is the support value of the input in dir; the hull's support value must match
            // it within 3 steps, so no extreme point is lost or overshot.
            in_max = MAX(in_max, dir.dot(p));
        }
        real_t out_max = -1e30f;
        for (const Vector3 &v : p_ch.out_vertices) {
            out_max = MAX(out_max, dir.dot(v));
        }
        ASSERT_NEAR(in_max, out_max, 3 * step);
    }
}

// Runs every check on one input: `compute` with -1 in both trailing arguments must return 0, and
// the mesh must keep the computer's vertex count. The mesh is then checked with a tolerance of
// three grid steps.
void hull_check_all(const Vector<Vector3> &p_points) {
    ConvexHullComputer ch;
    EXPECT_EQ(ch.compute(p_points.ptr(), p_points.size(), -1, -1), 0);
    hull_check_topology(ch);
    hull_check_vertices(p_points, ch);
    Geometry3D::MeshData mesh;
    ASSERT_EQ(ConvexHullComputer::convex_hull(p_points, mesh), OK);
    ASSERT_EQ(mesh.vertices.size(), ch.out_vertices.size());
    hull_check_mesh(p_points, mesh, 3 * hull_grid_step(p_points));
}

} // namespace

TEST(ConvexHull, EmptyInputGivesNothing) {
    ConvexHullComputer ch;
    // Stale output is planted first, so the test proves that compute clears previous results.
    ch.out_vertices.push_back(Vector3(1, 2, 3));
    EXPECT_EQ(ch.compute(nullptr, 0, -1, -1), 0);
    EXPECT_TRUE(ch.out_vertices.is_empty());
    EXPECT_TRUE(ch.out_edges.is_empty());
    EXPECT_TRUE(ch.out_faces.is_empty());

    Geometry3D::MeshData mesh;
    // A stale vertex checks that convex_hull also clears the mesh while it returns FAILED.
    mesh.vertices.push_back(Vector3());
    EXPECT_EQ(ConvexHullComputer::convex_hull(Vector<Vector3>(), mesh), FAILED);
    EXPECT_TRUE(mesh.vertices.is_empty());
    EXPECT_TRUE(mesh.faces.is_empty());
    EXPECT_TRUE(mesh.edges.is_empty());
}

TEST(ConvexHull, DegenerateInputsGiveLowerDimensionalHulls) {
    struct Case {
        const char *name;
        Vector<Vector3> points;
        int vertices;
    };
    Vector<Vector3> same;
    Vector<Vector3> collinear;
    // Across repeats, (i * 7) % 9 runs 0, 7, 5, 3, 1, 8, 6, 4, 2, so the line's ends come from
    // multipliers 0 and 8: (0, 0, 0) and 10216 * (1, -1, 1).
    for (int i = 0; i < 40; i++) {
        same.push_back(Vector3(0.5f, -2, 7));
        // Repeats and an unsorted order along one line. The box spans 10216
        // units, so the grid keeps these points exactly on their line.
        collinear.push_back(Vector3(1, -1, 1) * real_t(1277 * ((i * 7) % 9)));
    }
    // Each case lists the expected hull vertex count: 1 for a point and 2 for a segment.
    const Case cases[] = {
        {"one point", hull_test_points({Vector3(1, 2, 3)}), 1},
        {"equal points", same, 1},
        {"two points", hull_test_points({Vector3(0, 0, 0), Vector3(1, 2, 3)}), 2},
        {"two equal and one other", hull_test_points({Vector3(4, 4, 4), Vector3(1, 1, 1), Vector3(4, 4, 4)}), 2},
        {"two points one above the other", hull_test_points({Vector3(1, 5, 1), Vector3(1, 1, 1)}), 2},
        {"collinear with repeats", collinear, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ConvexHullComputer ch;
        // The return value is not checked here; only the output structure is.
        ch.compute(c.points.ptr(), c.points.size(), -1, -1);
        hull_check_topology(ch);
        ASSERT_EQ(int(ch.out_vertices.size()), c.vertices);
        // A single vertex yields no edges and no faces.
        if (c.vertices == 1) {
            EXPECT_TRUE(ch.out_edges.is_empty());
            EXPECT_TRUE(ch.out_faces.is_empty());
        } else {
            // One edge pair, seen as a face of two edges.
            EXPECT_EQ(ch.out_edges.size(), 2u);
            EXPECT_EQ(ch.out_faces.size(), 1u);
        }
        hull_check_vertices(c.points, ch);
    }
}

TEST(ConvexHull, SegmentMeshHasOneEdgeAndWarnsAboutItsFace) {
    Geometry3D::MeshData mesh;
    // The capture collects error reports raised while it exists; exactly one is expected below.
    math_test::ErrorCapture capture;
    ASSERT_EQ(ConvexHullComputer::convex_hull(hull_test_points({Vector3(0, 0, 0), Vector3(2, 0, 0)}), mesh), OK);
    ASSERT_EQ(mesh.vertices.size(), 2u);
    ASSERT_EQ(mesh.edges.size(), 1u);
    // The segment's only edge names face 0 on both sides, because the single two-edge face covers
    // both.
    EXPECT_EQ(mesh.edges[0].face_a, 0);
    EXPECT_EQ(mesh.edges[0].face_b, 0);
    ASSERT_EQ(mesh.faces.size(), 1u);
    EXPECT_EQ(mesh.faces[0].indices.size(), 2u);
    // The two-index face raises one report, yet the call still returns OK.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Too few vertices per face.");

    // The mesh is reused; the one-point hull replaces the segment data and leaves no faces or
    // edges.
    ASSERT_EQ(ConvexHullComputer::convex_hull(hull_test_points({Vector3(3, 3, 3)}), mesh), OK);
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_TRUE(mesh.faces.is_empty());
    EXPECT_TRUE(mesh.edges.is_empty());
}

TEST(ConvexHull, CoplanarPointsGiveAPolygonWithTwoSides) {
    // A triangular lattice in the tilted plane x + y + z = 10216, with
    // repeats: the hull is the triangle, seen from both sides. Points are
    // multiples of the grid step, so quantising keeps them coplanar.
    Vector<Vector3> tilted;
    // Every lattice point has coordinates summing to 8, so scaling by 1277 puts it on the plane of
    // sum 10216. The loop gives 45 points with corners at the three axis ends.
    for (int i = 0; i <= 8; i++) {
        for (int j = 0; i + j <= 8; j++) {
            tilted.push_back(Vector3(real_t(i), real_t(j), real_t(8 - i - j)) * 1277);
        }
    }
    // (2, 3, 3) repeats the lattice point i = 2, j = 3.
    tilted.push_back(Vector3(2, 3, 3) * 1277);
    // A 5 x 5 square lattice in a plane of constant z: that axis quantises to 0.
    Vector<Vector3> level;
    // x spans 0 to 1.2 and y spans 0 to 2.8, so only the four corners bound the square.
    for (int i = 0; i < 5; i++) {
        for (int j = 0; j < 5; j++) {
            level.push_back(Vector3(real_t(i) * 0.3f, real_t(j) * 0.7f, -4));
        }
    }
    // The expected vertex counts are 3 for the triangle and 4 for the square.
    const std::pair<Vector<Vector3>, uint32_t> cases[] = {{tilted, 3}, {level, 4}};
    for (const auto &c : cases) {
        ConvexHullComputer ch;
        ch.compute(c.first.ptr(), c.first.size(), -1, -1);
        hull_check_topology(ch);
        hull_check_vertices(c.first, ch);
        EXPECT_EQ(ch.out_vertices.size(), c.second);
        // n vertices give n edge pairs, which is 2n records, and the polygon appears as one face
        // per side, so Euler gives n - n + 2 = 2.
        EXPECT_EQ(ch.out_edges.size(), 2 * c.second);
        EXPECT_EQ(ch.out_faces.size(), 2u);
    }
}

TEST(ConvexHull, CubeHasSixQuadFaces) {
    // The corners alone, then with points inside, on the faces and on the edges.
    Vector<Vector3> crowded = hull_cube_corners(2);
    // A 5 x 5 x 5 lattice with step 0.5 spans 0 to 2, repeating the corners and filling the
    // interior, faces and edges with 125 points.
    for (int i = 0; i <= 4; i++) {
        for (int j = 0; j <= 4; j++) {
            for (int k = 0; k <= 4; k++) {
                crowded.push_back(Vector3(real_t(i), real_t(j), real_t(k)) * 0.5f);
            }
        }
    }
    // Both inputs must give the same 8-vertex, 6-face hull, so points on faces and edges never
    // become vertices.
    for (const Vector<Vector3> &points : {hull_cube_corners(2), crowded}) {
        ConvexHullComputer ch;
        ch.compute(points.ptr(), points.size(), -1, -1);
        hull_check_topology(ch);
        EXPECT_EQ(ch.out_vertices.size(), 8u);
        // 24 records are the cube's 12 edges, each stored with its twin.
        EXPECT_EQ(ch.out_edges.size(), 24u);
        EXPECT_EQ(ch.out_faces.size(), 6u);

        Geometry3D::MeshData mesh;
        ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
        // The tolerance is far tighter than three grid steps, because corners at 0 and 2 survive
        // snapping exactly, as the last loop asserts.
        hull_check_mesh(points, mesh, 1e-4f);
        ASSERT_EQ(mesh.edges.size(), 12u);
        ASSERT_EQ(mesh.faces.size(), 6u);
        std::set<std::pair<int, int>> normals;
        for (const Geometry3D::MeshData::Face &face : mesh.faces) {
            EXPECT_EQ(face.indices.size(), 4u);
            // Axis-aligned and outward: the plane sits at 0 or 2 along its axis.
            int axis = -1;
            for (int a = 0; a < 3; a++) {
                // An axis-aligned unit normal has one component of magnitude 1, which the 0.999
                // threshold picks out.
                if (std::abs(face.plane.normal[a]) > 0.999f) {
                    axis = a;
                }
            }
            ASSERT_NE(axis, -1);
            const int dir = face.plane.normal[axis] > 0 ? 1 : -1;
            // The normal (1, 0, 0) at x = 2 gives d = 2, and (-1, 0, 0) at x = 0 gives d = 0.
            EXPECT_NEAR(face.plane.d, dir > 0 ? 2 : 0, 1e-5);
            normals.insert({axis, dir});
        }
        // Six distinct axis and sign pairs mean each side of the cube appears exactly once.
        EXPECT_EQ(normals.size(), 6u);
        for (const Vector3 &v : mesh.vertices) {
            for (int a = 0; a < 3; a++) {
                EXPECT_TRUE(v[a] == 0 || v[a] == 2);
            }
        }
    }
}

TEST(ConvexHull, SolidsAgainstBruteForce) {
    RandomPCG rng(1234);
    // Rejection sampling keeps points of the cube [-1, 1]^3 that lie inside the unit ball and more
    // than 0.01 from the origin, so the later normalized() call has a usable length.
    auto rand_unit = [&]() {
        while (true) {
            const Vector3 p(rng.randf() * 2 - 1, rng.randf() * 2 - 1, rng.randf() * 2 - 1);
            const real_t l = p.length();
            if (l > 0.01f && l <= 1) {
                return p;
            }
        }
    };
    struct Case {
        const char *name;
        Vector<Vector3> points;
        int vertices; // -1: not known up front
    };
    std::vector<Case> cases;
    // The fifth point lies inside the tetrahedron and must be dropped.
    cases.push_back({"tetrahedron",
                     hull_test_points({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1),
                                       Vector3(0.1f, 0.1f, 0.1f)}),
                     4});
    // The origin lies inside the octahedron and must be dropped.
    cases.push_back({"octahedron",
                     hull_test_points({Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0),
                                       Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3()}),
                     6});
    // The box is 100 x 0.01 x 3, so the grid step is 100 / 10216, about 0.0098, roughly the box's
    // whole thickness.
    cases.push_back(
        {"flat box",
         hull_test_points({Vector3(0, 0, 0), Vector3(100, 0, 0), Vector3(0, 0.01f, 0), Vector3(100, 0.01f, 0),
                           Vector3(0, 0, 3), Vector3(100, 0, 3), Vector3(0, 0.01f, 3), Vector3(100, 0.01f, 3)}),
         8});
    for (int s = 0; s < 4; s++) {
        Vector<Vector3> ball;
        Vector<Vector3> sphere;
        Vector<Vector3> lattice;
        // The sizes are 50, 350, 650 and 950 points.
        const int count = 50 + s * 300;
        for (int i = 0; i < count; i++) {
            // The points fill a ball of radius 5 centred at (10, -3, 2).
            ball.push_back(rand_unit() * 5 + Vector3(10, -3, 2));
            // Every point lies on a sphere of radius 3, so the vertex count is not known in
            // advance.
            sphere.push_back(rand_unit().normalized() * 3);
            // Small integer lattice: many coplanar and collinear points.
            lattice.push_back(
                Vector3(real_t(int(rng.randf() * 4)), real_t(int(rng.randf() * 3)), real_t(int(rng.randf() * 5))));
        }
        cases.push_back({"ball", ball, -1});
        cases.push_back({"sphere", sphere, -1});
        cases.push_back({"lattice", lattice, -1});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.points.size());
        hull_check_all(c.points);
        // Named solids also check an exact vertex count.
        if (c.vertices >= 0) {
            ConvexHullComputer ch;
            ch.compute(c.points.ptr(), c.points.size(), -1, -1);
            EXPECT_EQ(int(ch.out_vertices.size()), c.vertices);
        }
    }
}

TEST(ConvexHull, OutputIsSnappedToTheGrid) {
    // The box spans 10216 steps on each axis it covers; an axis without extent
    // keeps its coordinate exactly.
    const Vector<Vector3> points = hull_test_points(
        {Vector3(0, 0, 0.3f), Vector3(1, 0, 0.3f), Vector3(0, 1, 0.3f), Vector3(0.723456f, 0.654321f, 0.3f)});
    ConvexHullComputer ch;
    ch.compute(points.ptr(), points.size(), -1, -1);
    ASSERT_EQ(ch.out_vertices.size(), 4u);
    bool found_off_grid = false;
    for (const Vector3 &v : ch.out_vertices) {
        EXPECT_EQ(v.z, 0.3f);
        // Picks out the hull vertex that came from the one point not on the grid.
        if (std::abs(v.x - 0.723456f) < 0.001f) {
            found_off_grid = true;
            EXPECT_LT(std::abs(v.x - 0.723456f), 1.0f / 10216);
            EXPECT_LT(std::abs(v.y - 0.654321f), 1.0f / 10216);
            // A snapped x is a whole number of steps, so x * 10216 lies near an integer.
            EXPECT_NEAR(v.x * 10216, std::round(v.x * 10216), 1e-2);
        }
    }
    EXPECT_TRUE(found_off_grid);
}

TEST(ConvexHull, NonFiniteInputIsRefused) {
    const real_t nan = std::nanf("");
    const real_t inf = INFINITY;
    const Vector<Vector3> inputs[] = {
        hull_test_points({Vector3(0, 0, 0), Vector3(nan, 1, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)}),
        hull_test_points({Vector3(nan, nan, nan)}),
        hull_test_points({Vector3(0, 0, 0), Vector3(1, 1, -inf), Vector3(1, 0, 0)}),
        // Finite, but the box's size is not.
        hull_test_points({Vector3(-3e38f, 0, 0), Vector3(3e38f, 1, 0), Vector3(0, 0, 1)}),
    };
    for (const Vector<Vector3> &points : inputs) {
        math_test::ErrorCapture capture;
        ConvexHullComputer ch;
        // Each refused input makes compute return 0, leave every output empty and raise exactly
        // one report.
        EXPECT_EQ(ch.compute(points.ptr(), points.size(), -1, -1), 0);
        EXPECT_TRUE(ch.out_vertices.is_empty());
        EXPECT_TRUE(ch.out_edges.is_empty());
        EXPECT_TRUE(ch.out_faces.is_empty());
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    math_test::ErrorCapture capture;
    Geometry3D::MeshData mesh;
    // convex_hull turns the refusal into ERR_INVALID_PARAMETER with its own message.
    EXPECT_EQ(ConvexHullComputer::convex_hull(inputs[0], mesh), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(mesh.vertices.is_empty());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Convex hull points must be finite.");
}

TEST(ConvexHull, ShrinkMovesEveryFaceInwards) {
    const Vector<Vector3> cube = hull_cube_corners(1);
    {
        // Clamped to half the distance from the centre to the nearest face.
        ConvexHullComputer ch;
        // The return value is the shrink actually applied. The unit cube's centre is 0.5 from
        // every face, so the limit is 0.25 and the asked-for 1 is cut down.
        const real_t applied = ch.compute(cube.ptr(), cube.size(), 1, 0.5f);
        EXPECT_GT(applied, 0.2f);
        EXPECT_LE(applied, 0.25f);
        hull_check_topology(ch);
        ASSERT_EQ(ch.out_vertices.size(), 8u);
        EXPECT_EQ(ch.out_faces.size(), 6u);
        for (const Vector3 &v : ch.out_vertices) {
            for (int a = 0; a < 3; a++) {
                // Each coordinate sits at applied or 1 - applied; applying 0.25 puts the corners
                // at 0.25 and 0.75.
                EXPECT_TRUE(std::abs(v[a] - applied) < 2e-4f || std::abs(v[a] - (1 - applied)) < 2e-4f)
                    << v[a] << " vs " << applied;
            }
        }
    }
    {
        // A small shrink of a random solid keeps it valid and inside the original.
        RandomPCG rng(7);
        Vector<Vector3> points;
        for (int i = 0; i < 200; i++) {
            points.push_back(Vector3(rng.randf(), rng.randf(), rng.randf()) * 4);
        }
        ConvexHullComputer full;
        full.compute(points.ptr(), points.size(), -1, -1);
        ConvexHullComputer ch;
        // With 0 as the last argument, the requested 0.1 is applied as given.
        const real_t applied = ch.compute(points.ptr(), points.size(), 0.1f, 0);
        EXPECT_EQ(applied, 0.1f);
        hull_check_topology(ch);
        ASSERT_GE(ch.out_faces.size(), 4u);
        Geometry3D::MeshData mesh;
        ASSERT_EQ(ConvexHullComputer::convex_hull(points, mesh), OK);
        // Every shrunk vertex lies about 0.1 inside each original face or deeper.
        for (const Vector3 &v : ch.out_vertices) {
            for (const Geometry3D::MeshData::Face &face : mesh.faces) {
                // The 2e-3 slack covers snapping of the shrunk vertices.
                EXPECT_LE(face.plane.distance_to(v), -0.1f + 2e-3f);
            }
        }
    }
    {
        // Shrinking the unit cube by more than its half-width removes it.
        ConvexHullComputer ch;
        // A shrink of 2 exceeds the cube's half-width of 0.5. The call returns -2 and leaves no
        // vertices or faces.
        EXPECT_EQ(ch.compute(cube.ptr(), cube.size(), 2, 0), -2);
        EXPECT_TRUE(ch.out_vertices.is_empty());
        EXPECT_TRUE(ch.out_faces.is_empty());
    }
    {
        // A flat hull has no volume to shrink.
        const Vector<Vector3> flat =
            hull_test_points({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)});
        ConvexHullComputer ch;
        // The call returns 0 and keeps the 4 unshrunk vertices.
        EXPECT_EQ(ch.compute(flat.ptr(), flat.size(), 0.1f, 0.5f), 0);
        EXPECT_EQ(ch.out_vertices.size(), 4u);
    }
}

TEST(ConvexHull, ConcurrentCallsMatchSequentialOnes) {
    // Each call builds its own state: hulls computed on several threads at once
    // equal the same hulls computed one after another.
    constexpr int THREAD_COUNT = 4;
    Vector<Vector3> inputs[THREAD_COUNT];
    ConvexHullComputer expected[THREAD_COUNT];
    for (int t = 0; t < THREAD_COUNT; t++) {
        // Distinct seeds and scales from 1 to 4 give each thread a different hull.
        RandomPCG rng(uint64_t(40 + t));
        for (int i = 0; i < 3000; i++) {
            inputs[t].push_back(Vector3(rng.randf(), rng.randf(), rng.randf()) * real_t(t + 1));
        }
        // The expected results are computed one after another, before any thread starts.
        expected[t].compute(inputs[t].ptr(), inputs[t].size(), -1, -1);
    }
    ConvexHullComputer results[THREAD_COUNT];
    std::vector<std::thread> threads;
    for (int t = 0; t < THREAD_COUNT; t++) {
        // Each thread writes only results[t] and reads only inputs[t]; t is captured by value so
        // each thread keeps its own index.
        threads.emplace_back([&, t]() {
            // Five rounds on one computer also check that recomputing overwrites the previous
            // output.
            for (int round = 0; round < 5; round++) {
                results[t].compute(inputs[t].ptr(), inputs[t].size(), -1, -1);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < THREAD_COUNT; t++) {
        ASSERT_EQ(results[t].out_vertices.size(), expected[t].out_vertices.size());
        for (uint32_t i = 0; i < expected[t].out_vertices.size(); i++) {
            // Exact equality: concurrent results must match the sequential ones bit for bit.
            EXPECT_EQ(results[t].out_vertices[i], expected[t].out_vertices[i]);
        }
        ASSERT_EQ(results[t].out_edges.size(), expected[t].out_edges.size());
        for (uint32_t i = 0; i < expected[t].out_edges.size(); i++) {
            // Edges are compared field by field, on next_offset and target_index.
            EXPECT_EQ(results[t].out_edges[i].next_offset, expected[t].out_edges[i].next_offset);
            EXPECT_EQ(results[t].out_edges[i].target_index, expected[t].out_edges[i].target_index);
        }
        ASSERT_EQ(results[t].out_faces.size(), expected[t].out_faces.size());
        for (uint32_t i = 0; i < expected[t].out_faces.size(); i++) {
            EXPECT_EQ(results[t].out_faces[i], expected[t].out_faces[i]);
        }
    }
}
