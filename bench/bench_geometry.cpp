#include "core/math/a_star_grid_2d.h"
#include "core/math/dynamic_bvh.h"
#include "core/math/geometry_2d.h"
#include "core/math/random_pcg.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <cstdint>

// Grid path finding across a 512 x 512 grid with 20% of the cells solid
// (start and end kept open). A* expands each cell at most once and pays a
// linear scan of the open list for each improved cell: O(n log n) heap work
// plus that scan, n = 262144 cells.
static void BM_AStarGrid2D_Path512(benchmark::State &state) {
    register_core_types();
    {
        Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
        grid->set_region(Rect2i(0, 0, 512, 512));
        grid->set_jumping_enabled(state.range(0) != 0);
        grid->update();
        RandomPCG rng(512);
        for (int32_t y = 0; y < 512; y++) {
            for (int32_t x = 0; x < 512; x++) {
                if (rng.randf() < 0.2f) {
                    grid->set_point_solid(Vector2i(x, y));
                }
            }
        }
        grid->set_point_solid(Vector2i(0, 0), false);
        grid->set_point_solid(Vector2i(511, 511), false);
        int64_t length = 0;
        for (auto _ : state) {
            const Vector<Vector2> path = grid->get_point_path(Vector2i(0, 0), Vector2i(511, 511), true);
            length = path.size();
            benchmark::DoNotOptimize(path.ptr());
        }
        state.counters["path_points"] = double(length);
    }
    unregister_core_types();
}
BENCHMARK(BM_AStarGrid2D_Path512)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Insertion of n random boxes, then one box query per box. Insertion
// descends one root-to-leaf path (O(log n) on a balanced tree); a query
// visits the overlapping subtrees.
static void BM_DynamicBVH_InsertQuery(benchmark::State &state) {
    const int64_t n = state.range(0);
    LocalVector<AABB> boxes;
    RandomPCG rng(7);
    for (int64_t i = 0; i < n; i++) {
        const Vector3 position(rng.random(0.0f, 1000.0f), rng.random(0.0f, 1000.0f), rng.random(0.0f, 1000.0f));
        boxes.push_back(AABB(position, Vector3(2, 2, 2)));
    }
    int64_t hits = 0;
    for (auto _ : state) {
        DynamicBVH tree;
        for (int64_t i = 0; i < n; i++) {
            tree.insert(boxes[i], reinterpret_cast<void *>(i + 1));
        }
        hits = 0;
        auto count = [&hits](void *) {
            hits++;
            return false;
        };
        for (int64_t i = 0; i < n; i++) {
            tree.aabb_query(boxes[i], count);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DynamicBVH_InsertQuery)->Arg(100000)->Unit(benchmark::kMillisecond);

// Monotone-chain hull of n random points: O(n log n) for the sort, O(n)
// for the chain.
static void BM_Geometry2D_ConvexHull(benchmark::State &state) {
    const int64_t n = state.range(0);
    Vector<Vector2> points;
    RandomPCG rng(11);
    for (int64_t i = 0; i < n; i++) {
        points.push_back(Vector2(rng.random(-1000.0f, 1000.0f), rng.random(-1000.0f, 1000.0f)));
    }
    for (auto _ : state) {
        const Vector<Vector2> hull = Geometry2D::convex_hull(points);
        benchmark::DoNotOptimize(hull.ptr());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Geometry2D_ConvexHull)->Arg(100000)->Unit(benchmark::kMillisecond);
