/*
 * Tests RenderingServer members that do their own work rather than simply forwarding: the
 * singleton and the render-loop flag, the splash rectangle for each stretch mode, the mapping of
 * global parameter types to shader types, set_boot_image turning its scale flag into a stretch
 * mode, instance_create2 composing three calls, and queries that answer empty. ForwardingServer
 * calls through to RenderingServerDouble first, so the call log still records each operation. It
 * then keeps the arguments in its fields for the tests to read.
 */
#include "rendering_server_fixture.h"

namespace {

// Keeps the arguments of the operations the members below forward to.
class ForwardingServer : public RenderingServerDouble {
public:
    Ref<Image> boot_image;
    Color boot_color;
    SplashStretchMode boot_mode = SPLASH_STRETCH_MODE_IGNORE;
    bool boot_filter = false;
    // Returned by instance_create, so a test can check that instance_create2 hands this same RID
    // to its later steps.
    RID next_instance;
    RID base_seen;
    RID scenario_seen;
    RID instance_seen_by_base;
    // The instance is kept separately for each step so the test can prove both steps received the
    // created one.
    RID instance_seen_by_scenario;

    void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, SplashStretchMode p_mode,
                                     bool p_use_filter) override {
        RenderingServerDouble::set_boot_image_with_stretch(p_image, p_color, p_mode, p_use_filter);
        boot_image = p_image;
        boot_color = p_color;
        boot_mode = p_mode;
        boot_filter = p_use_filter;
    }
    RID instance_create() override {
        // The double's result is discarded, so every creation returns whatever the test put in
        // next_instance.
        RenderingServerDouble::instance_create();
        return next_instance;
    }
    void instance_set_base(RID p_instance, RID p_base) override {
        RenderingServerDouble::instance_set_base(p_instance, p_base);
        instance_seen_by_base = p_instance;
        base_seen = p_base;
    }
    void instance_set_scenario(RID p_instance, RID p_scenario) override {
        RenderingServerDouble::instance_set_scenario(p_instance, p_scenario);
        instance_seen_by_scenario = p_instance;
        scenario_seen = p_scenario;
    }
};

using RenderingServerMembersTest = RenderingServerFixture<ForwardingServer>;

} // namespace

TEST_F(RenderingServerMembersTest, SingletonLivesWithTheServer) {
    EXPECT_EQ(RenderingServer::get_singleton(), server);
    EXPECT_TRUE(server->is_render_loop_enabled());
    server->set_render_loop_enabled(false);
    // Reading through the bound method shows that the script-facing getter sees the same flag the
    // C++ setter changed.
    EXPECT_FALSE(call("is_render_loop_enabled", {}).operator bool());
    bool valid = false;
    // The property is set by name, and valid shows that a property called render_loop_enabled is
    // registered.
    server->set("render_loop_enabled", true, &valid);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(server->is_render_loop_enabled());

    // Deleting the server clears the singleton. A new one is created afterwards so the fixture
    // still holds a server when the test ends.
    memdelete(server);
    server = nullptr;
    EXPECT_EQ(RenderingServer::get_singleton(), nullptr);
    server = memnew(ForwardingServer);
}

