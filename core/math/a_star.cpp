/*
 * Implements the AStar3D point graph and the AStar2D wrapper that drives an inner AStar3D. Points
 * are heap Point objects in the points map keyed by id; each Point keeps neighbors (points it can
 * step to) and incoming_only (points that step to it without a way back), and segments holds one
 * entry per connected pair with a direction bitmask. connect_points, disconnect_points and
 * remove_point must keep these three structures in agreement. Path queries run _find_path, then
 * _solve, then a_star_search, taking step costs, estimates and neighbor vetoes from a Costs object
 * (the AStar3D or AStar2D itself). Each hook uses an override when one answers and Euclidean
 * distance otherwise.
 */
#include "core/math/a_star.h"

#include "core/math/a_star_search.h"

#include "core/variant/vformat.h"

AStar3D::~AStar3D() {
    clear();
}

// Probes upward from the hint until an id is free. For example, with ids 0, 1 and 2 taken and the
// hint at 0, it returns 3 and stores 3 as the new hint.
int64_t AStar3D::get_available_point_id() const {
    int64_t id = free_id_hint;
    while (points.has(id)) {
        id++;
    }
    // A query that remembers its answer for the next one.
    const_cast<AStar3D *>(this)->free_id_hint = id;
    return id;
}

// Re-adding an existing id updates only its position and weight scale, keeping its connections and
// enabled state.
void AStar3D::add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale) {
    ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
    ERR_FAIL_COND_MSG(p_weight_scale < 0.0,
                      vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

    Point **existing = points.getptr(p_id);
    if (existing) {
        (*existing)->position = p_position;
        (*existing)->weight_scale = p_weight_scale;
        return;
    }
    // The map owns the raw pointer; only remove_point and clear free it.
    Point *point = memnew(Point);
    point->id = p_id;
    point->position = p_position;
    point->weight_scale = p_weight_scale;
    points.insert(p_id, point);
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
    Point *const *point_entry = points.getptr(p_id);
    ERR_FAIL_COND_V_MSG(!point_entry, Vector3(),
                        vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
    return (*point_entry)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_position) {
    Point **point_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
    (*point_entry)->position = p_position;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
    Point *const *point_entry = points.getptr(p_id);
    ERR_FAIL_COND_V_MSG(!point_entry, 0,
                        vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
    return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
    Point **point_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
    ERR_FAIL_COND_MSG(p_weight_scale < 0.0,
                      vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
    (*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
    Point **point_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!point_entry, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
    Point *point = *point_entry;

    // A one-way link from another point appears only in this point's incoming_only, so both maps
    // are walked to reach every point that refers to this one; each side is scrubbed from both
    // maps.
    for (AHashMap<int64_t, Point *> *links : {&point->neighbors, &point->incoming_only}) {
        for (const KeyValue<int64_t, Point *> &link : *links) {
            segments.erase(Segment(p_id, link.key));
            link.value->neighbors.erase(p_id);
            link.value->incoming_only.erase(p_id);
        }
    }

    memdelete(point);
    points.erase(p_id);
    // Makes the freed id the next answer of get_available_point_id.
    free_id_hint = p_id;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
    ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));
    Point **a_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!a_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
    Point **b_entry = points.getptr(p_with_id);
    ERR_FAIL_COND_MSG(!b_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
    Point *a = *a_entry;
    Point *b = *b_entry;

    // The target always joins a's neighbors; on a one-way link b records a in incoming_only so
    // later removal and disconnection can find the reverse reference.
    a->neighbors.insert(b->id, b);
    if (p_bidirectional) {
        b->neighbors.insert(a->id, a);
    } else {
        b->incoming_only.insert(a->id, a);
    }

    Segment segment(p_id, p_with_id);
    if (p_bidirectional) {
        segment.direction = Segment::DIR_BOTH;
    }
    // A stored entry for the pair is merged rather than duplicated. For example, connect(1, 2,
    // false) then connect(2, 1, false) merges to DIR_BOTH, and both incoming_only records go
    // because each point now lists the other in neighbors.
    const HashSet<Segment>::Iterator existing = segments.find(segment);
    if (existing) {
        const Segment old = *existing;
        segment.direction |= old.direction;
        if (segment.direction == Segment::DIR_BOTH) {
            a->incoming_only.erase(b->id);
            b->incoming_only.erase(a->id);
        }
        // The entry is replaced by erase and insert rather than edited in place.
        segments.erase(old);
    }
    segments.insert(segment);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
    Point **a_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!a_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
    Point **b_entry = points.getptr(p_with_id);
    ERR_FAIL_COND_MSG(!b_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));
    Point *a = *a_entry;
    Point *b = *b_entry;

    const Segment key(p_id, p_with_id);
    const HashSet<Segment>::Iterator existing = segments.find(key);
    // An unconnected pair is a silent no-op, even though both points exist.
    if (!existing) {
        return;
    }
    // Removes every direction when bidirectional, otherwise only the direction from p_id toward
    // p_with_id.
    const uint8_t removed = p_bidirectional ? uint8_t(Segment::DIR_BOTH) : key.direction;
    const Segment old = *existing;
    const uint8_t old_direction = old.direction;
    Segment remaining = old;
    remaining.direction = old_direction & ~removed;

    // From an old DIR_BOTH link, disconnect(1, 2, false) leaves the reverse direction: 1 drops 2
    // from neighbors, records 2 in incoming_only, and the segment is stored again with only that
    // direction.
    a->neighbors.erase(b->id);
    if (p_bidirectional) {
        b->neighbors.erase(a->id);
        // Only a one-way old link had an incoming_only record to clear.
        if (old_direction != Segment::DIR_BOTH) {
            a->incoming_only.erase(b->id);
            b->incoming_only.erase(a->id);
        }
    } else if (remaining.direction != Segment::DIR_NONE) {
        // b can still step to a.
        a->incoming_only.insert(b->id, b);
    } else {
        // Nothing connects the pair any more, so b's reverse record of a goes.
        b->incoming_only.erase(a->id);
    }

    segments.erase(old);
    if (remaining.direction != Segment::DIR_NONE) {
        segments.insert(remaining);
    }
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
    const Segment key(p_id, p_with_id);
    const HashSet<Segment>::Iterator existing = segments.find(key);
    // With p_bidirectional true any stored direction counts, so a one-way link also reports
    // connected; otherwise the direction from p_id to p_with_id must be set.
    return existing && (p_bidirectional || (existing->direction & key.direction) == key.direction);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
    Point **p_entry = points.getptr(p_id);
    ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(),
                        vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));
    Vector<int64_t> ids;
    // Lists only points this one can step to, not its incoming_only entries.
    for (const KeyValue<int64_t, Point *> &link : (*p_entry)->neighbors) {
        ids.push_back(link.key);
    }
    return ids;
}

Vector<int64_t> AStar3D::get_point_ids() {
    Vector<int64_t> ids;
    // Sized up front and filled through ptrw in map iteration order.
    ids.resize(points.size());
    int64_t *out = ids.ptrw();
    int i = 0;
    for (const KeyValue<int64_t, Point *> &entry : points) {
        out[i++] = entry.key;
    }
    return ids;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
    Point **p_entry = points.getptr(p_id);
    ERR_FAIL_COND_MSG(!p_entry, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
    (*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
    Point *const *p_entry = points.getptr(p_id);
    ERR_FAIL_COND_V_MSG(!p_entry, false,
                        vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
    return !(*p_entry)->enabled;
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
    ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
    // The count is narrowed to uint32_t for the map.
    points.reserve(uint32_t(p_num_nodes));
}

void AStar3D::clear() {
    free_id_hint = 0;
    // Points are freed before the maps are cleared, because the maps hold only raw pointers.
    for (const KeyValue<int64_t, Point *> &entry : points) {
        memdelete(entry.value);
    }
    segments.clear();
    points.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
    int64_t closest_id = -1;
    // Squared distances suffice for the comparison; -1 is returned when no point qualifies, as
    // when every point is disabled and p_include_disabled is false.
    real_t closest_distance = 1e20f;
    for (const KeyValue<int64_t, Point *> &entry : points) {
        const Point *point = entry.value;
        if (!p_include_disabled && !point->enabled) {
            continue;
        }
        const real_t distance = p_point.distance_squared_to(point->position);
        if (distance <= closest_distance) {
            // Equal distances go to the smaller id.
            if (distance == closest_distance && point->id > closest_id) {
                continue;
            }
            closest_id = point->id;
            closest_distance = distance;
        }
    }
    return closest_id;
}

// Projects the query onto each segment whose two ends are enabled and keeps the nearest
// projection. For start (0,0,0), end (2,0,0) and query (1,1,0): t = 2 / 4 = 0.5, giving candidate
// (1,0,0). Returns the zero vector when no segment qualifies; the strict comparison keeps the
// first of equally near candidates.
Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
    Vector3 closest;
    real_t closest_distance = 1e20f;
    for (const Segment &segment : segments) {
        // Relies on every segment's ids being present, which holds because remove_point erases a
        // point's segments before deleting it.
        const Point *from = points.get(segment.low_id);
        const Point *to = points.get(segment.high_id);
        if (!from->enabled || !to->enabled) {
            continue;
        }
        const Vector3 start = from->position;
        const Vector3 span = to->position - start;
        const real_t length_squared = span.length_squared();
        Vector3 candidate = start;
        // A zero-length segment uses its start point, avoiding a division by zero.
        if (length_squared >= 1e-20f) {
            const real_t t = (p_point - start).dot(span) / length_squared;
            candidate = t <= 0 ? start : (t >= 1 ? to->position : start + span * t);
        }
        const real_t distance = p_point.distance_squared_to(candidate);
        if (distance < closest_distance) {
            closest = candidate;
            closest_distance = distance;
        }
    }
    return closest;
}

template <typename Costs>
bool AStar3D::_solve(Point *p_begin, Point *p_end, bool p_allow_partial_path, Costs &p_costs) {
    // Cleared first so _find_path never falls back to a point reached by an earlier search.
    best_reached_point = nullptr;
    // A fresh pass number makes every closed_mark from earlier searches stale without visiting
    // every point to reset it.
    const uint64_t pass = ++search_pass;
    if (!p_begin->enabled) {
        return false;
    }
    // Identical ends succeed without searching.
    if (p_begin == p_end) {
        return true;
    }
    // With a partial path allowed, a disabled end is still searched toward so the best reached
    // point can stand in.
    if (!p_end->enabled && !p_allow_partial_path) {
        return false;
    }

    const auto estimate = [&](Point *p_point) { return p_costs._estimate_cost(p_point->id, p_end->id); };
    const auto expand = [&](Point *p_point, const auto &p_visit) {
        for (const KeyValue<int64_t, Point *> &link : p_point->neighbors) {
            Point *next = link.value;
            // Disabled points and points already closed in this pass are never expanded.
            if (!next->enabled || next->closed_mark == pass) {
                continue;
            }
            // The filter hook is consulted only while neighbor filtering is enabled, so no
            // override call is made otherwise.
            if (neighbor_filter_enabled && p_costs._filter_neighbor(p_point->id, next->id)) {
                continue;
            }
            // The step cost is scaled by the destination's weight; a computed cost of 3 into a
            // point with weight scale 2 costs 6.
            p_visit(next, p_costs._compute_cost(p_point->id, next->id) * next->weight_scale);
        }
    };
    return a_star_search(p_begin, p_end, pass, best_reached_point, estimate, expand);
}

// Straight-line distance, used when no estimate override answers; an unknown id logs an error and
// yields 0.
real_t AStar3D::_euclidean_estimate(int64_t p_from_id, int64_t p_end_id) const {
    Point *const *from_entry = points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
    Point *const *end_entry = points.getptr(p_end_id);
    ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
    return (*from_entry)->position.distance_to((*end_entry)->position);
}

// Same distance as the estimate, used when no cost override answers; an unknown id yields 0.
real_t AStar3D::_euclidean_cost(int64_t p_from_id, int64_t p_to_id) const {
    Point *const *from_entry = points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
    Point *const *to_entry = points.getptr(p_to_id);
    ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
    return (*from_entry)->position.distance_to((*to_entry)->position);
}

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
    double answer = 0.0;
    // When the call reports an answer, the double it filled is narrowed to real_t and used;
    // otherwise Euclidean distance applies.
    if (_zyvirtual__estimate_cost_call(p_from_id, p_end_id, answer)) {
        return real_t(answer);
    }
    return _euclidean_estimate(p_from_id, p_end_id);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
    double answer = 0.0;
    if (_zyvirtual__compute_cost_call(p_from_id, p_to_id, answer)) {
        return real_t(answer);
    }
    return _euclidean_cost(p_from_id, p_to_id);
}

bool AStar3D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
    bool vetoed = false;
    // A neighbor is skipped only when an override both runs and sets vetoed; without one nothing
    // is filtered.
    return _zyvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, vetoed) && vetoed;
}

