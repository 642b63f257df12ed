/*
 * Checks how InputMap edits reach the pressed state that Input keeps. Removing one bound event, or
 * all events, of a held action releases it. Erasing the action and adding it again leaves the
 * state as it was. Events come from the fixture's key() helper and are fed in through parse_now().
 */
#include "input_fixture.h"

namespace {

using InputMapReleaseTest = InputTest;

TEST_F(InputMapReleaseTest, UnbindingAPressedActionReleasesIt) {
    map->add_action("jump");
    map->action_add_event("jump", key(Key::SPACE, true));
    map->action_add_event("jump", key(Key::W, true));
    map->add_action("fire");
    map->action_add_event("fire", key(Key::F, true));
    parse_now(key(Key::SPACE, true));
    parse_now(key(Key::F, true));
    ASSERT_TRUE(input->is_action_pressed("jump"));
    ASSERT_TRUE(input->is_action_pressed("fire"));

    // Erasing an event that is not bound changes nothing.
    map->action_erase_event("jump", key(Key::Q, true));
    EXPECT_TRUE(input->is_action_pressed("jump"));
    // Jump is released here even though SPACE, which is still bound, was never let go.
    map->action_erase_event("jump", key(Key::W, true));
    EXPECT_FALSE(input->is_action_pressed("jump"));
    EXPECT_EQ(map->action_get_events("jump")->size(), 1);

    map->action_erase_events("fire");
    EXPECT_FALSE(input->is_action_pressed("fire"));

    // Erasing the whole action leaves the pressed state to Input.
    parse_now(key(Key::SPACE, false));
    parse_now(key(Key::SPACE, true));
    ASSERT_TRUE(input->is_action_pressed("jump"));
    map->erase_action("jump");
    map->add_action("jump");
    EXPECT_TRUE(input->is_action_pressed("jump"));
}

} // namespace
