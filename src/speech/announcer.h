#pragma once

#include "host/screen_reader.h"
#include "speech/speech.h"
#include "speech/voice_model.h"

#include <string>
#include <vector>

namespace tarvika {

// What the program says for a user without a screen reader beyond what it always said: message
// boxes, the captions and controls of dialogs that were silent, the main window's caption once it
// is up.
class Announcer {
public:
    virtual ~Announcer() = default;
    // Cuts what is being said and says `texts` in order, without waiting; never raises.
    virtual void announce(const std::vector<std::string>& texts) = 0;
    // Cuts what is being said (an announcement a box or dialog closed on).
    virtual void cut() = 0;
};

// The announcer on the program's voice. While a screen reader is present it says nothing: the
// reader reads those things itself. Before the first Start it makes the stored voice the speaking
// one first. A voice that fails stays silent.
class SpeechAnnouncer final : public Announcer {
public:
    SpeechAnnouncer(Speech& speech, const ScreenReader& reader, VoiceModel& voice)
        : speech_(speech), reader_(reader), voice_(voice)
    {
    }

    void announce(const std::vector<std::string>& texts) override;
    void cut() override;

private:
    Speech& speech_;
    const ScreenReader& reader_;
    VoiceModel& voice_;
};

}  // namespace tarvika
