/*
 * Checks that the three path finders consult the hooks _compute_cost, _estimate_cost and
 * _filter_neighbor. A hook can be answered by a script instance attached with attach_answers or by
 * a FakeExtensionClass that adopts the object. A shared fixture builds a graph with one short and
 * one long route, and a typed suite runs the script tests on both point graph types. The extension
 * tests count by-name lookups to show that each hook is resolved once per object, absent ones
 * included, and they check the hashes used to pick the hooks. A final test checks that the older
 * two-argument path bindings, kept for callers bound by hash, never return partial paths.
 */
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "forwarding_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Scripts and native extension classes replacing the costs and the neighbour
// filter of the path finders.

namespace {

// Copies the id path into a std::vector for whole-path comparison.
std::vector<int64_t> path_ids(const Vector<int64_t> &p_ids) {
    return std::vector<int64_t>(p_ids.ptr(), p_ids.ptr() + p_ids.size());
}

// Converts the grid's Array of cells to Vector2i values.
std::vector<Vector2i> path_cells(const Array &p_ids) {
    std::vector<Vector2i> ids;
    for (int i = 0; i < p_ids.size(); i++) {
        ids.push_back(Vector2i(p_ids[i]));
    }
    return ids;
}

// Two routes from 0 to 3: through 2 (short) or through 1 (long, far above).
void add_two_routes(AStar3D *p_graph) {
    // Measured by Euclidean length, the route through 2 costs sqrt 2 + sqrt 2 ≈ 2.83, while the
    // route through 1 costs 2 * sqrt 101 ≈ 20.1.
    p_graph->add_point(0, Vector3(0, 0, 0));
    p_graph->add_point(1, Vector3(1, 10, 0));
    p_graph->add_point(2, Vector3(1, -1, 0));
    p_graph->add_point(3, Vector3(2, 0, 0));
}

// The same layout in 2D lets the typed tests share their expected routes.
void add_two_routes(AStar2D *p_graph) {
    p_graph->add_point(0, Vector2(0, 0));
    p_graph->add_point(1, Vector2(1, 10));
    p_graph->add_point(2, Vector2(1, -1));
    p_graph->add_point(3, Vector2(2, 0));
}

template <typename Graph>
Ref<Graph> make_two_routes() {
    Ref<Graph> graph = memnew(Graph);
    // Overload resolution picks the 3D or 2D point layout to match Graph.
    add_two_routes(graph.ptr());
    graph->connect_points(0, 1);
    graph->connect_points(1, 3);
    graph->connect_points(0, 2);
    graph->connect_points(2, 3);
    return graph;
}

// Answers a cost of 1 for every step except those into point 2, which cost 50.
Variant avoid_two(const Variant **p_args, int p_argcount) {
    // p_args[1] is the destination id. The route 0, 2, 3 then costs 50 + 1 = 51, while 0, 1, 3
    // costs 1 + 1 = 2.
    return int64_t(*p_args[1]) == 2 ? 50.0 : 1.0;
}

template <typename Graph>
class AStarScriptOverrides : public ::testing::Test {};

using GraphTypes = ::testing::Types<AStar3D, AStar2D>;
// Each TYPED_TEST in this suite runs once for AStar3D and once for AStar2D.
TYPED_TEST_SUITE(AStarScriptOverrides, GraphTypes);

TYPED_TEST(AStarScriptOverrides, ScriptCostsAndFilterSteerTheSearch) {
    const std::vector<int64_t> short_route = {0, 2, 3};
    const std::vector<int64_t> long_route = {0, 1, 3};
    {
        Ref<TypeParam> graph = make_two_routes<TypeParam>();
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), short_route) << "no script: Euclidean costs";
        // A script without the cost methods changes nothing.
        AnsweringScriptInstance *script = attach_answers(graph.ptr());
        // The script answers only an unrelated method name, so the default costs still apply.
        script->answers["heal"] = answer_with(1);
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), short_route);
    }
    {
        Ref<TypeParam> graph = make_two_routes<TypeParam>();
        std::vector<std::pair<int64_t, int64_t>> asked;
        AnsweringScriptInstance *script = attach_answers(graph.ptr());
        // Records every (from, to) pair asked for, checks that two integer arguments arrive, and
        // then applies the cost rule that avoids point 2.
        script->answers["_compute_cost"] = [&](const Variant **p_args, int p_argcount) {
            EXPECT_EQ(p_argcount, 2);
            EXPECT_EQ(p_args[0]->get_type(), Variant::INT);
            asked.emplace_back(int64_t(*p_args[0]), int64_t(*p_args[1]));
            return avoid_two(p_args, p_argcount);
        };
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), long_route);
        EXPECT_EQ(asked.front(), std::make_pair(int64_t(0), int64_t(1))) << "the script receives ids";
    }
    {
        // An estimate that makes point 2 look hopeless: the end is reached through 1 first.
        Ref<TypeParam> graph = make_two_routes<TypeParam>();
        AnsweringScriptInstance *script = attach_answers(graph.ptr());
        script->answers["_estimate_cost"] = [](const Variant **p_args, int) {
            // The estimate for point 2 is an integer Variant, while every other point gets a float
            // 0.0.
            return int64_t(*p_args[0]) == 2 ? Variant(1000) : Variant(0.0);
        };
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), long_route);
    }
    {
        Ref<TypeParam> graph = make_two_routes<TypeParam>();
        AnsweringScriptInstance *script = attach_answers(graph.ptr());
        std::vector<std::string> calls;
        // calls records every method name invoked on the script, so the test can count calls to
        // the filter.
        script->calls = &calls;
        script->answers["_filter_neighbor"] = [](const Variant **p_args, int) {
            // Returning true for neighbour 2 excludes it from the search, which leaves only the
            // route through 1.
            return Variant(int64_t(*p_args[1]) == 2);
        };
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), short_route) << "the filter waits for its switch";
        // While the filter is switched off, it is never called.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "_filter_neighbor"), 0);
        graph->set_neighbor_filter_enabled(true);
        EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), long_route);
        // With the only route vetoed, there is no path.
        graph->disconnect_points(1, 3);
        // With the link 1 to 3 gone, only the route through 2 remains, and the filter excludes it.
        EXPECT_TRUE(graph->get_id_path(0, 3).is_empty());
    }
}

