/*
 * Runs A* pathfinding over a rectangular grid of cells addressed by Vector2i ids. The region,
 * offset, cell size and cell shape setters only mark the grid dirty; update() rebuilds the
 * row-major points and a solid-flag array padded with a solid border, and every per-cell query or
 * edit refuses to run until that has happened. get_point_path and get_id_path check bounds, then
 * _find_path calls _solve, which hands estimate and expand lambdas to the shared a_star_search.
 * Expansion takes neighbours from _get_nbors and, when jumping is enabled, follows each one
 * through _jump and _forced_successor. search_pass, end_point and closest_point are shared between
 * these steps for the duration of one search.
 */
#include "core/math/a_star_grid_2d.h"

#include "core/math/a_star_search.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

namespace {

// The one message printed by every guard that refuses to work while the grid is dirty, that is,
// until update() has rebuilt it.
constexpr const char *A_STAR_GRID_DIRTY_MESSAGE = "Grid is not initialized. Call the update method.";

} // namespace

// Measures the distance between two cells from their absolute axis differences. For example, from
// (0,0) to (3,1) Manhattan gives 4, Octile 3.414, Chebyshev 3 and Euclidean sqrt(10), about 3.162.
real_t AStarGrid2D::heuristic_cost(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to) {
    const int32_t ix = p_to.x - p_from.x;
    const int32_t iy = p_to.y - p_from.y;
    const real_t dx = real_t(ix < 0 ? -ix : ix);
    const real_t dy = real_t(iy < 0 ? -iy : iy);
    switch (p_heuristic) {
        case HEURISTIC_MANHATTAN:
            return dx + dy;
        case HEURISTIC_OCTILE: {
            constexpr real_t diagonal_extra = 0.41421357f; // sqrt(2) - 1
            // Adds the shorter axis at sqrt(2) - 1 extra on top of the longer one, so a diagonal
            // step costs about 1.414 and a straight step costs 1. For (3,1) this gives 0.414 * 1 +
            // 3 = 3.414.
            return dx < dy ? diagonal_extra * dx + dy : diagonal_extra * dy + dx;
        }
        case HEURISTIC_CHEBYSHEV:
            return Math::max(dx, dy);
        case HEURISTIC_EUCLIDEAN:
        // HEURISTIC_MAX is not a real choice and falls through to the Euclidean distance below.
        case HEURISTIC_MAX:
            break;
    }
    return Math::sqrt(dx * dx + dy * dy);
}

// Uses the script's or extension's answer when one is given, converted to real_t. Otherwise it
// uses the heuristic chosen for estimates.
real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) {
    double answer = 0.0;
    if (_zyvirtual__estimate_cost_call(p_from_id, p_end_id, answer)) {
        return real_t(answer);
    }
    return heuristic_cost(default_estimate_heuristic, p_from_id, p_end_id);
}

// Chosen the same way as the estimate, but with the heuristic picked for step costs. _solve
// multiplies the result by a weight.
real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) {
    double answer = 0.0;
    if (_zyvirtual__compute_cost_call(p_from_id, p_to_id, answer)) {
        return real_t(answer);
    }
    return heuristic_cost(default_compute_heuristic, p_from_id, p_to_id);
}

// Rejects negative sizes. Setting an equal region leaves the grid clean, so existing solid marks
// and weights survive it.
void AStarGrid2D::set_region(const Rect2i &p_region) {
    ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
    if (p_region != region) {
        region = p_region;
        dirty = true;
    }
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
    // The flag is static, so the deprecation warning is printed once per process, not once per
    // grid.
    static bool warned = false;
    if (!warned) {
        warned = true;
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "This method has been deprecated and will be removed in the future.",
                         "The \"size\" property is deprecated, use \"region\" instead.", false, ERR_HANDLER_WARNING);
    }
    ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
    if (p_size != region.size) {
        region.size = p_size;
        dirty = true;
    }
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
    // Compared approximately, so a value that differs only by float noise does not force a
    // rebuild.
    if (!offset.is_equal_approx(p_offset)) {
        offset = p_offset;
        dirty = true;
    }
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
    if (!cell_size.is_equal_approx(p_cell_size)) {
        cell_size = p_cell_size;
        dirty = true;
    }
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
    // An unchanged shape returns before validation, so the grid is not dirtied.
    if (cell_shape == p_cell_shape) {
        return;
    }
    ERR_FAIL_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
    cell_shape = p_cell_shape;
    dirty = true;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
    // Diagonal mode and the heuristics are read only while a search runs, so changing them never
    // dirties the grid.
    ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
    diagonal_mode = p_diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
    ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
    default_compute_heuristic = p_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
    ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
    default_estimate_heuristic = p_heuristic;
}

