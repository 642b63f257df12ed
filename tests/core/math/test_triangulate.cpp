#include "core/math/triangulate.h"

#include <gtest/gtest.h>

#include <vector>

namespace math_triangulate_test {

std::vector<int> to_std(const Vector<int> &p_indices) {
    return std::vector<int>(p_indices.ptr(), p_indices.ptr() + p_indices.size());
}

TEST(Triangulate, AreaSignFollowsTheWinding) {
    EXPECT_FLOAT_EQ(Triangulate::get_area({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}), 1);
    EXPECT_FLOAT_EQ(Triangulate::get_area({Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)}), -1);
    EXPECT_EQ(Triangulate::get_area(Vector<Vector2>()), 0) << "an empty contour reads nothing";
}

TEST(Triangulate, CutsPolygonsIntoEars) {
    struct Case {
        Vector<Vector2> contour;
        std::vector<int> triangles;
    };
    const Case cases[] = {
        {{Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}, {3, 0, 1, 1, 2, 3}},
        // Clockwise input: indices still refer to the caller's order.
        {{Vector2(0, 1), Vector2(1, 1), Vector2(1, 0), Vector2(0, 0)}, {0, 3, 2, 2, 1, 0}},
        // A collinear middle point needs no relaxed pass.
        {{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2)}, {4, 0, 1, 1, 2, 3, 3, 4, 1}},
        // Three collinear points: only the relaxed pass cuts the flat triangle.
        {{Vector2(0, 0), Vector2(1, 0), Vector2(2, 0)}, {0, 2, 1}},
    };
    for (const Case &c : cases) {
        Vector<int> result;
        EXPECT_TRUE(Triangulate::triangulate(c.contour, result));
        EXPECT_EQ(to_std(result), c.triangles);
    }
}

TEST(Triangulate, FailuresKeepWhatWasCut) {
    Vector<int> result;
    result.push_back(42);
    EXPECT_FALSE(Triangulate::triangulate({Vector2(0, 0), Vector2(1, 1)}, result));
    EXPECT_EQ(to_std(result), std::vector<int>({42}));

    // The bow-tie is not simple: one ear is cut, then the pass gives up.
    EXPECT_FALSE(Triangulate::triangulate({Vector2(0, 0), Vector2(2, 2), Vector2(2, 0), Vector2(0, 2)}, result));
    EXPECT_EQ(to_std(result), std::vector<int>({42, 3, 2, 1}));
}

} // namespace math_triangulate_test
