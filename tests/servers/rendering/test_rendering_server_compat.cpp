/*
 * Tests that calls made through older RenderingServer method signatures reach the current virtual
 * methods with the newer arguments filled in. CompatServer records what each overridden method
 * receives in seen. lookup resolves a bind by method name plus the hash of an old signature built
 * with create_method_bind, and call_bind invokes that bind on the fixture's server with Variant
 * arguments. Each test compares seen with the arguments it expects, then deletes the signature
 * binds it created.
 */
#include "../../core/error/error_capture.h"
#include "rendering_server_fixture.h"

namespace {

// Keeps the arguments that the older signatures pass on.
class CompatServer : public RenderingServerDouble {
public:
    // Each override replaces seen rather than appending to it, so it holds only the last forwarded
    // call. Enums are stored as int so they compare equal to the int Variants in the expectations.
    std::vector<Variant> seen;

    void multimesh_allocate_data(RID, int p_instances, MultimeshTransformFormat p_format, bool p_colors, bool p_custom,
                                 bool p_indirect) override {
        // The old signature used in the tests passes only the instance count and the format, so
        // the three booleans here show exactly what the compatibility path supplied.
        seen = {p_instances, int(p_format), p_colors, p_custom, p_indirect};
    }
    void environment_set_fog(RID, bool p_enable, const Color &, float, float, float p_density, float, float, float,
                             float, EnvironmentFogMode p_mode) override {
        // Only enable, density and mode are kept, the arguments the fog row checks.
        seen = {p_enable, p_density, int(p_mode)};
    }
    void canvas_item_add_multiline(RID, const Vector<Vector2> &p_points, const Vector<Color> &, float p_width,
                                   bool p_antialiased) override {
        // The point count is stored instead of the points, so two points passed in are expected
        // back as 2.
        seen = {p_points.size(), p_width, p_antialiased};
    }
    void canvas_item_add_rect(RID, const Rect2 &p_rect, const Color &, bool p_antialiased) override {
        // p_antialiased is the argument the older rect signature lacks, so its recorded value is
        // the one the compatibility path chose.
        seen = {p_rect, p_antialiased};
    }
    void canvas_item_add_circle(RID, const Vector2 &, float p_radius, const Color &, bool p_antialiased) override {
        seen = {p_radius, p_antialiased};
    }
};

class RenderingServerCompatTest : public RenderingServerFixture<CompatServer> {
protected:
    // What an extension built against the older signature gets for the hash of that signature.
    MethodBind *lookup(const char *p_name, MethodBind *p_signature) {
        bool exists = false;
        bool is_old = false;
        // The match is by name and hash together. exists is checked so a missing name fails with
        // that name in the message, and is_old is never read.
        MethodBind *bind = ClassDB::get_method_with_compatibility("RenderingServer", p_name, p_signature->get_hash(),
                                                                  &exists, &is_old);
        // This expectation does not stop the test, so bind can still be null here and callers
        // assert on it before using it.
        EXPECT_TRUE(exists) << p_name;
        return bind;
    }

    Variant call_bind(MethodBind *p_bind, const std::vector<Variant> &p_args) {
        // MethodBind::call takes an array of Variant pointers. These point into p_args, so p_args
        // must outlive the call.
        std::vector<const Variant *> pointers;
        for (const Variant &arg : p_args) {
            pointers.push_back(&arg);
        }
        Callable::CallError error;
        const Variant result = p_bind->call(server, pointers.data(), int(pointers.size()), error);
        // This is non-fatal, so the returned Variant is still handed back even when the call
        // reported an error.
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        return result;
    }
};

} // namespace

// The old rect signature takes three arguments (RID, rect, color). Its hash must resolve to a
// separate bind that forwards false for the missing antialiased flag.
TEST_F(RenderingServerCompatTest, OldSignaturesAreFoundOnlyByTheirHash) {
    MethodBind *old_rect = create_method_bind(&RenderingServer::_canvas_item_add_rect_bind_compat_84523);
    MethodBind *current_rect = method("canvas_item_add_rect");
    // Asserted because equal hashes would make the lookup return the current method, and every
    // later check would then prove nothing.
    ASSERT_NE(old_rect->get_hash(), current_rect->get_hash());

    MethodBind *found = lookup("canvas_item_add_rect", old_rect);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, current_rect);
    EXPECT_EQ(found->get_argument_count(), 3);
    call_bind(found, {RID(), Rect2(1, 2, 3, 4), Color()});
    EXPECT_EQ(server->seen, (std::vector<Variant>{Rect2(1, 2, 3, 4), false}));

    // The current hash and a lookup by name alone give the current method.
    EXPECT_EQ(lookup("canvas_item_add_rect", current_rect), current_rect);
    memdelete(old_rect);
}