// Maps a cell to its world position. Isometric shapes offset the result by half a cell.
Vector2 AStarGrid2D::_cell_position(int32_t p_x, int32_t p_y) const {
    const Vector2 half = cell_size * 0.5f;
    switch (cell_shape) {
        case CELL_SHAPE_ISOMETRIC_RIGHT:
            // For example, with cell_size (2,2), cell (1,0) gives (1,-1) * (1,1) + (1,1) = (2,0),
            // plus the offset.
            return offset + (Vector2(real_t(p_x + p_y), real_t(p_y - p_x)) * half + half);
        case CELL_SHAPE_ISOMETRIC_DOWN:
            return offset + (Vector2(real_t(p_x - p_y), real_t(p_x + p_y)) * half + half);
        case CELL_SHAPE_SQUARE:
        case CELL_SHAPE_MAX:
            break;
    }
    // Square cells have no half-cell offset. For example, cell (1,2) with cell_size (16,16) sits
    // at offset + (16,32).
    return offset + cell_size * Vector2(real_t(p_x), real_t(p_y));
}

// Rebuilds the grid only when it is dirty. Every earlier solid mark and weight is discarded, and
// each point is built fresh with its id and position.
void AStarGrid2D::update() {
    if (!dirty) {
        return;
    }
    point_rows.clear();
    solid_flags.clear();

    const int32_t width = region.size.x;
    const int32_t end_x = region.position.x + width;
    const int32_t end_y = region.position.y + region.size.y;
    // solid_flags is laid out row by row with one solid cell around the region: a full row of
    // width + 2 on top and bottom, and one entry on each side of each row. A 3x2 region gives 5 *
    // 4 = 20 flags, and only 6 of them are 0.
    for (int32_t i = 0; i < width + 2; i++) {
        solid_flags.push_back(1);
    }
    for (int32_t y = region.position.y; y < end_y; y++) {
        LocalVector<Point> row;
        row.reserve(uint32_t(width));
        // Left border flag, followed by one open flag per cell and the right border flag after the
        // row.
        solid_flags.push_back(1);
        for (int32_t x = region.position.x; x < end_x; x++) {
            Point point;
            point.id = Vector2i(x, y);
            point.position = _cell_position(x, y);
            row.push_back(point);
            solid_flags.push_back(0);
        }
        solid_flags.push_back(1);
        point_rows.push_back(std::move(row));
    }
    for (int32_t i = 0; i < width + 2; i++) {
        solid_flags.push_back(1);
    }
    // Only now are per-cell edits and searches accepted.
    dirty = false;
}

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
    ERR_FAIL_COND_MSG(dirty, A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.",
                                                    String(p_id), String(region)));
    // _flag_index maps the cell into the padded layout. Writing through point_rows indexing would
    // not match it.
    solid_flags[_flag_index(p_id.x, p_id.y)] = p_solid ? 1 : 0;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
    ERR_FAIL_COND_V_MSG(dirty, false, A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_V_MSG(
        !is_in_boundsv(p_id), false,
        vformat("Can't get if point is disabled. Point %s out of bounds %s.", String(p_id), String(region)));
    return solid_flags[_flag_index(p_id.x, p_id.y)] != 0;
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
    ERR_FAIL_COND_MSG(dirty, A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.",
                                                    String(p_id), String(region)));
    // Zero is accepted, which makes steps into the cell free when jumping is off. Only negative
    // weights are refused.
    ERR_FAIL_COND_MSG(p_weight_scale < 0.0,
                      vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
    _get_point(p_id.x, p_id.y)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
    ERR_FAIL_COND_V_MSG(dirty, 0, A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_V_MSG(
        !is_in_boundsv(p_id), 0,
        vformat("Can't get point's weight scale. Point %s out of bounds %s.", String(p_id), String(region)));
    return _get_point(p_id.x, p_id.y)->weight_scale;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
    ERR_FAIL_COND_MSG(dirty, A_STAR_GRID_DIRTY_MESSAGE);
    // Clipping to the region makes out-of-region parts of the rectangle a no-op. No overlap at all
    // writes nothing.
    const Rect2i cells = region.intersection(p_region);
    for (int32_t y = cells.position.y; y < cells.position.y + cells.size.y; y++) {
        for (int32_t x = cells.position.x; x < cells.position.x + cells.size.x; x++) {
            solid_flags[_flag_index(x, y)] = p_solid ? 1 : 0;
        }
    }
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
    ERR_FAIL_COND_MSG(dirty, A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_MSG(p_weight_scale < 0.0,
                      vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
    const Rect2i cells = region.intersection(p_region);
    for (int32_t y = cells.position.y; y < cells.position.y + cells.size.y; y++) {
        for (int32_t x = cells.position.x; x < cells.position.x + cells.size.x; x++) {
            _get_point(x, y)->weight_scale = p_weight_scale;
        }
    }
}

// Empties the rows and resets the region to an empty rectangle.
void AStarGrid2D::clear() {
    point_rows.clear();
    region = Rect2i();
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
    ERR_FAIL_COND_V_MSG(dirty, Vector2(), A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_V_MSG(
        !is_in_boundsv(p_id), Vector2(),
        vformat("Can't get point's position. Point %s out of bounds %s.", String(p_id), String(region)));
    return _get_point(p_id.x, p_id.y)->position;
}

Array AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
    Array data;
    data.set_typed(Variant::DICTIONARY, StringName(), Variant());
    // Printed by hand so the empty result is the typed array of dictionaries built above, not an
    // untyped one.
    if (dirty) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()", A_STAR_GRID_DIRTY_MESSAGE);
        return data;
    }
    // Entries come in row-major order, y outer and x inner, and each one holds id, position, solid
    // and weight_scale.
    const Rect2i cells = region.intersection(p_region);
    for (int32_t y = cells.position.y; y < cells.position.y + cells.size.y; y++) {
        for (int32_t x = cells.position.x; x < cells.position.x + cells.size.x; x++) {
            const Point *point = _get_point(x, y);
            Dictionary entry;
            entry["id"] = point->id;
            entry["position"] = point->position;
            entry["solid"] = solid_flags[_flag_index(x, y)] != 0;
            entry["weight_scale"] = point->weight_scale;
            data.push_back(entry);
        }
    }
    return data;
}

// Fills r_nbors with the walkable neighbours of a cell, clearing it first, in a fixed order:
// orthogonal cells first, then diagonals. The has_* flags keep lookups inside the region.
void AStarGrid2D::_get_nbors(Point *p_point, LocalVector<Point *> &r_nbors) {
    r_nbors.clear();
    const int32_t x = p_point->id.x;
    const int32_t y = p_point->id.y;
    const bool has_left = x - 1 >= region.position.x;
    const bool has_right = x + 1 < region.position.x + region.size.x;
    const bool has_top = y - 1 >= region.position.y;
    const bool has_bottom = y + 1 < region.position.y + region.size.y;

    // Orthogonal candidates in the order top, right, bottom, left.
    const bool top = has_top && _is_walkable(x, y - 1);
    const bool right = has_right && _is_walkable(x + 1, y);
    const bool bottom = has_bottom && _is_walkable(x, y + 1);
    const bool left = has_left && _is_walkable(x - 1, y);
    if (top) {
        r_nbors.push_back(_get_point(x, y - 1));
    }
    if (right) {
        r_nbors.push_back(_get_point(x + 1, y));
    }
    if (bottom) {
        r_nbors.push_back(_get_point(x, y + 1));
    }
    if (left) {
        r_nbors.push_back(_get_point(x - 1, y));
    }

    // Diagonals in the order top-left, top-right, bottom-right, bottom-left,
    // each with the two orthogonal cells it cuts past.
    struct Diagonal {
        bool exists;
        int32_t dx, dy;
        bool side_a, side_b;
    };
    // Each side flag is already false when that orthogonal cell is outside the region or not
    // walkable. The diagonal rules below therefore treat the edge of the region like a wall.
    const Diagonal diagonals[4] = {
        {has_top && has_left, -1, -1, left, top},
        {has_top && has_right, 1, -1, top, right},
        {has_bottom && has_right, 1, 1, right, bottom},
        {has_bottom && has_left, -1, 1, bottom, left},
    };
    for (const Diagonal &d : diagonals) {
        if (!d.exists || !_is_walkable(x + d.dx, y + d.dy)) {
            continue;
        }
        bool allowed = false;
        // For example, at top-left with top blocked and left open: AT_LEAST_ONE_WALKABLE allows
        // the diagonal, while ONLY_IF_NO_OBSTACLES refuses it.
        switch (diagonal_mode) {
            case DIAGONAL_MODE_ALWAYS:
                allowed = true;
                break;
            case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
                allowed = d.side_a || d.side_b;
                break;
            case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
                allowed = d.side_a && d.side_b;
                break;
            case DIAGONAL_MODE_NEVER:
            case DIAGONAL_MODE_MAX:
                break;
        }
        if (allowed) {
            r_nbors.push_back(_get_point(x + d.dx, y + d.dy));
        }
    }
}

// Scans in the straight direction (p_dx, p_dy) and stops at the first cell _is_walkable rejects,
// returning nullptr there. It returns end_point if the scan reaches it, or the current cell once a
// cell beside the scan changes from blocked to open. With p_inclusive set, the scan begins one
// step past (p_x, p_y).
AStarGrid2D::Point *AStarGrid2D::_forced_successor(int32_t p_x, int32_t p_y, int32_t p_dx, int32_t p_dy,
                                                   bool p_inclusive) {
    int32_t ox = p_inclusive ? p_x + p_dx : p_x;
    int32_t oy = p_inclusive ? p_y + p_dy : p_y;
    // The side probes are perpendicular to the direction. Moving right (1,0), l checks the row
    // above and r the row below.
    int32_t lx = p_x - p_dy, ly = p_y - p_dx;
    int32_t rx = p_x + p_dy, ry = p_y + p_dx;
    bool l_open = false, r_open = false;

    while (_is_walkable(ox, oy)) {
        if (end_point->id.x == ox && end_point->id.y == oy) {
            return end_point;
        }
        // l_open is false on the first step, so the side cell is read directly. Later steps carry
        // over the previous reading.
        const bool l_before = l_open || _is_walkable(lx, ly);
        const bool r_before = r_open || _is_walkable(rx, ry);
        lx += p_dx;
        ly += p_dy;
        rx += p_dx;
        ry += p_dy;
        l_open = _is_walkable(lx, ly);
        r_open = _is_walkable(rx, ry);
        // A side opening up after a wall: a path may have to turn here.
        if ((l_open && !l_before) || (r_open && !r_before)) {
            return _get_point(ox, oy);
        }
        ox += p_dx;
        oy += p_dy;
    }
    return nullptr;
}

// Jump point search. Starting at p_to, it keeps going in the direction from p_from to p_to and
// returns the first cell where a path might turn, end_point if it reaches the end, or nullptr if
// it runs into a blocked cell.
AStarGrid2D::Point *AStarGrid2D::_jump(Point *p_from, Point *p_to) {
    int32_t x = p_to->id.x;
    int32_t y = p_to->id.y;
    const int32_t x0 = p_from->id.x;
    const int32_t y0 = p_from->id.y;
    const int32_t dx = x - x0;
    const int32_t dy = y - y0;
    const auto is_end = [this](int32_t p_x, int32_t p_y) { return end_point->id.x == p_x && end_point->id.y == p_y; };

    switch (diagonal_mode) {
        case DIAGONAL_MODE_ALWAYS:
        case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE: {
            // A straight move just scans in its direction. The diagonal loop below runs only when
            // both components are nonzero.
            if (dx == 0 || dy == 0) {
                return _forced_successor(x, y, dx, dy);
            }
            const bool always = diagonal_mode == DIAGONAL_MODE_ALWAYS;
            for (;;) {
                // In AT_LEAST_ONE_WALKABLE mode, the diagonal ends when both orthogonal cells it
                // cuts past are blocked. ALWAYS ignores them.
                if (!_is_walkable(x, y) || !(always || _is_walkable(x, y - dy) || _is_walkable(x - dx, y))) {
                    return nullptr;
                }
                if (is_end(x, y)) {
                    return end_point;
                }
                // A cell behind the move that is open while the cell it would be reached through
                // is blocked is a forced neighbour, so this cell becomes a jump point.
                if ((_is_walkable(x - dx, y + dy) && !_is_walkable(x - dx, y)) ||
                    (_is_walkable(x + dx, y - dy) && !_is_walkable(x, y - dy))) {
                    return _get_point(x, y);
                }
                // A straight scan from here along either axis that finds anything makes this cell
                // a jump point, so the search can turn into that axis.
                if (_forced_successor(x + dx, y, dx, 0) || _forced_successor(x, y + dy, 0, dy)) {
                    return _get_point(x, y);
                }
                x += dx;
                y += dy;
            }
        }
        case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES: {
            if (dx == 0 || dy == 0) {
                // The scan starts one step past p_from, which is p_to itself.
                return _forced_successor(x0, y0, dx, dy, true);
            }
            for (;;) {
                // Diagonal moves here require both cut cells to be open, matching what _get_nbors
                // allows in this mode.
                if (!_is_walkable(x, y) || !_is_walkable(x, y - dy) || !_is_walkable(x - dx, y)) {
                    return nullptr;
                }
                if (is_end(x, y)) {
                    return end_point;
                }
                if ((_is_walkable(x + dx, y + dy) && !_is_walkable(x, y + dy)) || !_is_walkable(x + dx, y)) {
                    return _get_point(x, y);
                }
                if (_forced_successor(x, y, dx, 0) || _forced_successor(x, y, 0, dy)) {
                    return _get_point(x, y);
                }
                x += dx;
                y += dy;
            }
        }
        case DIAGONAL_MODE_NEVER:
        case DIAGONAL_MODE_MAX: {
            // Only orthogonal neighbours exist in this mode. Horizontal moves scan directly, and
            // vertical moves run the loop below with dx equal to 0.
            if (dy == 0) {
                return _forced_successor(x0, y0, dx, 0, true);
            }
            for (;;) {
                if (!_is_walkable(x, y)) {
                    return nullptr;
                }
                if (is_end(x, y)) {
                    return end_point;
                }
                // A side cell that is open while the cell behind it, one row back, is blocked
                // forces a stop here.
                if ((_is_walkable(x - 1, y) && !_is_walkable(x - 1, y - dy)) ||
                    (_is_walkable(x + 1, y) && !_is_walkable(x + 1, y - dy))) {
                    return _get_point(x, y);
                }
                // The horizontal scans in both directions let the search turn sideways from this
                // cell.
                if (_forced_successor(x, y, 1, 0, true) || _forced_successor(x, y, -1, 0, true)) {
                    return _get_point(x, y);
                }
                y += dy;
            }
        }
    }
    return nullptr;
}

// Each call resets closest_point and starts a new pass, so results from an earlier search are
// never reused.
bool AStarGrid2D::_solve(Point *p_begin, Point *p_end, bool p_allow_partial_path) {
    closest_point = nullptr;
    // Bumping the counter makes open and closed marks left on points by earlier passes stale,
    // without having to clear every point.
    const uint64_t pass = ++search_pass;
    // A solid start fails before any search with closest_point still null, so even a partial
    // request gets an empty path.
    if (!_is_walkable(p_begin->id.x, p_begin->id.y)) {
        return false;
    }
    // Succeeds without searching, and _find_path then collects from begin to itself.
    if (p_begin == p_end) {
        return true;
    }
    // A solid end is searched toward only when a partial path is allowed, so closest_point can
    // supply an end.
    if (!_is_walkable(p_end->id.x, p_end->id.y) && !p_allow_partial_path) {
        return false;
    }
    // _jump and _forced_successor compare against this to stop at the goal.
    end_point = p_end;

    // One buffer is reused for every expansion, because _get_nbors clears it on each call.
    LocalVector<Point *> nbors;
    const auto estimate = [&](Point *p_point) { return _estimate_cost(p_point->id, p_end->id); };
    const auto expand = [&](Point *p_point, const auto &p_visit) {
        _get_nbors(p_point, nbors);
        for (Point *candidate : nbors) {
            Point *next = candidate;
            real_t weight = 1.0f;
            if (jumping_enabled) {
                // A jump costs the distance between its ends, whatever the weights.
                next = _jump(p_point, candidate);
                if (next == nullptr || next->closed_mark == pass) {
                    continue;
                }
            } else {
                if (!_is_walkable(next->id.x, next->id.y) || next->closed_mark == pass) {
                    continue;
                }
                // Without jumping, the step cost is scaled by the target cell's weight.
                weight = next->weight_scale;
            }
            // For example, a diagonal step with the Octile compute heuristic costs 1.414, so a
            // target weight of 2 makes it 2.828. A jump keeps weight 1 and costs the heuristic
            // distance between its two ends.
            p_visit(next, _compute_cost(p_point->id, next->id) * weight);
        }
    };
    // closest_point is passed so it can be used as the partial-path end.
    return a_star_search(p_begin, p_end, pass, closest_point, estimate, expand);
}

// Expects both ids in bounds, which the callers check. When the search fails and partial paths are
// allowed, the path ends at closest_point instead, or is empty if there is none.
LocalVector<AStarGrid2D::Point *> AStarGrid2D::_find_path(const Vector2i &p_from_id, const Vector2i &p_to_id,
                                                          bool p_allow_partial_path) {
    Point *begin = _get_point(p_from_id.x, p_from_id.y);
    Point *end = _get_point(p_to_id.x, p_to_id.y);
    if (!_solve(begin, end, p_allow_partial_path)) {
        if (!p_allow_partial_path || closest_point == nullptr) {
            return LocalVector<Point *>();
        }
        end = closest_point;
    }
    return a_star_collect_path(begin, end);
}

Vector<Vector2> AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id,
                                            bool p_allow_partial_path) {
    // Refuses to run on a dirty grid or with either id outside the region, returning an empty
    // array.
    ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), A_STAR_GRID_DIRTY_MESSAGE);
    ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(),
                        vformat("Can't get id path. Point %s out of bounds %s.", String(p_from_id), String(region)));
    ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(),
                        vformat("Can't get id path. Point %s out of bounds %s.", String(p_to_id), String(region)));
    // With jumping enabled, consecutive entries can be jump points several cells apart, not
    // adjacent cells.
    const LocalVector<Point *> path = _find_path(p_from_id, p_to_id, p_allow_partial_path);
    Vector<Vector2> positions;
    positions.resize(path.size());
    Vector2 *out = positions.ptrw();
    for (uint32_t i = 0; i < path.size(); i++) {
        out[i] = path[i]->position;
    }
    return positions;
}

