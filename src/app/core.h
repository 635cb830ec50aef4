#pragma once

#include "app/main_frame.h"
#include "app/settings/settings.h"
#include "input/input_state.h"
#include "runtime/runtime.h"
#include "sound/sound_state.h"
#include "sound/wave_list.h"
#include "speech/engine_binding.h"
#include "speech/speech.h"

#include <string>

namespace tarvika {

// The process-wide state of every subsystem and the services over it, on one host.
struct Core {
    Core(Host& host, std::string settingsPath) : host(host), settings(std::move(settingsPath)) {}

    FrameServices services()
    {
        return {host, app, runtimeState, runtime, speechState, engine, sound, input, settings, waves};
    }

    Host& host;
    AppState app;
    Settings settings;
    InputState input;
    RuntimeState runtimeState;
    SoundState sound;
    SpeechState speechState;
    EngineBinding engine{speechState};
    Speech speech{speechState, host, engine};
    Runtime runtime{runtimeState, sound, speech, host};
    WaveList waves;
};

}  // namespace tarvika
