#include "core/math/convex_hull.h"
#include "core/math/random_pcg.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// n points uniform in the unit ball, or on the unit sphere.
Vector<Vector3> bench_hull_points(int64_t p_count, bool p_on_sphere) {
    Vector<Vector3> points;
    points.resize(p_count);
    Vector3 *w = points.ptrw();
    RandomPCG rng(0x5eed);
    for (int64_t i = 0; i < p_count;) {
        const Vector3 p(rng.randf() * 2 - 1, rng.randf() * 2 - 1, rng.randf() * 2 - 1);
        const real_t l = p.length();
        if (l > 1 || l < 1e-3f) {
            continue;
        }
        w[i++] = p_on_sphere ? p / l : p;
    }
    return points;
}

void bench_convex_hull(benchmark::State &state, bool p_on_sphere) {
    const int64_t n = state.range(0);
    const Vector<Vector3> points = bench_hull_points(n, p_on_sphere);
    ConvexHullComputer ch;
    for (auto _ : state) {
        ch.compute(points.ptr(), int32_t(n), -1, -1);
        benchmark::DoNotOptimize(ch.out_faces.ptr());
    }
    state.counters["hull_vertices"] = double(ch.out_vertices.size());
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

} // namespace

// Divide and conquer over the points sorted on the grid: O(n log n) for the
// sort, and each merge wraps only the band between two partial hulls, so the
// merges cost O(n log n) in all. Inside a ball few points reach the hull
// (about n^(1/3)); on a sphere nearly every point does, which is the worst
// case for the merges. Measured at 10^4, 10^5 and 10^6 points.
static void BM_ConvexHull_Ball(benchmark::State &state) {
    bench_convex_hull(state, false);
}
BENCHMARK(BM_ConvexHull_Ball)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

static void BM_ConvexHull_Sphere(benchmark::State &state) {
    bench_convex_hull(state, true);
}
BENCHMARK(BM_ConvexHull_Sphere)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The mesh conversion on top of the hull, for the sphere (every point on it).
static void BM_ConvexHull_SphereMesh(benchmark::State &state) {
    const Vector<Vector3> points = bench_hull_points(state.range(0), true);
    for (auto _ : state) {
        Geometry3D::MeshData mesh;
        ConvexHullComputer::convex_hull(points, mesh);
        benchmark::DoNotOptimize(mesh.faces.ptr());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvexHull_SphereMesh)->Arg(100000)->Unit(benchmark::kMillisecond);
