#pragma once

#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/object/zy_virtual.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

// A* search over a graph of points with caller-chosen ids.
class AStar3D : public RefCounted {
    ZYCLASS(AStar3D, RefCounted);

public:
    struct Point {
        int64_t id = 0;
        Vector3 position;
        real_t weight_scale = 1.0f;
        bool enabled = true;

        AHashMap<int64_t, Point *> neighbors{4};
        // Points with a connection to this one while this one has none back.
        AHashMap<int64_t, Point *> incoming_only{4};

        // Search state, valid only under the pass that wrote the marks.
        Point *came_from = nullptr;
        real_t g_score = 0;
        real_t f_score = 0;
        uint64_t open_mark = 0;
        uint64_t closed_mark = 0;
        real_t partial_g_score = 0;
        real_t end_estimate = 0;
    };

private:
    // One per connected pair; equality and hash ignore the direction.
    struct Segment {
        enum {
            DIR_NONE = 0,
            DIR_LOW_TO_HIGH = 1,
            DIR_HIGH_TO_LOW = 2,
            DIR_BOTH = 3,
        };

        int64_t low_id = 0;
        int64_t high_id = 0;
        uint8_t direction = DIR_NONE;

        Segment() = default;
        Segment(int64_t p_from, int64_t p_to) {
            if (p_from < p_to) {
                low_id = p_from;
                high_id = p_to;
                direction = DIR_LOW_TO_HIGH;
            } else {
                low_id = p_to;
                high_id = p_from;
                direction = DIR_HIGH_TO_LOW;
            }
        }

        bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }
        uint32_t hash() const {
            return hash_murmur3_finalize(hash_murmur3_step_64(
                uint64_t(high_id), hash_murmur3_step_64(uint64_t(low_id), HASH_MURMUR3_DEFAULT_SEED)));
        }
    };

    int64_t free_id_hint = 0;
    uint64_t search_pass = 1;
    AHashMap<int64_t, Point *> points;
    HashSet<Segment> segments;
    Point *best_reached_point = nullptr;
    bool neighbor_filter_enabled = false;

    friend class AStar2D;

    // The built-in costs: the Euclidean distance between two points' positions.
    real_t _euclidean_estimate(int64_t p_from_id, int64_t p_end_id) const;
    real_t _euclidean_cost(int64_t p_from_id, int64_t p_to_id) const;

    // The search, with the costs and the neighbour filter of p_costs (this
    // graph, or the 2D front that embeds it).
    template <typename Costs>
    bool _solve(Point *p_begin, Point *p_end, bool p_allow_partial_path, Costs &p_costs);
    // The path's points from the start to the end along came_from; empty when
    // the end was not reached and no partial path is allowed.
    template <typename Costs>
    LocalVector<Point *> _find_path(Point *p_begin, Point *p_end, bool p_allow_partial_path, Costs &p_costs);

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

    Vector<Vector3> _get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);
    Vector<int64_t> _get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);

    // What a script or the object's extension class may answer instead of the
    // built-in costs; looked up by name, never listed in the class database.
    ZYVIRTUAL_R(CONST, bool, _filter_neighbor, int64_t, int64_t)
    ZYVIRTUAL_R(CONST, double, _estimate_cost, int64_t, int64_t)
    ZYVIRTUAL_R(CONST, double, _compute_cost, int64_t, int64_t)

