/*
 * Exercises the point graph path finder through its public calls. A 3 x 3 lattice builder feeds
 * the search tests, while other tests build small graphs by hand to check one-way links, id reuse,
 * capacity growth, closest-point queries and error reporting. Each test owns its graph through a
 * Ref, so nothing is shared between tests. The error test installs an ErrorCapture before its bad
 * calls, and the reports are then checked by their position in the order the calls were made. A
 * subclass that replaces the cost hooks shows that those hooks, not the geometry, decide the
 * search.
 */
#include "core/error/error_capture.h"
#include "core/math/a_star.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the engine vector into a std::vector so gtest can compare whole paths with EXPECT_EQ and
// print them on failure. An empty path gives an empty vector.
std::vector<int64_t> ids_of(const Vector<int64_t> &p_ids) {
    return std::vector<int64_t>(p_ids.ptr(), p_ids.ptr() + p_ids.size());
}

// A 3 x 3 lattice of unit steps, ids row by row, connected to the right and downwards.
Ref<AStar3D> make_lattice() {
    Ref<AStar3D> graph = memnew(AStar3D);
    for (int64_t y = 0; y < 3; y++) {
        for (int64_t x = 0; x < 3; x++) {
            // Ids run row by row as y * 3 + x. For example, (x, y) = (2, 1) becomes id 5 at
            // position (2, 1, 0), and the corners are ids 0, 2, 6 and 8.
            graph->add_point(y * 3 + x, Vector3(real_t(x), real_t(y), 0));
        }
    }
    for (int64_t y = 0; y < 3; y++) {
        for (int64_t x = 0; x < 3; x++) {
            // The x < 2 and y < 2 guards stop links past the right and bottom edges. The detour
            // checked later ends by stepping upward from 5 to 2, so these default connections must
            // work in both directions.
            if (x < 2) {
                graph->connect_points(y * 3 + x, y * 3 + x + 1);
            }
            if (y < 2) {
                graph->connect_points(y * 3 + x, (y + 1) * 3 + x);
            }
        }
    }
    return graph;
}

TEST(AStar3D, FindsTheCheapestPathAroundObstacles) {
    Ref<AStar3D> graph = make_lattice();
    // The top row costs 2, and every other route from 0 to 2 costs at least 4.
    const Vector<int64_t> straight = graph->get_id_path(0, 2);
    EXPECT_EQ(ids_of(straight), std::vector<int64_t>({0, 1, 2}));

    graph->set_point_disabled(1);
    const std::vector<int64_t> around = ids_of(graph->get_id_path(0, 2));
    // With point 1 disabled, the only five-point route is 0, 3, 4, 5, 2, with a cost of 4.
    ASSERT_EQ(around.size(), 5u);
    EXPECT_EQ(around.front(), 0);
    EXPECT_EQ(around.back(), 2);
    for (int64_t id : around) {
        EXPECT_NE(id, 1) << "a disabled point is never entered";
    }
    // The positions follow the same route as the ids, so the ends are the positions of ids 0 and
    // 2.
    const Vector<Vector3> positions = graph->get_point_path(0, 2);
    ASSERT_EQ(positions.size(), 5);
    EXPECT_EQ(positions[0], Vector3(0, 0, 0));
    EXPECT_EQ(positions[4], Vector3(2, 0, 0));

    // A heavy middle point is avoided; the start's own weight never counts.
    graph->set_point_disabled(1, false);
    // Entering point 1 now costs 10, so the straight route costs 10 + 1 = 11, while the detour
    // still costs 4.
    graph->set_point_weight_scale(1, 10);
    EXPECT_EQ(graph->get_id_path(0, 2).size(), 5);
    graph->set_point_weight_scale(1, 1);
    graph->set_point_weight_scale(0, 100);
    // Every route leaves point 0, so its weight of 100 would not change the choice in any case.
    // The route stays the straight one.
    EXPECT_EQ(ids_of(graph->get_id_path(0, 2)), std::vector<int64_t>({0, 1, 2}));
}

