#pragma once

#include "audio/rtkit/realtime_kit.h"

namespace tarvika {

class AudioDevice;

enum class AudioPriority { Ordinary, High, Realtime };

// Lets the thread that feeds the sound server run ahead of ordinary work, so a busy machine does
// not starve the sound: the output takes the real-time round itself where the system allows it;
// otherwise the desktop's RealtimeKit is asked for it, or at least for a higher priority.
// A device without a sound server stream is left as it is.
AudioPriority raiseAudioPriority(AudioDevice& device, RealtimeKit& kit);

}  // namespace tarvika