TEST_F(RenderingServerCompatTest, OldSignaturesFillInTheNewArguments) {
    struct Row {
        const char *name;
        MethodBind *signature;
        std::vector<Variant> args;
        std::vector<Variant> expected;
        // These are the default values of the old signature's trailing parameters. The list is
        // left empty for signatures that have none.
        Vector<Variant> defaults = {};
    };
    std::vector<Row> rows;
    // The old call supplies only the count 10 and the format. The expected 1 is the recorded int
    // of MULTIMESH_TRANSFORM_3D, and the last three falses are the filled-in flags.
    rows.push_back({"multimesh_allocate_data",
                    create_method_bind(&RenderingServer::_multimesh_allocate_data_bind_compat_99455),
                    {RID(), 10, int(RenderingServer::MULTIMESH_TRANSFORM_3D)},
                    {10, 1, false, false, false},
                    {false, false}});
    // Density goes in as the double 0.5 and is recorded as the float 0.5f, which is exact. The
    // trailing 0 is the mode the compatibility path supplies.
    rows.push_back({"environment_set_fog",
                    create_method_bind(&RenderingServer::_environment_set_fog_bind_compat_84792),
                    {RID(), true, Color(), 1.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.0},
                    {true, 0.5f, 0}});
    // The -1.0 default of the old signature comes through as the width -1.0f, and antialiased is
    // filled in as false.
    rows.push_back({"canvas_item_add_multiline",
                    create_method_bind(&RenderingServer::_canvas_item_add_multiline_bind_compat_84523),
                    {RID(), PackedVector2Array({Vector2(), Vector2(1, 1)}), PackedColorArray()},
                    {2, -1.0f, false},
                    {-1.0}});
    // The radius 2.0 comes through as 2.0f, with antialiased filled in as false.
    rows.push_back({"canvas_item_add_circle",
                    create_method_bind(&RenderingServer::_canvas_item_add_circle_bind_compat_84523),
                    {RID(), Vector2(), 2.0, Color()},
                    {2.0f, false}});
    for (Row &row : rows) {
        // The hash an extension holds covers the default values of the old signature.
        row.signature->set_default_arguments(row.defaults);
        MethodBind *found = lookup(row.name, row.signature);
        ASSERT_NE(found, nullptr) << row.name;
        // The compatibility bind must be a distinct object, not the current method reached by
        // name.
        EXPECT_NE(found, method(row.name)) << row.name;
        // Cleared so a row whose call records nothing cannot pass on data left by the row before
        // it.
        server->seen.clear();
        call_bind(found, row.args);
        EXPECT_EQ(server->seen, row.expected) << row.name;
        memdelete(row.signature);
    }
}

// Both methods are gone from the name-based lookup. The old hash still finds a bind that only
// warns, and it reaches none of the double's logged methods.
TEST_F(RenderingServerCompatTest, RetiredInstanceInterpolationWarnsOnce) {
    EXPECT_EQ(method("instance_set_interpolated"), nullptr);
    EXPECT_EQ(method("instance_reset_physics_interpolation"), nullptr);

    MethodBind *signature = create_method_bind(&RenderingServer::_instance_set_interpolated_bind_compat_104269);
    MethodBind *found = lookup("instance_set_interpolated", signature);
    ASSERT_NE(found, nullptr);
    ErrorCapture errors;
    call_bind(found, {RID(), true});
    call_bind(found, {RID(), false});
    // Two calls with one report shows the deprecation warning is given only once, not on every
    // call.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].error, "instance_set_interpolated() is deprecated.");
    EXPECT_EQ(errors.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_TRUE(server->get_call_log().is_empty());
    memdelete(signature);
}