// Has the same checks and path as get_point_path, but returns a typed array of Vector2i ids. The
// errors are printed by hand so the empty typed array is what gets returned.
Array AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
    Array ids;
    ids.set_typed(Variant::VECTOR2I, StringName(), Variant());
    // The returned expression names the typed array the script sees.
    struct Check {
        bool failed;
        const char *condition;
        Vector2i id;
    };
    if (dirty) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "Condition \"dirty\" is true. Returning: TypedArray<Vector2i>()", A_STAR_GRID_DIRTY_MESSAGE);
        return ids;
    }
    const Check checks[] = {
        {!is_in_boundsv(p_from_id),
         "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()", p_from_id},
        {!is_in_boundsv(p_to_id), "Condition \"!is_in_boundsv(p_to_id)\" is true. Returning: TypedArray<Vector2i>()",
         p_to_id},
    };
    // The start is checked before the end, and only the first failure is reported.
    for (const Check &check : checks) {
        if (check.failed) {
            _err_print_error(
                FUNCTION_STR, __FILE__, __LINE__, check.condition,
                vformat("Can't get id path. Point %s out of bounds %s.", String(check.id), String(region)));
            return ids;
        }
    }
    const LocalVector<Point *> path = _find_path(p_from_id, p_to_id, p_allow_partial_path);
    ids.resize(int(path.size()));
    for (uint32_t i = 0; i < path.size(); i++) {
        ids[int(i)] = path[i]->id;
    }
    return ids;
}