// On the native side, the arguments arrive as pointers to int64_t ids, and the cost is written as
// a double into r_ret.
void native_compute_avoiding_two(void *, const void *const *p_args, void *r_ret) {
    const int64_t to = *static_cast<const int64_t *>(p_args[1]);
    *static_cast<double *>(r_ret) = to == 2 ? 50.0 : 1.0;
}

void native_estimate_zero(void *, const void *const *, void *r_ret) {
    *static_cast<double *>(r_ret) = 0.0;
}

// The boolean result is written as one byte. A value of 1 for neighbour 2 excludes that neighbour.
void native_filter_two(void *, const void *const *p_args, void *r_ret) {
    *static_cast<uint8_t *>(r_ret) = *static_cast<const int64_t *>(p_args[1]) == 2 ? 1 : 0;
}

TEST(AStarExtensionOverrides, ExtensionCostsAreLookedUpOncePerObject) {
    FakeExtensionClass extension("RouteCostAStar3D", "AStar3D");
    extension.functions["_compute_cost"] = &native_compute_avoiding_two;
    extension.functions["_estimate_cost"] = &native_estimate_zero;
    Ref<AStar3D> graph = make_two_routes<AStar3D>();
    // Before the extension adopts the graph, the default Euclidean costs pick the short route.
    EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{0, 2, 3}));
    extension.adopt(graph.ptr());
    EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{0, 1, 3}));
    // One lookup is made for each cost hook during the first search after adoption.
    EXPECT_EQ(extension.by_name_lookups.load(), 2);
    // An absent filter is remembered as absent, and the costs stay cached.
    graph->set_neighbor_filter_enabled(true);
    graph->get_id_path(0, 3);
    graph->get_id_path(0, 3);
    // Enabling the filter adds a single lookup for the absent _filter_neighbor. The two searches
    // that follow add none.
    EXPECT_EQ(extension.by_name_lookups.load(), 3);

    // A script on the object answers before the extension.
    AnsweringScriptInstance *script = attach_answers(graph.ptr());
    script->answers["_compute_cost"] = [](const Variant **p_args, int) {
        return int64_t(*p_args[1]) == 1 ? 50.0 : 1.0;
    };
    // The script makes entering point 1 cost 50, so the short route wins even though the extension
    // still penalises point 2.
    EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{0, 2, 3}));
}