TEST(AStar3D, TrivialDisabledAndPartialPaths) {
    Ref<AStar3D> graph = make_lattice();
    // When the start equals the end, the path holds that single point.
    EXPECT_EQ(ids_of(graph->get_id_path(4, 4)), std::vector<int64_t>({4}));
    graph->set_point_disabled(4);
    // A disabled start gives an empty path even when a partial path is allowed.
    EXPECT_TRUE(graph->get_id_path(4, 4, true).is_empty());
    graph->set_point_disabled(4, false);

    graph->set_point_disabled(8);
    // With the end disabled there is no full path. Passing true as the third argument asks for the
    // path to the closest reachable point instead.
    EXPECT_TRUE(graph->get_id_path(0, 8).is_empty());
    const std::vector<int64_t> partial = ids_of(graph->get_id_path(0, 8, true));
    ASSERT_FALSE(partial.empty());
    EXPECT_EQ(partial.front(), 0);
    // The closest reachable points to (2, 2) are 5 and 7, both one unit away.
    EXPECT_TRUE(partial.back() == 5 || partial.back() == 7);

    // A start without usable neighbours yields itself alone as the partial path.
    Ref<AStar3D> lonely = memnew(AStar3D);
    lonely->add_point(1, Vector3());
    lonely->add_point(2, Vector3(5, 0, 0));
    // The two points have no connection, so there is no full path between them.
    EXPECT_TRUE(lonely->get_id_path(1, 2).is_empty());
    EXPECT_EQ(ids_of(lonely->get_id_path(1, 2, true)), std::vector<int64_t>({1}));
}

TEST(AStar3D, ConnectionsAndDirections) {
    Ref<AStar3D> graph = memnew(AStar3D);
    graph->add_point(1, Vector3());
    graph->add_point(2, Vector3(1, 0, 0));

    // Passing false as the third argument makes the link one way, from 1 to 2 only.
    graph->connect_points(1, 2, false);
    EXPECT_TRUE(graph->are_points_connected(1, 2, false));
    EXPECT_FALSE(graph->are_points_connected(2, 1, false));
    // With true as the third argument, are_points_connected accepts a link in either direction.
    EXPECT_TRUE(graph->are_points_connected(2, 1, true));
    EXPECT_TRUE(graph->get_id_path(2, 1).is_empty()) << "one way only";

    graph->connect_points(2, 1, false);
    EXPECT_TRUE(graph->are_points_connected(2, 1, false));
    EXPECT_EQ(ids_of(graph->get_id_path(2, 1)), std::vector<int64_t>({2, 1}));

    // Removing the one-way link 1 to 2 leaves the separate link 2 to 1 in place.
    graph->disconnect_points(1, 2, false);
    EXPECT_EQ(ids_of(graph->get_point_connections(2)), std::vector<int64_t>({1}));
    EXPECT_TRUE(graph->get_point_connections(1).is_empty());
    graph->remove_point(1);
    EXPECT_TRUE(graph->get_point_connections(2).is_empty()) << "removal clears the other side";
    EXPECT_FALSE(graph->are_points_connected(1, 2));
    EXPECT_FALSE(graph->are_points_connected(7, 8)) << "missing ids: false, no report";

    // add_point on an existing id moves it but keeps its state.
    graph->add_point(3, Vector3(2, 0, 0));
    graph->connect_points(2, 3);
    graph->set_point_disabled(3);
    // Calling add_point again on id 3 changes its position and sets the third argument, the weight
    // scale, to 2.
    graph->add_point(3, Vector3(9, 9, 9), 2);
    EXPECT_TRUE(graph->is_point_disabled(3));
    EXPECT_TRUE(graph->are_points_connected(2, 3));
    EXPECT_EQ(graph->get_point_position(3), Vector3(9, 9, 9));
    EXPECT_EQ(graph->get_point_weight_scale(3), 2);
}

