// Packing an array list of 10^6 vertices (positions, normals, tangents, UVs, indices) into a
// surface and unpacking it back, compressed and not, beside a plain copy of the same bytes.
#include "core/register_core_types.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server_double.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int SURFACE_BENCH_VERTICES = 1000000;

struct SurfaceBenchServer {
    RenderingServerDouble *server = nullptr;
    SurfaceBenchServer() {
        register_core_types();
        register_server_types();
        server = memnew(RenderingServerDouble);
        server->set_call_log_enabled(false);
    }
    ~SurfaceBenchServer() {
        memdelete(server);
        unregister_core_types();
    }
};

RenderingServer *surface_bench_server() {
    static SurfaceBenchServer holder;
    return holder.server;
}

Array surface_bench_arrays() {
    PackedVector3Array positions;
    PackedVector3Array normals;
    PackedFloat32Array tangents;
    PackedVector2Array uvs;
    PackedInt32Array indices;
    positions.resize(SURFACE_BENCH_VERTICES);
    normals.resize(SURFACE_BENCH_VERTICES);
    tangents.resize(SURFACE_BENCH_VERTICES * 4);
    uvs.resize(SURFACE_BENCH_VERTICES);
    indices.resize(SURFACE_BENCH_VERTICES);
    Vector3 *pw = positions.ptrw();
    Vector3 *nw = normals.ptrw();
    float *tw = tangents.ptrw();
    Vector2 *uw = uvs.ptrw();
    int32_t *iw = indices.ptrw();
    for (int i = 0; i < SURFACE_BENCH_VERTICES; i++) {
        const float a = i * 0.001f;
        pw[i] = Vector3(std::sin(a) * 10, std::cos(a * 0.7f) * 5, a * 0.01f);
        nw[i] = Vector3(std::sin(a), std::cos(a), 0.3f).normalized();
        const Vector3 t = nw[i].cross(Vector3(0, 0, 1)).normalized();
        tw[i * 4 + 0] = t.x;
        tw[i * 4 + 1] = t.y;
        tw[i * 4 + 2] = t.z;
        tw[i * 4 + 3] = (i & 1) ? -1.0f : 1.0f;
        uw[i] = Vector2((i % 1000) / 1000.0f, (i / 1000) / 1000.0f);
        iw[i] = SURFACE_BENCH_VERTICES - 1 - i;
    }
    Array arrays;
    arrays.resize(RenderingServer::ARRAY_MAX);
    arrays[RenderingServer::ARRAY_VERTEX] = positions;
    arrays[RenderingServer::ARRAY_NORMAL] = normals;
    arrays[RenderingServer::ARRAY_TANGENT] = tangents;
    arrays[RenderingServer::ARRAY_TEX_UV] = uvs;
    arrays[RenderingServer::ARRAY_INDEX] = indices;
    return arrays;
}

const Array &surface_bench_source() {
    static const Array arrays = surface_bench_arrays();
    return arrays;
}

// The bytes of the array list: what packing reads.
int64_t surface_bench_input_bytes() {
    return int64_t(SURFACE_BENCH_VERTICES) * (12 + 12 + 16 + 8 + 4);
}

uint64_t surface_bench_flags(bool p_compressed) {
    return p_compressed ? uint64_t(RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) : 0;
}

void BM_SurfacePack(benchmark::State &p_state) {
    RenderingServer *rs = surface_bench_server();
    const Array &arrays = surface_bench_source();
    const uint64_t flags = surface_bench_flags(p_state.range(0) != 0);
    for (auto _ : p_state) {
        RenderingServer::SurfaceData sd;
        const Error err = rs->mesh_create_surface_data_from_arrays(&sd, RenderingServer::PRIMITIVE_TRIANGLES, arrays,
                                                                   Array(), Dictionary(), flags);
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(sd.vertex_data.ptr());
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * surface_bench_input_bytes());
    p_state.SetLabel(p_state.range(0) ? "compressed" : "uncompressed");
}
BENCHMARK(BM_SurfacePack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SurfaceUnpack(benchmark::State &p_state) {
    RenderingServer *rs = surface_bench_server();
    RenderingServer::SurfaceData sd;
    rs->mesh_create_surface_data_from_arrays(&sd, RenderingServer::PRIMITIVE_TRIANGLES, surface_bench_source(), Array(),
                                             Dictionary(), surface_bench_flags(p_state.range(0) != 0));
    for (auto _ : p_state) {
        const Array arrays = rs->mesh_create_arrays_from_surface_data(sd);
        benchmark::DoNotOptimize(arrays.size());
    }
    // Measured against the arrays it produces, the same bytes packing reads.
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * surface_bench_input_bytes());
    p_state.SetLabel(p_state.range(0) ? "compressed" : "uncompressed");
}
BENCHMARK(BM_SurfaceUnpack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: copying as many bytes as the array list holds.
void BM_SurfaceMemcpy(benchmark::State &p_state) {
    const size_t size = size_t(surface_bench_input_bytes());
    std::vector<uint8_t> from(size, 1);
    std::vector<uint8_t> to(size);
    for (auto _ : p_state) {
        memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(size));
}
BENCHMARK(BM_SurfaceMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