TEST(AStarExtensionOverrides, ExtensionFilterOnTheTwoDimensionalGraph) {
    FakeExtensionClass extension("FilteredAStar2D", "AStar2D", true);
    extension.functions["_filter_neighbor"] = &native_filter_two;
    Ref<AStar2D> graph = make_two_routes<AStar2D>();
    extension.adopt(graph.ptr());
    graph->set_neighbor_filter_enabled(true);
    // The native filter excludes point 2, so the path takes the long route.
    EXPECT_EQ(path_ids(graph->get_id_path(0, 3)), (std::vector<int64_t>{0, 1, 3}));

    // Each method is selected by the hash of its description: two ints in, const and virtual.
    std::vector<uint32_t> expected;
    // Builds the expected hash for each hook: const and virtual, two INT arguments, a BOOL result
    // for the filter and a FLOAT result for both costs.
    for (const char *name : {"_filter_neighbor", "_estimate_cost", "_compute_cost"}) {
        MethodInfo info;
        info.name = name;
        info.flags = METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL;
        info.return_value = PropertyInfo(name == std::string("_filter_neighbor") ? Variant::BOOL : Variant::FLOAT, "");
        info.arguments = Vector<PropertyInfo>{PropertyInfo(Variant::INT, ""), PropertyInfo(Variant::INT, "")};
        expected.push_back(info.get_compatibility_hash());
    }
    std::vector<uint32_t> seen = extension.hashes_seen;
    // Sorting both lists makes the comparison independent of the order in which the hooks were
    // looked up.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
}

Ref<AStarGrid2D> make_open_grid() {
    Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
    grid->set_region(Rect2i(0, 0, 3, 3));
    // With diagonals disabled, the only cheap way around (1, 0) is the five-cell route through row
    // 1.
    grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
    grid->update();
    return grid;
}

TEST(AStarGrid2DOverrides, ScriptCostsSteerTheGridSearch) {
    Ref<AStarGrid2D> grid = make_open_grid();
    const std::vector<Vector2i> straight = {Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0)};
    EXPECT_EQ(path_cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))), straight);

    AnsweringScriptInstance *script = attach_answers(grid.ptr());
    // Grid hooks receive Vector2i cells, not integer ids. Entering (1, 0) costs 100, so the detour
    // through row 1, which costs 4, wins.
    script->answers["_compute_cost"] = [](const Variant **p_args, int) {
        EXPECT_EQ(p_args[1]->get_type(), Variant::VECTOR2I);
        return Vector2i(*p_args[1]) == Vector2i(1, 0) ? 100.0 : 1.0;
    };
    EXPECT_EQ(path_cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))),
              (std::vector<Vector2i>{Vector2i(0, 0), Vector2i(0, 1), Vector2i(1, 1), Vector2i(2, 1), Vector2i(2, 0)}));

    // Equal-cost routes to the far corner: the estimate decides which side is tried.
    struct Case {
        Vector2i penalised_a, penalised_b, expected_second;
    };
    // Both routes to (2, 2) cost 4 over 5 cells. Penalising the estimates of the top-row cells
    // sends the path down first. Penalising the left-column cells sends it right first.
    for (const Case &c :
         {Case{Vector2i(1, 0), Vector2i(2, 0), Vector2i(0, 1)}, Case{Vector2i(0, 1), Vector2i(0, 2), Vector2i(1, 0)}}) {
        Ref<AStarGrid2D> steered = make_open_grid();
        AnsweringScriptInstance *estimates = attach_answers(steered.ptr());
        estimates->answers["_estimate_cost"] = [c](const Variant **p_args, int) {
            const Vector2i from = *p_args[0];
            return from == c.penalised_a || from == c.penalised_b ? 100.0 : 0.0;
        };
        const std::vector<Vector2i> path = path_cells(steered->get_id_path(Vector2i(0, 0), Vector2i(2, 2)));
        ASSERT_EQ(path.size(), 5u);
        EXPECT_EQ(path[1], c.expected_second);
    }
}

void native_grid_cost(void *, const void *const *p_args, void *r_ret) {
    // The native grid hook reads its destination argument as a Vector2i.
    const Vector2i &to = *static_cast<const Vector2i *>(p_args[1]);
    *static_cast<double *>(r_ret) = to == Vector2i(1, 0) ? 100.0 : 1.0;
}

TEST(AStarGrid2DOverrides, ExtensionCostIsLookedUpOnce) {
    FakeExtensionClass extension("CostlyGrid", "AStarGrid2D");
    extension.functions["_compute_cost"] = &native_grid_cost;
    Ref<AStarGrid2D> grid = make_open_grid();
    extension.adopt(grid.ptr());
    // Entering (1, 0) costs 100, so the path takes the five-cell detour.
    EXPECT_EQ(path_cells(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))).size(), 5u);
    // The repeated search adds no lookups to the count checked below.
    grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0));
    EXPECT_EQ(extension.by_name_lookups.load(), 2) << "both looked up once, the absent estimate included";
}