TEST(AStar3D, IdsCapacityAndClosestQueries) {
    Ref<AStar3D> graph = memnew(AStar3D);
    // A fresh graph offers id 0 as its first free id and starts with a capacity of 16.
    EXPECT_EQ(graph->get_available_point_id(), 0);
    EXPECT_EQ(graph->get_point_capacity(), 16);
    // With no points the closest point is -1. With no segments the closest position is the zero
    // vector.
    EXPECT_EQ(graph->get_closest_point(Vector3()), -1);
    EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(1, 1, 1)), Vector3());

    for (int64_t id = 0; id < 12; id++) {
        graph->add_point(id, Vector3(real_t(id), 0, 0));
    }
    EXPECT_EQ(graph->get_point_capacity(), 16);
    // Twelve points still fit in 16 slots. The thirteenth point raises the capacity to 32.
    graph->add_point(12, Vector3(12, 0, 0));
    EXPECT_EQ(graph->get_point_capacity(), 32);

    graph->remove_point(5);
    // After id 5 is removed it is the smallest unused id. Once 5 is taken again, ids 0 to 12 are
    // all in use, so 13 is offered.
    EXPECT_EQ(graph->get_available_point_id(), 5);
    graph->add_point(5, Vector3(5, 0, 0));
    EXPECT_EQ(graph->get_available_point_id(), 13);

    // (4.5, 0, 0) is exactly 0.5 from both point 4 and point 5.
    EXPECT_EQ(graph->get_closest_point(Vector3(4.5f, 0, 0)), 4) << "ties go to the smaller id";
    graph->set_point_disabled(4);
    // A disabled point is skipped by default. Passing true as the second argument lets it be
    // chosen again.
    EXPECT_EQ(graph->get_closest_point(Vector3(4.2f, 0, 0)), 5);
    EXPECT_EQ(graph->get_closest_point(Vector3(4.2f, 0, 0), true), 4);

    graph->connect_points(0, 1);
    graph->connect_points(2, 3);
    // Only connected pairs form segments. (0.25, 3, 0) lies 3 from the segment 0 to 1, and farther
    // from the segment 2 to 3, which spans x from 2 to 3.
    EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(0.25f, 3, 0)), Vector3(0.25f, 0, 0));
    // A query beyond the end of a segment is clamped to that end, here point 0.
    EXPECT_EQ(graph->get_closest_position_in_segment(Vector3(-4, 0, 0)), Vector3(0, 0, 0));

    graph->clear();
    EXPECT_EQ(graph->get_point_count(), 0);
    // clear removes every point and brings the next free id back to 0.
    EXPECT_EQ(graph->get_available_point_id(), 0);

    Ref<AStar3D> reserved = memnew(AStar3D);
    // Reserving space for 1 point still gives a capacity of 4.
    reserved->reserve_space(1);
    EXPECT_EQ(reserved->get_point_capacity(), 4);
}

TEST(AStar3D, BadInputIsReported) {
    Ref<AStar3D> graph = memnew(AStar3D);
    graph->add_point(1, Vector3());
    // Only the calls made after this line are counted below, so the earlier add_point of id 1 does
    // not count.
    ErrorCapture capture;
    // The seven reports arrive in call order: negative id, negative weight, missing position, self
    // connection, missing second point, missing start, and zero capacity.
    graph->add_point(-1, Vector3());
    graph->add_point(2, Vector3(), -1);
    EXPECT_EQ(graph->get_point_position(9), Vector3());
    graph->connect_points(1, 1);
    graph->connect_points(1, 9);
    EXPECT_TRUE(graph->get_id_path(9, 1).is_empty());
    graph->reserve_space(0);
    // has_point reports nothing. Point 2 is absent because its negative weight made add_point
    // refuse it.
    EXPECT_FALSE(graph->has_point(-1));
    EXPECT_FALSE(graph->has_point(2));

    ASSERT_EQ(capture.reports.size(), 7u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_id < 0\" is true.");
    EXPECT_EQ(capture.reports[0].message, "Can't add a point with negative id: -1.");
    // The error text also names the default value the call returns.
    EXPECT_EQ(capture.reports[2].error, "Condition \"!point_entry\" is true. Returning: Vector3()");
    EXPECT_EQ(capture.reports[2].message, "Can't get point's position. Point with id: 9 doesn't exist.");
    EXPECT_EQ(capture.reports[3].message, "Can't connect point with id: 1 to itself.");
    EXPECT_EQ(capture.reports[4].error, "Condition \"!b_entry\" is true.");
    EXPECT_EQ(capture.reports[5].error, "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()");
    EXPECT_EQ(capture.reports[6].message, "New capacity must be greater than 0, new was: 0.");
}

