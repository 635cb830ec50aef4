#pragma once

#include "host/message_box_listener.h"
#include "speech/announcer.h"

namespace tarvika {

// Reads each message box aloud as it appears (to a user without a screen reader, through the
// announcer); closing the box cuts what is left of it.
class MessageBoxVoice final : public MessageBoxListener {
public:
    explicit MessageBoxVoice(Announcer& announcer) : announcer_(announcer) {}
    void boxShown(const std::string& cp1250Text) override { announcer_.announce({cp1250Text}); }
    void boxClosed() override { announcer_.cut(); }

private:
    Announcer& announcer_;
};

}  // namespace tarvika
