#include "audio/mix/pcm_stream.h"

#include "audio/mix/audio_device.h"

namespace tarvika {

PcmStream::PcmStream(AudioDevice& device, int sampleRate, MarkHandler onMark)
    : device_(device), sampleRate_(sampleRate), onMark_(std::move(onMark))
{
}

PcmStream::~PcmStream()
{
    device_.resetSpeech();
}

void PcmStream::push(std::span<const std::int16_t> samples)
{
    device_.pushSpeech(samples, sampleRate_);
}

void PcmStream::mark(std::uint64_t tag)
{
    device_.markSpeech([this, tag] { onMark_(tag); });
}

void PcmStream::reset()
{
    device_.resetSpeech();
}

}  // namespace tarvika
