#pragma once

// The built-in game on an audio device with the espeak-ng engine and the device sounds, played to
// the title's key prompt: greeting and title first, then the game waits there, clicking every 70 ms
// while the device sounds are on, until it is sent "e" (save and end).

#include "host/qt_host.h"
#include "input/data_entry_dialog.h"
#include "program/runtime_machine.h"
#include "runtime/runtime.h"
#include "speech/engine_binding.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speech.h"
#include "support/device_sounds_rig.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace tarvika::bench {

class KeyPromptGame {
public:
    KeyPromptGame(AudioDevice& device, QtHost& host)
        : host_(host), engine_(host, &device), rig(device, host), runtime_(runtimeState_, rig.state, speech_, host)
    {
        speechState_.voiceallowed = true;
        binding_.setup(engine_.available() ? &engine_ : nullptr);
        if (engine_.available()) binding_.selectvoice();
    }
    ~KeyPromptGame() { rig.waves.clear(); }

    // Plays the game; `atPrompt` runs once it has sat at the key prompt a while, `done` after
    // `stay` more, and then the game ends.
    void play(std::chrono::seconds stay, const std::function<void()>& atPrompt, const std::function<void()>& done)
    {
        runtimeState_.ramimage.clear();
        QTimer::singleShot(std::chrono::seconds(12), [&, stay] {
            atPrompt();
            QTimer::singleShot(stay, [&] {
                done();
                runtimeState_.keybuffer = "e";  // at the title: save and end
            });
        });
        runtime_.resetscreen();
        runBuiltInProgram(runtime_, runtimeState_, rig.sounds, dialog_, host_, 3000);
    }

private:
    // The game never reaches INPUT here.
    class NoDialog final : public DataEntryDialog {
    public:
        std::optional<std::string> askLine(const std::string&) override { return std::nullopt; }
    };

    QtHost& host_;
    SpeechState speechState_;
    EngineBinding binding_{speechState_};
    EspeakEngine engine_;
    Speech speech_{speechState_, host_, binding_};

public:
    DeviceSoundsRig rig;

private:
    RuntimeState runtimeState_;
    Runtime runtime_;
    NoDialog dialog_;
};

}  // namespace tarvika::bench