TEST(AStar2D, ForwardsToItsGraphInTwoDimensions) {
    Ref<AStar2D> graph = memnew(AStar2D);
    graph->add_point(1, Vector2(0, 0));
    // Point 2 has no direct link to point 1, so the path must pass through point 3 at (3, 0), with
    // steps of 3 and 4.
    graph->add_point(2, Vector2(3, 4));
    graph->add_point(3, Vector2(3, 0));
    graph->connect_points(1, 3);
    graph->connect_points(3, 2);
    EXPECT_EQ(graph->get_point_position(2), Vector2(3, 4));
    // A point added without a weight scale gets a weight scale of 1.
    EXPECT_EQ(graph->get_point_weight_scale(2), 1.0f);
    const Vector<Vector2> path = graph->get_point_path(1, 2);
    ASSERT_EQ(path.size(), 3);
    EXPECT_EQ(path[1], Vector2(3, 0));
    EXPECT_EQ(ids_of(graph->get_id_path(1, 2)), std::vector<int64_t>({1, 3, 2}));
    // (2.9, 0.2) is about 0.22 from point 3 and farther from every other point.
    EXPECT_EQ(graph->get_closest_point(Vector2(2.9f, 0.2f)), 3);
    // (1, 1) projects onto the segment from 1 to 3 at (1, 0). The segment from 3 to 2 lies along x
    // = 3, which is 2 away.
    EXPECT_EQ(graph->get_closest_position_in_segment(Vector2(1, 1)), Vector2(1, 0));

    ErrorCapture capture;
    EXPECT_EQ(graph->get_point_position(9), Vector2());
    EXPECT_TRUE(graph->get_id_path(1, 9).is_empty());
    ASSERT_EQ(capture.reports.size(), 2u);
    // The expected texts name Vector3() and to_entry even though the call is on the
    // two-dimensional graph.
    EXPECT_EQ(capture.reports[0].error, "Condition \"!point_entry\" is true. Returning: Vector3()");
    EXPECT_EQ(capture.reports[1].error, "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()");
}

// A subclass can replace the costs: here every step costs the same.
class UniformCostGraph : public AStar3D {
public:
    // Each step costs 1 whatever its length. An estimate of 0 leaves only the accumulated cost to
    // order the search.
    real_t _compute_cost(int64_t, int64_t) override { return 1.0f; }
    real_t _estimate_cost(int64_t, int64_t) override { return 0.0f; }
};

TEST(AStar3D, OverriddenCostsDriveTheSearch) {
    Ref<AStar3D> graph = memnew(UniformCostGraph);
    graph->add_point(0, Vector3(0, 0, 0));
    graph->add_point(1, Vector3(100, 0, 0));
    graph->add_point(2, Vector3(1, 0, 0));
    graph->add_point(3, Vector3(2, 0, 0));
    graph->connect_points(0, 1);
    graph->connect_points(1, 3);
    graph->connect_points(0, 2);
    graph->connect_points(2, 3);
    // Entering point 2 now costs 3, so the route 0, 2, 3 costs 4, while 0, 1, 3 costs 2.
    graph->set_point_weight_scale(2, 3);
    // Geometrically 0-2-3 is far shorter; with uniform costs the lighter 0-1-3 wins.
    EXPECT_EQ(ids_of(graph->get_id_path(0, 3)), std::vector<int64_t>({0, 1, 3}));
}

} // namespace