TEST_F(RenderingServerMembersTest, SplashRectangleForEveryMode) {
    struct Row {
        Vector2 image;
        Vector2 window;
        int mode;
        Rect2 expected;
    };
    // KEEP in a 400x400 window scales 100x50 by 4 to 400x200, centred at y=(400-200)/2=100. In a
    // 400x300 window it scales by 6 to 600x300 at x=-100. DISABLED centres 101x51 at 149.5 and
    // 124.5, which become 149 and 124. KEEP_WIDTH gives 400x200 at y=50. COVER of 100x100 in
    // 400x200 fits the width, giving 400x400 at y=-100. IGNORE fills the window, and modes 6 and
    // -1 give an empty rect.
    const Row rows[] = {
        // A square window is not wider than tall: the image fits to its width.
        {{100, 50}, {400, 400}, RenderingServer::SPLASH_STRETCH_MODE_KEEP, {0, 100, 400, 200}},
        // A wide window fits to height even when the image then overflows it.
        {{100, 50}, {400, 300}, RenderingServer::SPLASH_STRETCH_MODE_KEEP, {-100, 0, 600, 300}},
        {{101, 51}, {400, 300}, RenderingServer::SPLASH_STRETCH_MODE_DISABLED, {149, 124, 101, 51}},
        {{100, 50}, {400, 300}, RenderingServer::SPLASH_STRETCH_MODE_KEEP_WIDTH, {0, 50, 400, 200}},
        {{100, 50}, {400, 300}, RenderingServer::SPLASH_STRETCH_MODE_KEEP_HEIGHT, {-100, 0, 600, 300}},
        // Equal aspects cover by fitting to height.
        {{200, 100}, {400, 200}, RenderingServer::SPLASH_STRETCH_MODE_COVER, {0, 0, 400, 200}},
        {{100, 100}, {400, 200}, RenderingServer::SPLASH_STRETCH_MODE_COVER, {0, -100, 400, 400}},
        {{100, 100}, {200, 400}, RenderingServer::SPLASH_STRETCH_MODE_COVER, {-100, 0, 400, 400}},
        {{100, 50}, {400, 300}, RenderingServer::SPLASH_STRETCH_MODE_IGNORE, {0, 0, 400, 300}},
        {{100, 50}, {400, 300}, 6, {}},
        {{100, 50}, {400, 300}, -1, {}},
    };
    // The mode is built from a plain int so that out-of-range values can be tested too.
    for (const Row &row : rows) {
        EXPECT_EQ(RenderingServer::get_splash_stretched_screen_rect(row.image, row.window,
                                                                    RenderingServer::SplashStretchMode(row.mode)),
                  row.expected)
            << "mode " << row.mode;
    }
    // Only the disabled mode rounds.
    const Rect2 fractional = RenderingServer::get_splash_stretched_screen_rect(
        {100, 30}, {101, 101}, RenderingServer::SPLASH_STRETCH_MODE_KEEP_WIDTH);
    // Scaling 100x30 by 101/100 gives a height of 30.3 and y=(101-30.3)/2=35.35, both left
    // unrounded.
    EXPECT_FLOAT_EQ(fractional.position.y, 35.35f);
    EXPECT_FLOAT_EQ(fractional.size.y, 30.3f);
}

TEST_F(RenderingServerMembersTest, GlobalParameterTypesMapToShaderTypes) {
    struct Row {
        int type;
        ShaderLanguage::DataType expected;
    };
    const Row rows[] = {
        {RenderingServer::GLOBAL_VAR_TYPE_BOOL, ShaderLanguage::TYPE_BOOL},
        {RenderingServer::GLOBAL_VAR_TYPE_RECT2I, ShaderLanguage::TYPE_IVEC4},
        {RenderingServer::GLOBAL_VAR_TYPE_UINT, ShaderLanguage::TYPE_UINT},
        {RenderingServer::GLOBAL_VAR_TYPE_COLOR, ShaderLanguage::TYPE_VEC4},
        {RenderingServer::GLOBAL_VAR_TYPE_RECT2, ShaderLanguage::TYPE_VEC4},
        {RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM_2D, ShaderLanguage::TYPE_MAT3},
        {RenderingServer::GLOBAL_VAR_TYPE_TRANSFORM, ShaderLanguage::TYPE_MAT4},
        {RenderingServer::GLOBAL_VAR_TYPE_SAMPLER2DARRAY, ShaderLanguage::TYPE_SAMPLER2DARRAY},
        {RenderingServer::GLOBAL_VAR_TYPE_SAMPLERCUBE, ShaderLanguage::TYPE_SAMPLERCUBE},
        {RenderingServer::GLOBAL_VAR_TYPE_SAMPLEREXT, ShaderLanguage::TYPE_SAMPLEREXT},
        {RenderingServer::GLOBAL_VAR_TYPE_MAX, ShaderLanguage::TYPE_MAX},
        {40, ShaderLanguage::TYPE_MAX},
        {-1, ShaderLanguage::TYPE_MAX},
    };
    // The rows show that RECT2I widens to IVEC4 and that COLOR and RECT2 both become VEC4. MAX and
    // values outside the enum give TYPE_MAX.
    for (const Row &row : rows) {
        EXPECT_EQ(RenderingServer::global_shader_uniform_type_get_shader_datatype(
                      RenderingServer::GlobalShaderParameterType(row.type)),
                  row.expected)
            << "type " << row.type;
    }
    // These pin the integer values of those two enumerators, so a change to them fails here.
    EXPECT_EQ(int(ShaderLanguage::TYPE_SAMPLEREXT), 31);
    EXPECT_EQ(int(ShaderLanguage::TYPE_MAX), 33);
}

