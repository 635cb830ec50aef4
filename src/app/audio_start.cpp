#include "app/audio_start.h"

#include "audio/rtkit/audio_priority.h"
#include "audio/audio_output.h"
#include "speech/espeak/espeak_engine.h"

#include <exception>
#include <mutex>
#include <thread>

namespace tarvika {

// Shared by the UI thread, the opening thread and the posted result, so that whatever outlives
// the other finds it still there.
struct AudioStart::Shared {
    explicit Shared(Done done) : done(std::move(done)) {}

    std::mutex mutex;  // guards `abandoned` against the opening thread
    bool abandoned = false;
    // The UI thread's own.
    Done done;
    bool settled = false;
};

namespace {

void open(const std::shared_ptr<AudioStart::Shared>& shared, Host& host)
{
    EspeakEngine::prepareOutput();
    std::unique_ptr<AudioDevice> device;
    std::exception_ptr failure;
    try {
        device = openAudioOutput();
        RealtimeKit kit;
        raiseAudioPriority(*device, kit);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    std::unique_lock lock(shared->mutex);
    if (shared->abandoned) {
        lock.unlock();
        return;  // the device closes here
    }
    // The host lives while the start is not abandoned, which the lock holds off.
    auto result = std::make_shared<std::unique_ptr<AudioDevice>>(std::move(device));
    host.post([shared, result, failure] {
        if (shared->abandoned) return;
        shared->settled = true;
        shared->done(std::move(*result), failure);
    });
}

}  // namespace

AudioStart::AudioStart(Host& host, Done done) : host_(host), shared_(std::make_shared<Shared>(std::move(done)))
{
    std::thread([shared = shared_, &host] { open(shared, host); }).detach();
}

AudioStart::~AudioStart()
{
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
}

bool AudioStart::settled() const
{
    return shared_->settled;
}

void AudioStart::waitSettled(int ms)
{
    const std::int64_t deadline = host_.monotonicMs() + ms;
    for (std::int64_t now = host_.monotonicMs(); !settled() && now < deadline; now = host_.monotonicMs())
        host_.waitForNonInputEventsFor(static_cast<int>(deadline - now));
}

}  // namespace tarvika