template <typename Costs>
LocalVector<AStar3D::Point *> AStar3D::_find_path(Point *p_begin, Point *p_end, bool p_allow_partial_path,
                                                  Costs &p_costs) {
    Point *end = p_end;
    if (!_solve(p_begin, p_end, p_allow_partial_path, p_costs)) {
        // A failed search yields an empty path unless partial paths are allowed and some point was
        // reached; then the path ends at best_reached_point.
        if (!p_allow_partial_path || best_reached_point == nullptr) {
            return LocalVector<Point *>();
        }
        end = best_reached_point;
    }
    return a_star_collect_path(p_begin, end);
}

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
    Point **a_entry = points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(),
                        vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
    Point **b_entry = points.getptr(p_to_id);
    ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(),
                        vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
    // Passing *this makes AStar3D's own hooks supply the costs, estimates and vetoes.
    const LocalVector<Point *> path = _find_path(*a_entry, *b_entry, p_allow_partial_path, *this);
    Vector<Vector3> positions;
    positions.resize(path.size());
    Vector3 *out = positions.ptrw();
    for (uint32_t i = 0; i < path.size(); i++) {
        out[i] = path[i]->position;
    }
    return positions;
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
    Point **a_entry = points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(),
                        vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
    Point **b_entry = points.getptr(p_to_id);
    ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(),
                        vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
    const LocalVector<Point *> path = _find_path(*a_entry, *b_entry, p_allow_partial_path, *this);
    Vector<int64_t> ids;
    ids.resize(path.size());
    int64_t *out = ids.ptrw();
    for (uint32_t i = 0; i < path.size(); i++) {
        out[i] = path[i]->id;
    }
    return ids;
}

