/*
 * Declares a path finder over a rectangular region of grid cells. Each cell has a Point in
 * point_rows that carries its coordinates, position, weight scale and per-search scores.
 * Walkability is kept apart in a byte array framed by a solid border. Region, offset, cell size
 * and cell shape describe the grid, and update() rebuilds it from them while dirty is set. Search
 * fields count only when their marks equal search_pass, so a new search needs no reset of earlier
 * state, and step and estimate costs come from the overridable cost methods or the default
 * heuristics.
 */
#pragma once

#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/object/zy_virtual.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

// A* over a rectangular grid of cells, optionally pruned by jump-point search.
class AStarGrid2D : public RefCounted {
    ZYCLASS(AStarGrid2D, RefCounted);

public:
    // Each _MAX entry closes its enum and equals the count of the values before it; for example,
    // HEURISTIC_MAX is 4.
    enum Heuristic {
        HEURISTIC_EUCLIDEAN,
        HEURISTIC_MANHATTAN,
        HEURISTIC_OCTILE,
        HEURISTIC_CHEBYSHEV,
        HEURISTIC_MAX,
    };

    enum DiagonalMode {
        DIAGONAL_MODE_ALWAYS,
        DIAGONAL_MODE_NEVER,
        DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
        DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
        DIAGONAL_MODE_MAX,
    };

    enum CellShape {
        CELL_SHAPE_SQUARE,
        CELL_SHAPE_ISOMETRIC_RIGHT,
        CELL_SHAPE_ISOMETRIC_DOWN,
        CELL_SHAPE_MAX,
    };

    // There is one Point per cell, and a search writes its fields in place, so came_from pointers
    // into point_rows must stay valid for the whole search.
    struct Point {
        Vector2i id;
        Vector2 position;
        real_t weight_scale = 1.0f;

        // Search state, valid only under the pass that wrote the marks.
        Point *came_from = nullptr;
        real_t g_score = 0;
        real_t f_score = 0;
        uint64_t open_mark = 0;
        uint64_t closed_mark = 0;
        // With partial_g_score and end_estimate a search can pick the point nearest the end for a
        // partial path, as a_star_search does: lowest end_estimate first, then lowest
        // partial_g_score.
        real_t partial_g_score = 0;
        real_t end_estimate = 0;
    };

private:
    // Cell coordinates start at region.position, which need not be zero, so every lookup below
    // subtracts it first.
    Rect2i region;
    Vector2 offset;
    Vector2 cell_size = Vector2(1, 1);
    bool dirty = false;
    CellShape cell_shape = CELL_SHAPE_SQUARE;
    bool jumping_enabled = false;
    DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
    Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
    Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;

    // Solid flags of the region with a one-cell solid border, so scans need
    // no bounds tests.
    LocalVector<uint8_t> solid_flags;
    // There is one row per y, indexed [y - region.position.y][x - region.position.x], and unlike
    // solid_flags it has no border.
    LocalVector<LocalVector<Point>> point_rows;
    Point *end_point = nullptr;
    Point *closest_point = nullptr;
    // Marks start at 0 and the pass starts at 1, so a point that was never searched never counts
    // as open or closed in any pass.
    uint64_t search_pass = 1;

    // Adds one for the border row and column, and uses a row width of size.x + 2. For a region at
    // (0, 0) of size (4, 3) the array holds 6 * 5 = 30 bytes; cell (0, 0) maps to 1 * 6 + 1 = 7
    // and border corner (-1, -1) maps to 0. Coordinates must stay within one cell of the region.
    uint32_t _flag_index(int32_t p_x, int32_t p_y) const {
        return uint32_t((p_y - region.position.y + 1) * (region.size.x + 2) + (p_x - region.position.x + 1));
    }
    bool _is_walkable(int32_t p_x, int32_t p_y) const { return solid_flags[_flag_index(p_x, p_y)] == 0; }
    // Does no bounds check: the coordinates must lie inside region, because point_rows has no
    // border row.
    Point *_get_point(int32_t p_x, int32_t p_y) {
        return &point_rows[p_y - region.position.y][p_x - region.position.x];
    }
    const Point *_get_point(int32_t p_x, int32_t p_y) const {
        return &point_rows[p_y - region.position.y][p_x - region.position.x];
    }
    Vector2 _cell_position(int32_t p_x, int32_t p_y) const;

    void _get_nbors(Point *p_point, LocalVector<Point *> &r_nbors);
    Point *_forced_successor(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy, bool p_inclusive = false);
    Point *_jump(Point *p_from, Point *p_to);
    bool _solve(Point *p_begin, Point *p_end, bool p_allow_partial_path);
    LocalVector<Point *> _find_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path);

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

    Vector<Vector2> _get_point_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id);
    Array _get_id_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id);

    ZYVIRTUAL_R(CONST, double, _estimate_cost, Vector2i, Vector2i)
    ZYVIRTUAL_R(CONST, double, _compute_cost, Vector2i, Vector2i)

public:
    static real_t heuristic_cost(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to);

    // The estimate to the end and the cost of one step or jump: a script's or
    // extension's answer, else the default heuristics. Native subclasses may
    // override them too.
    virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id);
    virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id);

    void set_region(const Rect2i &p_region);
    Rect2i get_region() const { return region; }
    void set_size(const Vector2i &p_size);
    Vector2i get_size() const { return region.size; }
    void set_offset(const Vector2 &p_offset);
    Vector2 get_offset() const { return offset; }
    void set_cell_size(const Vector2 &p_cell_size);
    Vector2 get_cell_size() const { return cell_size; }
    void set_cell_shape(CellShape p_cell_shape);
    CellShape get_cell_shape() const { return cell_shape; }

    // These are the bounds checks; the private helpers above trust the coordinates they are given.
    bool is_in_bounds(int32_t p_x, int32_t p_y) const { return region.has_point(Vector2i(p_x, p_y)); }
    bool is_in_boundsv(const Vector2i &p_id) const { return region.has_point(p_id); }
    bool is_dirty() const { return dirty; }
    // Rebuilds the grid when dirty, forgetting every solid flag and weight.
    void update();

    void set_jumping_enabled(bool p_enabled) { jumping_enabled = p_enabled; }
    bool is_jumping_enabled() const { return jumping_enabled; }
    void set_diagonal_mode(DiagonalMode p_diagonal_mode);
    DiagonalMode get_diagonal_mode() const { return diagonal_mode; }
    void set_default_compute_heuristic(Heuristic p_heuristic);
    Heuristic get_default_compute_heuristic() const { return default_compute_heuristic; }
    void set_default_estimate_heuristic(Heuristic p_heuristic);
    Heuristic get_default_estimate_heuristic() const { return default_estimate_heuristic; }

    void set_point_solid(const Vector2i &p_id, bool p_solid = true);
    bool is_point_solid(const Vector2i &p_id) const;
    void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
    real_t get_point_weight_scale(const Vector2i &p_id) const;
    void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
    void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);

    void clear();

    Vector2 get_point_position(const Vector2i &p_id) const;
    // One dictionary per cell: "id", "position", "solid", "weight_scale".
    Array get_point_data_in_region(const Rect2i &p_region) const;
    Vector<Vector2> get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id,
                                   bool p_allow_partial_path = false);
    // An array typed to Vector2i.
    Array get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
};

VARIANT_ENUM_CAST(AStarGrid2D::Heuristic);
VARIANT_ENUM_CAST(AStarGrid2D::DiagonalMode);
VARIANT_ENUM_CAST(AStarGrid2D::CellShape);