// The older two-argument form, which always asks for a full path.
Vector<Vector2> AStarGrid2D::_get_point_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id) {
    return get_point_path(p_from_id, p_to_id, false);
}

Array AStarGrid2D::_get_id_path_bind_compat_88047(const Vector2i &p_from_id, const Vector2i &p_to_id) {
    return get_id_path(p_from_id, p_to_id, false);
}

// Keeps the older signatures callable under the same names.
void AStarGrid2D::_bind_compatibility_methods() {
    ClassDB::bind_compatibility_method("get_id_path", &AStarGrid2D::_get_id_path_bind_compat_88047);
    ClassDB::bind_compatibility_method("get_point_path", &AStarGrid2D::_get_point_path_bind_compat_88047);
}

void AStarGrid2D::_bind_methods() {
    ClassDB::bind_method("set_region", &AStarGrid2D::set_region);
    ClassDB::bind_method("get_region", &AStarGrid2D::get_region);
    ClassDB::bind_method("set_size", &AStarGrid2D::set_size);
    ClassDB::bind_method("get_size", &AStarGrid2D::get_size);
    ClassDB::bind_method("set_offset", &AStarGrid2D::set_offset);
    ClassDB::bind_method("get_offset", &AStarGrid2D::get_offset);
    ClassDB::bind_method("set_cell_size", &AStarGrid2D::set_cell_size);
    ClassDB::bind_method("get_cell_size", &AStarGrid2D::get_cell_size);
    ClassDB::bind_method("set_cell_shape", &AStarGrid2D::set_cell_shape);
    ClassDB::bind_method("get_cell_shape", &AStarGrid2D::get_cell_shape);
    ClassDB::bind_method("is_in_bounds", &AStarGrid2D::is_in_bounds);
    ClassDB::bind_method("is_in_boundsv", &AStarGrid2D::is_in_boundsv);
    ClassDB::bind_method("is_dirty", &AStarGrid2D::is_dirty);
    ClassDB::bind_method("update", &AStarGrid2D::update);
    ClassDB::bind_method("set_jumping_enabled", &AStarGrid2D::set_jumping_enabled);
    ClassDB::bind_method("is_jumping_enabled", &AStarGrid2D::is_jumping_enabled);
    ClassDB::bind_method("set_diagonal_mode", &AStarGrid2D::set_diagonal_mode);
    ClassDB::bind_method("get_diagonal_mode", &AStarGrid2D::get_diagonal_mode);
    ClassDB::bind_method("set_default_compute_heuristic", &AStarGrid2D::set_default_compute_heuristic);
    ClassDB::bind_method("get_default_compute_heuristic", &AStarGrid2D::get_default_compute_heuristic);
    ClassDB::bind_method("set_default_estimate_heuristic", &AStarGrid2D::set_default_estimate_heuristic);
    ClassDB::bind_method("get_default_estimate_heuristic", &AStarGrid2D::get_default_estimate_heuristic);
    // The solid flag defaults to true here and in fill_solid_region, and partial paths default to
    // false.
    ClassDB::bind_method("set_point_solid", &AStarGrid2D::set_point_solid, DEFVAL(true));
    ClassDB::bind_method("is_point_solid", &AStarGrid2D::is_point_solid);
    ClassDB::bind_method("set_point_weight_scale", &AStarGrid2D::set_point_weight_scale);
    ClassDB::bind_method("get_point_weight_scale", &AStarGrid2D::get_point_weight_scale);
    ClassDB::bind_method("fill_solid_region", &AStarGrid2D::fill_solid_region, DEFVAL(true));
    ClassDB::bind_method("fill_weight_scale_region", &AStarGrid2D::fill_weight_scale_region);
    ClassDB::bind_method("clear", &AStarGrid2D::clear);
    ClassDB::bind_method("get_point_position", &AStarGrid2D::get_point_position);
    ClassDB::bind_method("get_point_data_in_region", &AStarGrid2D::get_point_data_in_region);
    ClassDB::bind_method("get_point_path", &AStarGrid2D::get_point_path, DEFVAL(false));
    ClassDB::bind_method("get_id_path", &AStarGrid2D::get_id_path, DEFVAL(false));

    // The hint names follow the same order as the bound heuristic constants. The cell shape and
    // diagonal mode hints follow their constants' order in the same way.
    const String heuristics = "Euclidean,Manhattan,Octile,Chebyshev";
    ADD_PROPERTY(PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
    ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"),
                 "set_cell_shape", "get_cell_shape");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, heuristics),
                 "set_default_compute_heuristic", "get_default_compute_heuristic");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, heuristics),
                 "set_default_estimate_heuristic", "get_default_estimate_heuristic");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM,
                              "Always,Never,At Least One Walkable,Only If No Obstacles"),
                 "set_diagonal_mode", "get_diagonal_mode");

    BIND_ENUM_CONSTANT(HEURISTIC_EUCLIDEAN);
    BIND_ENUM_CONSTANT(HEURISTIC_MANHATTAN);
    BIND_ENUM_CONSTANT(HEURISTIC_OCTILE);
    BIND_ENUM_CONSTANT(HEURISTIC_CHEBYSHEV);
    BIND_ENUM_CONSTANT(HEURISTIC_MAX);
    BIND_ENUM_CONSTANT(DIAGONAL_MODE_ALWAYS);
    BIND_ENUM_CONSTANT(DIAGONAL_MODE_NEVER);
    BIND_ENUM_CONSTANT(DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
    BIND_ENUM_CONSTANT(DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES);
    BIND_ENUM_CONSTANT(DIAGONAL_MODE_MAX);
    BIND_ENUM_CONSTANT(CELL_SHAPE_SQUARE);
    BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_RIGHT);
    BIND_ENUM_CONSTANT(CELL_SHAPE_ISOMETRIC_DOWN);
    BIND_ENUM_CONSTANT(CELL_SHAPE_MAX);

    // Registers the two cost overrides as const virtual methods with their argument names, so a
    // script can supply them.
    ClassDB::add_virtual_method(
        get_class_static(),
        _zyvirtual__estimate_cost_type::describe(_zyvirtual__estimate_cost_get_sn(), ZYV_FLAGS_CONST), true,
        Vector<String>{"from_id", "end_id"});
    ClassDB::add_virtual_method(
        get_class_static(), _zyvirtual__compute_cost_type::describe(_zyvirtual__compute_cost_get_sn(), ZYV_FLAGS_CONST),
        true, Vector<String>{"from_id", "to_id"});
}
