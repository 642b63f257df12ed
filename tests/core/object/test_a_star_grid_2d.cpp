/*
 * Exercises the grid path finder, whose cells are addressed by Vector2i inside a region. make_grid
 * sets the region and then calls update. Several tests show that queries are refused while the
 * grid is dirty, until update runs again. The tests cover cell positions for each shape, the loss
 * of cell state on a rebuild, diagonal modes and jumping, solid cells, weights, heuristics and
 * region data. They also check error reports, the deprecated size property, and access through
 * property names and ClassDB constants.
 */
#include "core/error/error_capture.h"
#include "core/math/a_star_grid_2d.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Converts each Variant in the returned Array to a Vector2i so paths can be compared as
// std::vector values.
std::vector<Vector2i> ids_of(const Array &p_ids) {
    std::vector<Vector2i> ids;
    for (int i = 0; i < p_ids.size(); i++) {
        ids.push_back(Vector2i(p_ids[i]));
    }
    return ids;
}

Ref<AStarGrid2D> make_grid(const Rect2i &p_region) {
    Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
    grid->set_region(p_region);
    // update must follow set_region. Until it runs, the grid is dirty and cell queries are
    // refused.
    grid->update();
    return grid;
}

TEST(AStarGrid2D, CellPositionsFollowTheShape) {
    // The region starts at (-5, -5) with size 10, so valid cells run from -5 to 4 on each axis,
    // and (5, 5) is outside.
    Ref<AStarGrid2D> grid = make_grid(Rect2i(-5, -5, 10, 10));
    EXPECT_TRUE(grid->is_in_boundsv(Vector2i(-5, -5)));
    EXPECT_FALSE(grid->is_in_boundsv(Vector2i(5, 5)));
    // Cell (0, 0) sits at position (0, 0), even though the region starts at -5.
    EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), Vector2(0, 0));
    for (AStarGrid2D::CellShape shape :
         {AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT, AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN}) {
        grid->set_cell_shape(shape);
        EXPECT_TRUE(grid->is_dirty());
        grid->update();
        // Both isometric shapes place cell (0, 0) at (0.5, 0.5) with the default cell size.
        EXPECT_EQ(grid->get_point_position(Vector2i(0, 0)), Vector2(0.5f, 0.5f));
    }

    grid->set_cell_size(Vector2(64, 32));
    grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_ISOMETRIC_RIGHT);
    grid->update();
    // With 64 x 32 cells, ISOMETRIC_RIGHT moves (1, 0) only along x and moves (0, 1) along both
    // axes. ISOMETRIC_DOWN does the reverse.
    EXPECT_EQ(grid->get_point_position(Vector2i(1, 0)), Vector2(64, 0));
    EXPECT_EQ(grid->get_point_position(Vector2i(0, 1)), Vector2(64, 32));
    grid->set_cell_shape(AStarGrid2D::CELL_SHAPE_ISOMETRIC_DOWN);
    grid->update();
    EXPECT_EQ(grid->get_point_position(Vector2i(1, 0)), Vector2(64, 32));
    EXPECT_EQ(grid->get_point_position(Vector2i(0, 1)), Vector2(0, 32));
}

TEST(AStarGrid2D, RebuildForgetsSolidsOnlyWhenDirty) {
    Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 4, 4));
    grid->set_point_solid(Vector2i(1, 1));
    grid->set_point_weight_scale(Vector2i(2, 2), 3);
    // update on a grid that is not dirty keeps the solid cell and the weight.
    grid->update();
    EXPECT_TRUE(grid->is_point_solid(Vector2i(1, 1))) << "a clean grid keeps its state";
    // An offset change this small counts as equal, so the grid stays clean.
    grid->set_offset(Vector2(0.000001f, 0));
    EXPECT_FALSE(grid->is_dirty()) << "approximately equal offsets change nothing";
    grid->set_offset(Vector2(1, 0));
    // A real change to the offset makes the grid dirty. The rebuild that follows makes every cell
    // walkable again with a weight of 1.
    grid->update();
    EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
    EXPECT_EQ(grid->get_point_weight_scale(Vector2i(2, 2)), 1.0f);
}

