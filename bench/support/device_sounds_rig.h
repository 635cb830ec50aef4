#pragma once

// The program's device sounds over an audio device: the default sound bank loaded into it, and
// the tone timer on Qt's event loop. Members go in reverse order, the waves before their port.

#include "app/qt_tone_timer.h"
#include "host/host.h"
#include "sound/device_sounds.h"
#include "audio/mix/audio_device.h"
#include "sound/output/mix_sound_port.h"
#include "sound/wave_list.h"
#include "soundbank/default_bank.h"

#include <QTimer>

namespace tarvika::bench {

struct DeviceSoundsRig {
    DeviceSoundsRig(AudioDevice& device, Host& host) : port(device), sounds(state, waves, toneTimer, host)
    {
        waves.load(defaultSoundBank(), &port);
        toneTimer.attach(&timer);
    }

    MixSoundPort port;
    WaveList waves;
    QTimer timer;
    QtToneTimer toneTimer;
    SoundState state;
    DeviceSounds sounds;
};

}  // namespace tarvika::bench