TEST_F(RenderingServerMembersTest, BootImageForwardsItsScaleAsAStretchMode) {
    Ref<Image> image;
    image.instantiate();
    // The arguments are image, color, scale=true and filter=false. A scale of true has to arrive
    // as SPLASH_STRETCH_MODE_KEEP.
    server->set_boot_image(image, Color(1, 0, 0), true, false);
    EXPECT_EQ(server->boot_image, image);
    EXPECT_EQ(server->boot_color, Color(1, 0, 0));
    EXPECT_EQ(server->boot_mode, RenderingServer::SPLASH_STRETCH_MODE_KEEP);
    EXPECT_FALSE(server->boot_filter);

    // From a script the filter defaults to true.
    call("set_boot_image", {image, Color(0, 0, 1), false});
    EXPECT_EQ(server->boot_mode, RenderingServer::SPLASH_STRETCH_MODE_DISABLED);
    EXPECT_TRUE(server->boot_filter);
}

TEST_F(RenderingServerMembersTest, InstanceCreate2CreatesThenSetsBaseThenScenario) {
    const RID instance = RID::from_uint64(7);
    server->next_instance = instance;
    const RID base = RID::from_uint64(3);
    const RID scenario = RID::from_uint64(5);
    EXPECT_EQ(server->instance_create2(base, scenario), instance);
    // The call log proves the order: create first, then set the base, then set the scenario.
    EXPECT_EQ(logged_calls(),
              (std::vector<std::string>{"instance_create", "instance_set_base", "instance_set_scenario"}));
    EXPECT_EQ(server->instance_seen_by_base, instance);
    EXPECT_EQ(server->base_seen, base);
    EXPECT_EQ(server->instance_seen_by_scenario, instance);
    EXPECT_EQ(server->scenario_seen, scenario);

    // Null handles still go through all three steps.
    server->clear_calls();
    // Through the bound method with null handles, the created RID is still the one returned.
    const RID created = call("instance_create2", {RID(), RID()});
    EXPECT_EQ(created, instance);
    EXPECT_EQ(logged_calls().size(), 3u);
}

TEST_F(RenderingServerMembersTest, QueriesWithoutARendererAnswerEmpty) {
    EXPECT_EQ(server->debug_canvas_item_get_rect(RID::from_uint64(9)), Rect2());
    // With no renderer behind it, the double answers with a null device for both the shared and
    // the local query.
    EXPECT_EQ(server->get_rendering_device(), nullptr);
    EXPECT_EQ(server->create_local_rendering_device(), nullptr);
    // The bound method still returns a Variant of type OBJECT, one that holds a null object rather
    // than being nil.
    EXPECT_EQ(call("get_rendering_device", {}).get_type(), Variant::OBJECT);
    EXPECT_EQ(call("get_rendering_device", {}).operator Object *(), nullptr);

    // The driver name and the rendering method are set on the OS double, and the server reports
    // them back unchanged.
    os->set_current_rendering_driver_name("vulkan");
    os->set_current_rendering_method("forward_plus");
    EXPECT_EQ(call("get_current_rendering_driver_name", {}), Variant("vulkan"));
    EXPECT_EQ(server->get_current_rendering_method(), "forward_plus");
}
