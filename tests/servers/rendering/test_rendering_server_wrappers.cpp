/*
 * Tests the script-facing wrappers that convert between Variant containers and the native vectors
 * taken or returned by RenderingServer methods. WrappedServer calls the double first so each
 * operation is logged, keeps the arguments it receives, and returns whatever a test has placed in
 * slices, culled, globals or parameters. Tests call through the bound methods and then inspect
 * either the kept arguments or the returned arrays.
 */
#include "../../core/error/error_capture.h"
#include "rendering_server_fixture.h"

namespace {

// Answers the wrapped operations with fixed data and keeps what they were given.
class WrappedServer : public RenderingServerDouble {
public:
    Vector<Ref<Image>> images_seen;
    Vector<Ref<Image>> slices;
    // Shared by both culling overrides, so the AABB and convex paths return the same IDs.
    Vector<ObjectID> culled;
    Vector<Plane> planes_seen;
    Vector<Transform3D> poses_seen;
    Vector<StringName> globals;
    List<PropertyInfo> parameters;

    RID texture_2d_layered_create(const Vector<Ref<Image>> &p_layers, TextureLayeredType p_type) override {
        RenderingServerDouble::texture_2d_layered_create(p_layers, p_type);
        images_seen = p_layers;
        return RID::from_uint64(1);
    }
    Vector<Ref<Image>> texture_3d_get(RID p_texture) const override {
        RenderingServerDouble::texture_3d_get(p_texture);
        return slices;
    }
    Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const override {
        RenderingServerDouble::instances_cull_aabb(p_aabb, p_scenario);
        return culled;
    }
    Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_planes, RID p_scenario) const override {
        RenderingServerDouble::instances_cull_convex(p_planes, p_scenario);
        // The override is const but must still keep its argument, so it casts away const on this
        // test double.
        const_cast<WrappedServer *>(this)->planes_seen = p_planes;
        return culled;
    }
    void particles_set_trail_bind_poses(RID p_particles, const Vector<Transform3D> &p_poses) override {
        RenderingServerDouble::particles_set_trail_bind_poses(p_particles, p_poses);
        poses_seen = p_poses;
    }
    Vector<StringName> global_shader_parameter_get_list() const override {
        RenderingServerDouble::global_shader_parameter_get_list();
        return globals;
    }
    void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_list) const override {
        RenderingServerDouble::get_shader_parameter_list(p_shader, p_list);
        // Appended after the double's own call, to the list the wrapper passed in.
        for (const PropertyInfo &info : parameters) {
            p_list->push_back(info);
        }
    }
};

class RenderingServerWrappersTest : public RenderingServerFixture<WrappedServer> {
protected:
    static Ref<Image> image(int p_width) {
        Ref<Image> result;
        Vector<uint8_t> pixels;
        pixels.resize(p_width);
        // Each L8 pixel is one byte, so p_width bytes fill a p_width x 1 image. The width alone
        // tells the test images apart.
        result.instantiate(p_width, 1, false, Image::FORMAT_L8, pixels);
        return result;
    }
};

} // namespace

TEST_F(RenderingServerWrappersTest, ImagesInTypedArraysBecomeReferencesAndNullsStayNull) {
    Array layers;
    layers.push_back(image(1));
    layers.push_back(Variant());
    layers.push_back(image(3));
    // The null in the middle must reach the server as a null reference at index 1, not be dropped,
    // so the size stays 3.
    call("texture_2d_layered_create", {layers, int(RenderingServer::TEXTURE_LAYERED_2D_ARRAY)});
    ASSERT_EQ(server->images_seen.size(), 3);
    EXPECT_EQ(server->images_seen[0]->get_width(), 1);
    EXPECT_TRUE(server->images_seen[1].is_null());
    EXPECT_EQ(server->images_seen[2]->get_width(), 3);
}