void AStar3D::_bind_methods() {
    ClassDB::bind_method("get_available_point_id", &AStar3D::get_available_point_id);
    // Script defaults: weight scale 1.0, links bidirectional, disabled points excluded from
    // get_closest_point, and no partial paths.
    ClassDB::bind_method("add_point", &AStar3D::add_point, DEFVAL(1.0));
    ClassDB::bind_method("get_point_position", &AStar3D::get_point_position);
    ClassDB::bind_method("set_point_position", &AStar3D::set_point_position);
    ClassDB::bind_method("get_point_weight_scale", &AStar3D::get_point_weight_scale);
    ClassDB::bind_method("set_point_weight_scale", &AStar3D::set_point_weight_scale);
    ClassDB::bind_method("remove_point", &AStar3D::remove_point);
    ClassDB::bind_method("has_point", &AStar3D::has_point);
    ClassDB::bind_method("get_point_connections", &AStar3D::get_point_connections);
    ClassDB::bind_method("get_point_ids", &AStar3D::get_point_ids);
    ClassDB::bind_method("set_point_disabled", &AStar3D::set_point_disabled, DEFVAL(true));
    ClassDB::bind_method("is_point_disabled", &AStar3D::is_point_disabled);
    ClassDB::bind_method("set_neighbor_filter_enabled", &AStar3D::set_neighbor_filter_enabled);
    ClassDB::bind_method("is_neighbor_filter_enabled", &AStar3D::is_neighbor_filter_enabled);
    ClassDB::bind_method("connect_points", &AStar3D::connect_points, DEFVAL(true));
    ClassDB::bind_method("disconnect_points", &AStar3D::disconnect_points, DEFVAL(true));
    ClassDB::bind_method("are_points_connected", &AStar3D::are_points_connected, DEFVAL(true));
    ClassDB::bind_method("get_point_count", &AStar3D::get_point_count);
    ClassDB::bind_method("get_point_capacity", &AStar3D::get_point_capacity);
    ClassDB::bind_method("reserve_space", &AStar3D::reserve_space);
    ClassDB::bind_method("clear", &AStar3D::clear);
    ClassDB::bind_method("get_closest_point", &AStar3D::get_closest_point, DEFVAL(false));
    ClassDB::bind_method("get_closest_position_in_segment", &AStar3D::get_closest_position_in_segment);
    ClassDB::bind_method("get_point_path", &AStar3D::get_point_path, DEFVAL(false));
    ClassDB::bind_method("get_id_path", &AStar3D::get_id_path, DEFVAL(false));
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
    const Vector3 position = astar.get_point_position(p_id);
    // Drops z.
    return Vector2(position.x, position.y);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
    // The query is lifted to z = 0, and z is dropped from the result.
    const Vector3 closest = astar.get_closest_position_in_segment(Vector3(p_point.x, p_point.y, 0));
    return Vector2(closest.x, closest.y);
}