TEST(AStarGrid2D, DiagonalModesAndJumping) {
    Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 3));
    // The default diagonal mode allows diagonal steps, so the path runs straight across the
    // diagonal in three cells.
    EXPECT_EQ(ids_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2))),
              std::vector<Vector2i>({Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2)}));
    grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
    // With diagonals disabled the path takes 4 steps through 5 cells, and each step changes x or y
    // by exactly 1.
    const std::vector<Vector2i> orthogonal = ids_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2)));
    ASSERT_EQ(orthogonal.size(), 5u);
    for (size_t i = 1; i < orthogonal.size(); i++) {
        const Vector2i step = orthogonal[i] - orthogonal[i - 1];
        EXPECT_EQ(std::abs(step.x) + std::abs(step.y), 1);
    }

    grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ALWAYS);
    // With jumping enabled the path keeps only its turning points, so the straight diagonal
    // shrinks to its two ends.
    grid->set_jumping_enabled(true);
    EXPECT_EQ(ids_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 2))),
              std::vector<Vector2i>({Vector2i(0, 0), Vector2i(2, 2)}));
    grid->set_jumping_enabled(false);

    // Cutting a corner between (1, 0) and (0, 1).
    Ref<AStarGrid2D> corner = make_grid(Rect2i(0, 0, 2, 2));
    // With (1, 0) solid, the diagonal step from (0, 0) to (1, 1) passes between one solid cell and
    // one walkable cell.
    corner->set_point_solid(Vector2i(1, 0));
    struct Case {
        AStarGrid2D::DiagonalMode mode;
        size_t length;
    };
    // ALWAYS and AT_LEAST_ONE_WALKABLE allow that diagonal, giving 2 cells. ONLY_IF_NO_OBSTACLES
    // forces the route through (0, 1), giving 3 cells.
    const Case cases[] = {
        {AStarGrid2D::DIAGONAL_MODE_ALWAYS, 2},
        {AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, 2},
        {AStarGrid2D::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, 3},
    };
    for (const Case &c : cases) {
        corner->set_diagonal_mode(c.mode);
        EXPECT_EQ(ids_of(corner->get_id_path(Vector2i(0, 0), Vector2i(1, 1))).size(), c.length) << int(c.mode);
    }
    // With both side cells solid, AT_LEAST_ONE_WALKABLE forbids the diagonal, and no other route
    // exists. ALWAYS still takes it.
    corner->set_point_solid(Vector2i(0, 1));
    corner->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
    EXPECT_TRUE(corner->get_id_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
    corner->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_ALWAYS);
    EXPECT_EQ(ids_of(corner->get_id_path(Vector2i(0, 0), Vector2i(1, 1))).size(), 2u) << "between two solid cells";
}

TEST(AStarGrid2D, JumpingMatchesPlainSearchCostsAroundWalls) {
    // A wall with one gap: both searches must go through it.
    for (bool jumping : {false, true}) {
        Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 8, 8));
        // This solidifies column x = 4 for rows 0 to 6, so (4, 7) is the only gap in the 8 x 8
        // grid.
        grid->fill_solid_region(Rect2i(4, 0, 1, 7));
        grid->set_jumping_enabled(jumping);
        // With the default square cells of size 1, positions equal cell coordinates, so the ends
        // are (0, 0) and (7, 0).
        const Vector<Vector2> path = grid->get_point_path(Vector2i(0, 0), Vector2i(7, 0));
        ASSERT_FALSE(path.is_empty()) << jumping;
        EXPECT_EQ(path[0], Vector2(0, 0));
        EXPECT_EQ(path[path.size() - 1], Vector2(7, 0));
        bool through_gap = false;
        for (int i = 0; i < path.size(); i++) {
            // The test expects the gap cell (4, 7) in the returned points both with and without
            // jumping.
            through_gap = through_gap || path[i] == Vector2(4, 7);
            EXPECT_FALSE(path[i].x == 4 && path[i].y < 7) << "never inside the wall";
        }
        EXPECT_TRUE(through_gap) << jumping;
    }
}