// Gives the element count for any of the four path result types, and -1 for any other type, so one
// check fits every case in the table.
int length_of(const Variant &p_path) {
    switch (p_path.get_type()) {
        case Variant::PACKED_INT64_ARRAY:
            return Vector<int64_t>(p_path).size();
        case Variant::PACKED_VECTOR2_ARRAY:
            return Vector<Vector2>(p_path).size();
        case Variant::PACKED_VECTOR3_ARRAY:
            return Vector<Vector3>(p_path).size();
        case Variant::ARRAY:
            return Array(p_path).size();
        default:
            return -1;
    }
}

// The two-argument path queries that older callers bound by hash.
TEST(AStarCompatibility, TwoArgumentPathQueriesNeverReturnPartialPaths) {
    struct Case {
        const char *class_name;
        const char *method;
        Variant::Type id_type;
        Variant::Type result_type;
    };
    // Each row names a class, a method, the type of its id arguments and the result type of the
    // older binding.
    const Case cases[] = {
        {"AStar3D", "get_id_path", Variant::INT, Variant::PACKED_INT64_ARRAY},
        {"AStar3D", "get_point_path", Variant::INT, Variant::PACKED_VECTOR3_ARRAY},
        {"AStar2D", "get_id_path", Variant::INT, Variant::PACKED_INT64_ARRAY},
        {"AStar2D", "get_point_path", Variant::INT, Variant::PACKED_VECTOR2_ARRAY},
        {"AStarGrid2D", "get_id_path", Variant::VECTOR2I, Variant::ARRAY},
        {"AStarGrid2D", "get_point_path", Variant::VECTOR2I, Variant::PACKED_VECTOR2_ARRAY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.class_name) + "." + c.method);
        // This is the current binding, which takes a third argument that allows partial paths.
        MethodBind *current = ClassDB::get_method(c.class_name, c.method);
        ASSERT_NE(current, nullptr);
        MethodInfo older;
        older.return_value = PropertyInfo(c.result_type, "");
        older.arguments = Vector<PropertyInfo>{PropertyInfo(c.id_type, ""), PropertyInfo(c.id_type, "")};
        bool exists = false;
        // Looks up the binding by the hash of the older two-argument signature. It must exist and
        // must differ from the current binding.
        MethodBind *compat =
            ClassDB::get_method_with_compatibility(c.class_name, c.method, older.get_compatibility_hash(), &exists);
        ASSERT_NE(compat, nullptr);
        EXPECT_NE(compat, current);
        EXPECT_EQ(compat->get_argument_count(), 2);

        // An unreachable end: the current form gives a partial path when asked, the older form never does.
        Ref<RefCounted> object = Object::cast_to<RefCounted>(ClassDB::instantiate(c.class_name));
        ASSERT_TRUE(object.is_valid());
        Variant from, to;
        if (c.id_type == Variant::INT) {
            // Points 1 and 2 are linked while point 3 stays isolated, so 3 cannot be reached and a
            // partial path would end at 2.
            object->call("add_point", 1,
                         c.class_name == std::string("AStar3D") ? Variant(Vector3()) : Variant(Vector2()));
            object->call("add_point", 2,
                         c.class_name == std::string("AStar3D") ? Variant(Vector3(1, 0, 0)) : Variant(Vector2(1, 0)));
            object->call("add_point", 3,
                         c.class_name == std::string("AStar3D") ? Variant(Vector3(5, 0, 0)) : Variant(Vector2(5, 0)));
            object->call("connect_points", 1, 2);
            from = 1;
            to = 3;
        } else {
            // The grid is one row of three cells with its end cell solid, so the end cannot be
            // reached.
            object->call("set_region", Rect2i(0, 0, 3, 1));
            object->call("update");
            object->call("set_point_solid", Vector2i(2, 0));
            from = Vector2i(0, 0);
            to = Vector2i(2, 0);
        }
        const Variant partial = true;
        // Both calls share this argument array. The older call is given a count of 2, so the
        // partial flag never reaches it.
        const Variant *args[] = {&from, &to, &partial};
        Callable::CallError error;
        EXPECT_GT(length_of(current->call(object.ptr(), args, 3, error)), 0);
        const Variant old = compat->call(object.ptr(), args, 2, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        // The older binding keeps its result type, and it returns an empty path where the current
        // one returns a partial path.
        EXPECT_EQ(old.get_type(), c.result_type);
        EXPECT_EQ(length_of(old), 0);
    }
}

} // namespace