real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) {
    double answer = 0.0;
    if (_zyvirtual__estimate_cost_call(p_from_id, p_end_id, answer)) {
        return real_t(answer);
    }
    // Same fallback as AStar3D, but the overrides are looked up on the AStar2D object while
    // distances come from the inner graph.
    return astar._euclidean_estimate(p_from_id, p_end_id);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) {
    double answer = 0.0;
    if (_zyvirtual__compute_cost_call(p_from_id, p_to_id, answer)) {
        return real_t(answer);
    }
    return astar._euclidean_cost(p_from_id, p_to_id);
}

bool AStar2D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) {
    bool vetoed = false;
    return _zyvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, vetoed) && vetoed;
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
    AStar3D::Point **a_entry = astar.points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(),
                        vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
    AStar3D::Point **b_entry = astar.points.getptr(p_to_id);
    ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(),
                        vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));
    // Passing *this lets the AStar2D object's hooks drive a search over the inner graph's points.
    const LocalVector<AStar3D::Point *> path = astar._find_path(*a_entry, *b_entry, p_allow_partial_path, *this);
    Vector<Vector2> positions;
    positions.resize(path.size());
    Vector2 *out = positions.ptrw();
    for (uint32_t i = 0; i < path.size(); i++) {
        out[i] = Vector2(path[i]->position.x, path[i]->position.y);
    }
    return positions;
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
    AStar3D::Point **a_entry = astar.points.getptr(p_from_id);
    ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(),
                        vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
    AStar3D::Point **to_entry = astar.points.getptr(p_to_id);
    ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(),
                        vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));
    const LocalVector<AStar3D::Point *> path = astar._find_path(*a_entry, *to_entry, p_allow_partial_path, *this);
    Vector<int64_t> ids;
    ids.resize(path.size());
    int64_t *out = ids.ptrw();
    for (uint32_t i = 0; i < path.size(); i++) {
        out[i] = path[i]->id;
    }
    return ids;
}