TEST(AStarGrid2D, TrivialSolidAndPartialPaths) {
    Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 5, 5));
    EXPECT_EQ(ids_of(grid->get_id_path(Vector2i(2, 2), Vector2i(2, 2))), std::vector<Vector2i>({Vector2i(2, 2)}));
    grid->set_point_solid(Vector2i(2, 2));
    // A solid start gives an empty path even when a partial path is allowed.
    EXPECT_TRUE(grid->get_id_path(Vector2i(2, 2), Vector2i(2, 2), true).is_empty());

    // Wall off the right column.
    grid->fill_solid_region(Rect2i(3, 0, 1, 5));
    // Column 3 is solid for every row, so no cell with x = 4 can be reached from the left side.
    EXPECT_TRUE(grid->get_id_path(Vector2i(0, 2), Vector2i(4, 2)).is_empty());
    const std::vector<Vector2i> partial = ids_of(grid->get_id_path(Vector2i(0, 2), Vector2i(4, 2), true));
    ASSERT_FALSE(partial.empty());
    // Cells in column 2 are the reachable cells nearest to (4, 2), since column 3 is solid.
    EXPECT_EQ(partial.back().x, 2) << "ends beside the wall";
}

TEST(AStarGrid2D, WeightsHeuristicsAndRegionData) {
    // For a difference of (3, 1), octile gives 3 + (sqrt 2 - 1) * 1 ≈ 3.414, Chebyshev gives
    // max(3, 1) = 3, Manhattan gives 3 + 1 = 4, and Euclidean gives sqrt 10.
    EXPECT_NEAR(AStarGrid2D::heuristic_cost(AStarGrid2D::HEURISTIC_OCTILE, Vector2i(0, 0), Vector2i(3, 1)), 3.41421357f,
                1e-6);
    EXPECT_EQ(AStarGrid2D::heuristic_cost(AStarGrid2D::HEURISTIC_CHEBYSHEV, Vector2i(0, 0), Vector2i(3, 1)), 3);
    EXPECT_EQ(AStarGrid2D::heuristic_cost(AStarGrid2D::HEURISTIC_MANHATTAN, Vector2i(0, 0), Vector2i(3, 1)), 4);
    EXPECT_FLOAT_EQ(AStarGrid2D::heuristic_cost(AStarGrid2D::HEURISTIC_EUCLIDEAN, Vector2i(0, 0), Vector2i(3, 1)),
                    std::sqrt(10.0f));

    Ref<AStarGrid2D> grid = make_grid(Rect2i(0, 0, 3, 3));
    grid->set_diagonal_mode(AStarGrid2D::DIAGONAL_MODE_NEVER);
    // Cells (1, 0) and (1, 1) get a weight of 10. Going straight through (1, 0) costs 10 + 1 = 11.
    // The detour through row 2 costs 6 over 7 cells.
    grid->fill_weight_scale_region(Rect2i(1, 0, 1, 2), 10);
    const std::vector<Vector2i> detour = ids_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0)));
    EXPECT_EQ(detour.size(), 7u) << "around the heavy cells through the bottom row";
    grid->set_jumping_enabled(true);
    // The jump runs straight along row 0, so the path holds just its two end cells.
    EXPECT_EQ(ids_of(grid->get_id_path(Vector2i(0, 0), Vector2i(2, 0))).size(), 2u) << "jumps ignore weights";

    // x = 3 is one column past the last column of the 3 x 3 region, so no cell inside the region
    // changes.
    grid->fill_solid_region(Rect2i(3, 0, 5, 5)); // touches the edge only
    EXPECT_FALSE(grid->is_point_solid(Vector2i(2, 0)));
    // The requested rectangle is clipped to the grid, leaving cells (1, 1), (2, 1), (1, 2) and (2,
    // 2). They are listed row by row, so (2, 1) comes second.
    const Array data = grid->get_point_data_in_region(Rect2i(1, 1, 5, 5));
    ASSERT_EQ(data.size(), 4);
    const Dictionary first = data[0];
    EXPECT_EQ(Vector2i(first["id"]), Vector2i(1, 1));
    EXPECT_EQ(Vector2(first["position"]), Vector2(1, 1));
    EXPECT_EQ(bool(first["solid"]), false);
    // Cell (1, 1) still carries the weight of 10 set by the earlier fill.
    EXPECT_EQ(double(first["weight_scale"]), 10.0);
    EXPECT_EQ(Vector2i(Dictionary(data[1])["id"]), Vector2i(2, 1));
}

