#pragma once

#include "audio/mix/audio_device.h"
#include "host/host.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace tarvika {

// Opens the audio on a thread of its own, so that a sound server that hangs never holds up the
// window: first espeak-ng's output set-up, which probes the server, then the program's own output
// with its feeding thread raised above ordinary work. What came of it reaches the UI thread once,
// through the host: the device, or why there is none.
class AudioStart {
public:
    using Done = std::function<void(std::unique_ptr<AudioDevice> device, std::exception_ptr failure)>;

    AudioStart(Host& host, Done done);
    // A thread still waiting for the server is left behind; what it opens later is closed there.
    ~AudioStart();
    AudioStart(const AudioStart&) = delete;
    AudioStart& operator=(const AudioStart&) = delete;

    // True once `done` has run.
    bool settled() const;
    // Waits in the event loop, without taking keys, until settled or `ms` have passed.
    void waitSettled(int ms);

    struct Shared;

private:
    Host& host_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tarvika
