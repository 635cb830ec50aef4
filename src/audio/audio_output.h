#pragma once

#include "audio/mix/audio_device.h"

#include <memory>

namespace tarvika {

// The device the program plays speech and sounds through: a low-latency stream of the desktop's
// sound server when one answers, otherwise OpenAL's own default output. Throws
// std::runtime_error when neither can be opened.
std::unique_ptr<AudioDevice> openAudioOutput();

}  // namespace tarvika
