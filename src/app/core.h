#pragma once

#include "app/app_state.h"
#include "common/file_places.h"
#include "host/screen_reader.h"
#include "settings/settings.h"
#include "input/data_entry/data_entry_model.h"
#include "input/echo/key_echo.h"
#include "input/input_state.h"
#include "review/review_model.h"
#include "runtime/data_file.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "sound/sound_state.h"
#include "sound/sounds_model.h"
#include "sound/wave_list.h"
#include "speech/engine_binding.h"
#include "speech/announcer.h"
#include "speech/speech.h"
#include "speech/voice_model.h"

#include <string>

namespace tarvika {

// The process-wide state of every subsystem and the services over it, on one host and the main
// window's tone timer. Owned by the application (or a test); everything in it runs on the UI thread.
struct Core {
    Core(Host& host, ToneTimer& toneTimer, FilePlaces filePlaces)
        : host(host), places(std::move(filePlaces)), settings(places.settingsFile),
          deviceSounds(sound, waves, toneTimer, host)
    {
    }

    Host& host;
    const FilePlaces places;
    AppState app;
    ScreenReader reader;
    Settings settings;
    InputState input;
    RuntimeState runtimeState;
    SoundState sound;
    SpeechState speechState;
    EngineBinding engine{speechState};
    Speech speech{speechState, host, engine};
    Runtime runtime{runtimeState, sound, speech, host};
    WaveList waves;
    DeviceSounds deviceSounds;
    // data.dta, open while a program runs.
    DataFile dataFile;
    KeyEcho echo{speechState, speech, deviceSounds, input.keynames};
    ReviewModel review{{runtimeState, speech, speechState, deviceSounds, echo, app.languagebase, reader}};
    DataEntryModel dataEntry{{speech, deviceSounds, echo, review, input, app.languagebase, reader}};
    VoiceModel voiceModel{{speechState, engine, speech, settings, app.languagebase, host, reader}};
    SpeechAnnouncer announcer{speech, reader, voiceModel};
    SoundsModel soundsModel{{speechState, sound, input.braillemode, deviceSounds, engine, voiceModel, settings,
                               app.languagebase, host, announcer}};
};

}  // namespace tarvika
