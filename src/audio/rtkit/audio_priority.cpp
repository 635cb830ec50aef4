#include "audio/rtkit/audio_priority.h"

#include "audio/mix/audio_device.h"
#include "audio/pulse/pulse_output.h"

namespace tarvika {

namespace {

// What the sound server itself asks of the kit for its own threads when it may not run in real time.
constexpr int kHighNiceLevel = -11;

}  // namespace

AudioPriority raiseAudioPriority(AudioDevice& device, RealtimeKit& kit)
{
    auto* output = dynamic_cast<PulseOutput*>(device.output());
    if (!output || output->renderThread() == 0) return AudioPriority::Ordinary;
    if (output->realtime()) return AudioPriority::Realtime;
    if (kit.makeRealtime(output->renderThread(), PulseOutput::kRealtimePriority) && output->realtime())
        return AudioPriority::Realtime;
    if (kit.makeHighPriority(output->renderThread(), kHighNiceLevel)) return AudioPriority::High;
    return AudioPriority::Ordinary;
}

}  // namespace tarvika
