#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tarvika {

class AudioDevice;

// Speech samples (mono, 16 bits) that a producer pushes from any thread, played through the
// device's speech track one after another. Marks placed between pushes report when everything
// pushed before them has been heard.
class PcmStream {
public:
    // Runs on the output's thread; it must not call back into the stream or the device.
    using MarkHandler = std::function<void(std::uint64_t tag)>;

    // `device` must outlive the stream.
    PcmStream(AudioDevice& device, int sampleRate, MarkHandler onMark);
    ~PcmStream();
    PcmStream(const PcmStream&) = delete;
    PcmStream& operator=(const PcmStream&) = delete;

    void push(std::span<const std::int16_t> samples);
    // Report `tag` once every sample pushed so far has been heard.
    void mark(std::uint64_t tag);
    // Silence the stream now (a short fade, no click) and drop every queued sample and mark. When
    // it returns, no handler of a dropped mark runs any more.
    void reset();

private:
    AudioDevice& device_;
    const int sampleRate_;
    const MarkHandler onMark_;
};

}  // namespace tarvika