// Two-argument script form; it always disallows partial paths.
Vector<Vector3> AStar3D::_get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
    return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar3D::_get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
    return get_id_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_compatibility_methods() {
    // Binds the two-argument forms under the same names as the current three-argument methods.
    ClassDB::bind_compatibility_method("get_id_path", &AStar3D::_get_id_path_bind_compat_88047);
    ClassDB::bind_compatibility_method("get_point_path", &AStar3D::_get_point_path_bind_compat_88047);
}

Vector<Vector2> AStar2D::_get_point_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
    return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar2D::_get_id_path_bind_compat_88047(int64_t p_from_id, int64_t p_to_id) {
    return get_id_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_compatibility_methods() {
    // Same two-argument forms, bound for AStar2D.
    ClassDB::bind_compatibility_method("get_id_path", &AStar2D::_get_id_path_bind_compat_88047);
    ClassDB::bind_compatibility_method("get_point_path", &AStar2D::_get_point_path_bind_compat_88047);
}

void AStar2D::_bind_methods() {
    ClassDB::bind_method("get_available_point_id", &AStar2D::get_available_point_id);
    ClassDB::bind_method("add_point", &AStar2D::add_point, DEFVAL(1.0));
    ClassDB::bind_method("get_point_position", &AStar2D::get_point_position);
    ClassDB::bind_method("set_point_position", &AStar2D::set_point_position);
    ClassDB::bind_method("get_point_weight_scale", &AStar2D::get_point_weight_scale);
    ClassDB::bind_method("set_point_weight_scale", &AStar2D::set_point_weight_scale);
    ClassDB::bind_method("remove_point", &AStar2D::remove_point);
    ClassDB::bind_method("has_point", &AStar2D::has_point);
    ClassDB::bind_method("get_point_connections", &AStar2D::get_point_connections);
    ClassDB::bind_method("get_point_ids", &AStar2D::get_point_ids);
    ClassDB::bind_method("set_neighbor_filter_enabled", &AStar2D::set_neighbor_filter_enabled);
    ClassDB::bind_method("is_neighbor_filter_enabled", &AStar2D::is_neighbor_filter_enabled);
    ClassDB::bind_method("set_point_disabled", &AStar2D::set_point_disabled, DEFVAL(true));
    ClassDB::bind_method("is_point_disabled", &AStar2D::is_point_disabled);
    ClassDB::bind_method("connect_points", &AStar2D::connect_points, DEFVAL(true));
    ClassDB::bind_method("disconnect_points", &AStar2D::disconnect_points, DEFVAL(true));
    ClassDB::bind_method("are_points_connected", &AStar2D::are_points_connected, DEFVAL(true));
    ClassDB::bind_method("get_point_count", &AStar2D::get_point_count);
    ClassDB::bind_method("get_point_capacity", &AStar2D::get_point_capacity);
    ClassDB::bind_method("reserve_space", &AStar2D::reserve_space);
    ClassDB::bind_method("clear", &AStar2D::clear);
    ClassDB::bind_method("get_closest_point", &AStar2D::get_closest_point, DEFVAL(false));
    ClassDB::bind_method("get_closest_position_in_segment", &AStar2D::get_closest_position_in_segment);
    ClassDB::bind_method("get_point_path", &AStar2D::get_point_path, DEFVAL(false));
    ClassDB::bind_method("get_id_path", &AStar2D::get_id_path, DEFVAL(false));
}