public:
    // The remaining cost from a point to the end of a search: a script's or
    // extension's answer, else the Euclidean distance.
    virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
    // The cost of the step between two connected points, chosen the same way.
    virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
    // Whether a script or extension vetoes the step; without either it is allowed.
    bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

    int64_t get_available_point_id() const;

    void add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale = 1.0f);
    Vector3 get_point_position(int64_t p_id) const;
    void set_point_position(int64_t p_id, const Vector3 &p_position);
    real_t get_point_weight_scale(int64_t p_id) const;
    void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
    void remove_point(int64_t p_id);
    bool has_point(int64_t p_id) const { return points.has(p_id); }
    Vector<int64_t> get_point_connections(int64_t p_id);
    Vector<int64_t> get_point_ids();

    void set_point_disabled(int64_t p_id, bool p_disabled = true);
    bool is_point_disabled(int64_t p_id) const;

    void set_neighbor_filter_enabled(bool p_enabled) { neighbor_filter_enabled = p_enabled; }
    bool is_neighbor_filter_enabled() const { return neighbor_filter_enabled; }

    void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
    void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
    bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

    int64_t get_point_count() const { return points.size(); }
    int64_t get_point_capacity() const { return points.get_capacity(); }
    void reserve_space(int64_t p_num_nodes);
    void clear();

    int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
    Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

    Vector<Vector3> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
    Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

    AStar3D() = default;
    ~AStar3D() override;
};

// The point graph with 2D positions, stored as (x, y, 0). Scripts customise
// its searches through its own cost methods, never the embedded graph's.
class AStar2D : public RefCounted {
    ZYCLASS(AStar2D, RefCounted);

    AStar3D astar;

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

    Vector<Vector2> _get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);
    Vector<int64_t> _get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id);

    // This object's own overrides; the embedded graph's are never asked.
    ZYVIRTUAL_R(CONST, bool, _filter_neighbor, int64_t, int64_t)
    ZYVIRTUAL_R(CONST, double, _estimate_cost, int64_t, int64_t)
    ZYVIRTUAL_R(CONST, double, _compute_cost, int64_t, int64_t)

public:
    virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id);
    virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id);
    bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id);

    int64_t get_available_point_id() const { return astar.get_available_point_id(); }

    void add_point(int64_t p_id, const Vector2 &p_position, real_t p_weight_scale = 1.0f) {
        astar.add_point(p_id, Vector3(p_position.x, p_position.y, 0), p_weight_scale);
    }
    Vector2 get_point_position(int64_t p_id) const;
    void set_point_position(int64_t p_id, const Vector2 &p_position) {
        astar.set_point_position(p_id, Vector3(p_position.x, p_position.y, 0));
    }
    real_t get_point_weight_scale(int64_t p_id) const { return astar.get_point_weight_scale(p_id); }
    void set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
        astar.set_point_weight_scale(p_id, p_weight_scale);
    }
    void remove_point(int64_t p_id) { astar.remove_point(p_id); }
    bool has_point(int64_t p_id) const { return astar.has_point(p_id); }
    Vector<int64_t> get_point_connections(int64_t p_id) { return astar.get_point_connections(p_id); }
    Vector<int64_t> get_point_ids() { return astar.get_point_ids(); }

    void set_point_disabled(int64_t p_id, bool p_disabled = true) { astar.set_point_disabled(p_id, p_disabled); }
    bool is_point_disabled(int64_t p_id) const { return astar.is_point_disabled(p_id); }

    void set_neighbor_filter_enabled(bool p_enabled) { astar.set_neighbor_filter_enabled(p_enabled); }
    bool is_neighbor_filter_enabled() const { return astar.is_neighbor_filter_enabled(); }

    void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) {
        astar.connect_points(p_id, p_with_id, p_bidirectional);
    }
    void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) {
        astar.disconnect_points(p_id, p_with_id, p_bidirectional);
    }
    bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const {
        return astar.are_points_connected(p_id, p_with_id, p_bidirectional);
    }

    int64_t get_point_count() const { return astar.get_point_count(); }
    int64_t get_point_capacity() const { return astar.get_point_capacity(); }
    void reserve_space(int64_t p_num_nodes) { astar.reserve_space(p_num_nodes); }
    void clear() { astar.clear(); }

    int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const {
        return astar.get_closest_point(Vector3(p_point.x, p_point.y, 0), p_include_disabled);
    }
    Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

    Vector<Vector2> get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
    Vector<int64_t> get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
};