TEST(AStarGrid2D, RefusalsAreReported) {
    // A grid that has never been updated is not dirty, but its region is empty, so (0, 0) is out
    // of bounds.
    Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
    ErrorCapture capture;
    EXPECT_FALSE(grid->is_dirty());
    EXPECT_TRUE(grid->get_id_path(Vector2i(0, 0), Vector2i(0, 0)).is_empty());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error,
              "Condition \"!is_in_boundsv(p_from_id)\" is true. Returning: TypedArray<Vector2i>()");
    // The message includes the region's position P and size S.
    EXPECT_EQ(capture.reports[0].message, "Can't get id path. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");

    capture.reports.clear();
    // set_region marks the grid dirty, so each of the six calls that follow is refused with the
    // same message.
    grid->set_region(Rect2i(0, 0, 4, 4));
    grid->set_point_solid(Vector2i(1, 1));
    EXPECT_FALSE(grid->is_point_solid(Vector2i(1, 1)));
    // While the grid is dirty, the refused getters return false, 0 and the zero vector.
    EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 0);
    EXPECT_EQ(grid->get_point_position(Vector2i(1, 1)), Vector2());
    EXPECT_TRUE(grid->get_point_path(Vector2i(0, 0), Vector2i(1, 1)).is_empty());
    grid->set_point_weight_scale(Vector2i(1, 1), -1);
    ASSERT_EQ(capture.reports.size(), 6u);
    for (const ErrorCapture::Report &report : capture.reports) {
        EXPECT_EQ(report.message, "Grid is not initialized. Call the update method.");
    }
    // The second report comes from is_point_solid, and its text names the false value it returns.
    EXPECT_EQ(capture.reports[1].error, "Condition \"dirty\" is true. Returning: false");

    capture.reports.clear();
    grid->update();
    // After update, a negative weight is refused with a report, while 0 is accepted and read back.
    grid->set_point_weight_scale(Vector2i(1, 1), -1);
    grid->set_point_weight_scale(Vector2i(1, 1), 0);
    EXPECT_EQ(grid->get_point_weight_scale(Vector2i(1, 1)), 0);
    // Enum values out of range are refused, and each report names the refused argument.
    grid->set_cell_shape(AStarGrid2D::CellShape(3));
    grid->set_diagonal_mode(AStarGrid2D::DiagonalMode(-1));
    // A negative height is refused. The following region with zero width is stored.
    grid->set_region(Rect2i(0, 0, 2, -1));
    grid->set_region(Rect2i(0, 0, 0, 2));
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].message, "Can't set point's weight scale less than 0.0: -1.000000.");
    EXPECT_NE(capture.reports[1].error.find("p_cell_shape"), std::string::npos);
    EXPECT_NE(capture.reports[2].error.find("(int)p_diagonal_mode"), std::string::npos);
    EXPECT_EQ(capture.reports[3].error, "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true.");
    EXPECT_EQ(grid->get_region(), Rect2i(0, 0, 0, 2)) << "a zero width is accepted";
}

TEST(AStarGrid2D, SizeWarnsOnce) {
    Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
    ErrorCapture capture;
    // set_size warns that it is deprecated on its first call only, and it still stores the new
    // size.
    grid->set_size(Vector2i(3, 3));
    grid->set_size(Vector2i(4, 4));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(capture.reports[0].message, "The \"size\" property is deprecated, use \"region\" instead.");
    EXPECT_EQ(grid->get_size(), Vector2i(4, 4));
}

TEST(AStarGrid2DProperties, ScriptsReachTheGridThroughProperties) {
    Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
    bool valid = false;
    // Setting by property name goes through the bound setter, and valid becomes true when the set
    // succeeds.
    grid->set("region", Rect2i(1, 2, 3, 4), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(grid->get_region(), Rect2i(1, 2, 3, 4));
    // The enum value is passed as an int64_t Variant, and it is read back as the enum.
    grid->set("diagonal_mode", int64_t(AStarGrid2D::DIAGONAL_MODE_NEVER), &valid);
    EXPECT_EQ(grid->get_diagonal_mode(), AStarGrid2D::DIAGONAL_MODE_NEVER);
    grid->set_cell_size(Vector2(2, 3));
    EXPECT_TRUE(grid->get("cell_size") == Variant(Vector2(2, 3)));
    EXPECT_TRUE(grid->get("jumping_enabled") == Variant(false));

    bool found = false;
    // ClassDB gives the constant's value, 2, and the name of the enum that HEURISTIC_MAX belongs
    // to.
    EXPECT_EQ(ClassDB::get_integer_constant("AStarGrid2D", "CELL_SHAPE_ISOMETRIC_DOWN", &found), 2);
    EXPECT_TRUE(found);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("AStarGrid2D", "HEURISTIC_MAX"), StringName("Heuristic"));
}

} // namespace
