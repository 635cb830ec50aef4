#pragma once

#include "input/char_speaker.h"
#include "input/echo/key_names.h"
#include "sound/device_sounds.h"
#include "speech/speech.h"
#include "speech/speech_state.h"

#include <string>

namespace tarvika {

// Speaks the name of a typed character from the key names of the interface language; a capital
// letter gets a short high tone first. Silent while no speech engine is ready.
class KeyEcho final : public CharSpeaker {
public:
    KeyEcho(const SpeechState& speechState, Speech& speech, DeviceSounds& sounds, const KeyNameTable& keynames);

    void speakchar(const std::string& cp1250) override;
    void keyArrived() override { superseded_ = true; }
    void nextKey() override { superseded_ = false; }

private:
    const SpeechState& speechState_;
    Speech& speech_;
    DeviceSounds& sounds_;
    const KeyNameTable& keynames_;
    bool superseded_ = false;
};

}  // namespace tarvika
