#include "audio/audio_output.h"

#include "audio/openal/openal_output.h"
#include "audio/pulse/pulse_output.h"

#include <stdexcept>

namespace tarvika {

std::unique_ptr<AudioDevice> openAudioOutput()
{
    try {
        return PulseOutput::open();
    } catch (const std::runtime_error&) {
        return OpenAlOutput::open();
    }
}

}  // namespace tarvika