TEST_F(RenderingServerWrappersTest, SlicesComeBackAsAnArrayTypedToImage) {
    server->slices.push_back(image(1));
    // A null Ref comes back as a null entry inside an array that is still typed to Image.
    server->slices.push_back(Ref<Image>());
    server->slices.push_back(image(3));
    const Array slices = call("texture_3d_get", {RID::from_uint64(4)});
    EXPECT_EQ(slices.get_typed_builtin(), Variant::OBJECT);
    EXPECT_EQ(slices.get_typed_class_name(), "Image");
    ASSERT_EQ(slices.size(), 3);
    EXPECT_EQ(Object::cast_to<Image>(slices[2].get_validated_object())->get_width(), 3);
    EXPECT_EQ(slices[1].get_validated_object(), nullptr);
}

TEST_F(RenderingServerWrappersTest, ListsComeBackAsTypedArrays) {
    const Array empty = call("get_shader_parameter_list", {RID()});
    EXPECT_TRUE(empty.is_empty());
    // Even with no parameters, the array is typed to Dictionary.
    EXPECT_EQ(empty.get_typed_builtin(), Variant::DICTIONARY);

    server->parameters.push_back(PropertyInfo(Variant::FLOAT, "roughness", PROPERTY_HINT_RANGE, "0,1"));
    const Array parameters = call("get_shader_parameter_list", {RID()});
    ASSERT_EQ(parameters.size(), 1);
    // Each PropertyInfo is converted to a Dictionary with name and hint_string keys.
    const Dictionary first = parameters[0];
    EXPECT_EQ(first["name"], Variant("roughness"));
    EXPECT_EQ(first["hint_string"], Variant("0,1"));

    server->globals.push_back("wind");
    server->globals.push_back("time_of_day");
    const Array globals = call("global_shader_parameter_get_list", {});
    EXPECT_EQ(globals.get_typed_builtin(), Variant::STRING_NAME);
    ASSERT_EQ(globals.size(), 2);
    EXPECT_EQ(globals[1], Variant(StringName("time_of_day")));
}

TEST_F(RenderingServerWrappersTest, CullingResultsBecomeInt64Arrays) {
    server->culled.push_back(ObjectID(uint64_t(42)));
    // 1<<40 checks that IDs above 32 bits survive the conversion to int64.
    server->culled.push_back(ObjectID(uint64_t(1) << 40));
    const PackedInt64Array ids = call("instances_cull_aabb", {AABB(Vector3(), Vector3(1, 1, 1))});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], 42);
    EXPECT_EQ(ids[1], int64_t(1) << 40);
    // The single logged call shows the wrapper forwarded exactly once.
    EXPECT_EQ(logged_calls(), std::vector<std::string>{"instances_cull_aabb"});
}

TEST_F(RenderingServerWrappersTest, ConvexCullingRefusesAnElementThatIsNoPlane) {
    const Plane ground(Vector3(0, 1, 0), 0);
    Array planes;
    planes.push_back(ground);
    planes.push_back(ground);
    // The integer at index 2 rejects the whole volume. The result is empty, one error is reported,
    // and the server is never called.
    planes.push_back(5);
    {
        ErrorCapture errors;
        const PackedInt64Array ids = call("instances_cull_convex", {planes});
        EXPECT_TRUE(ids.is_empty());
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error,
                  "Condition \"v.get_type() != Variant::PLANE\" is true. Returning: PackedInt64Array()");
    }
    EXPECT_EQ(count_of("instances_cull_convex"), 0u);

    // An empty volume is passed on as no planes.
    server->planes_seen.push_back(ground);
    call("instances_cull_convex", {Array()});
    EXPECT_EQ(count_of("instances_cull_convex"), 1u);
    EXPECT_TRUE(server->planes_seen.is_empty());
}

TEST_F(RenderingServerWrappersTest, TrailBindPosesArePassedInOrder) {
    Array poses;
    poses.push_back(Transform3D(Basis(), Vector3(1, 0, 0)));
    poses.push_back(Transform3D(Basis(), Vector3(2, 0, 0)));
    call("particles_set_trail_bind_poses", {RID::from_uint64(2), poses});
    ASSERT_EQ(server->poses_seen.size(), 2);
    // Checking the second pose's origin shows the order of the array is kept.
    EXPECT_EQ(server->poses_seen[1].origin, Vector3(2, 0, 0));
}
