#include "settings_fixture.h"

namespace {

int notifications_until_full(CallQueue &p_queue) {
    ErrorCapture capture; // the refused push reports the overflow text
    int accepted = 0;
    while (p_queue.push_notification(ObjectID(), 1) == OK) {
        accepted++;
    }
    return accepted;
}

} // namespace

// The call queue's page limit follows the size setting, read when the queue
// is made (megabytes as 4096-byte pages).
TEST_F(SettingsTest, MessageQueueSizeComesFromTheSetting) {
    {
        ErrorCapture capture; // the fixture's queue is already the main one
        MessageQueue defaulted;
        EXPECT_EQ(int(settings->get_setting("memory/limits/message_queue/max_size_mb")), 32);
    }
    settings->set_setting("memory/limits/message_queue/max_size_mb", 1);
    ErrorCapture capture;
    MessageQueue sized;
    CallQueue reference(nullptr, 256);
    const int accepted = notifications_until_full(sized);
    EXPECT_GT(accepted, 0);
    EXPECT_EQ(accepted, notifications_until_full(reference));
}
