#include "sound/wave_list.h"

#include "common/ascii.h"
#include "messages/user_error.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>

namespace tarvika {

namespace {


}  // namespace

namespace {

constexpr int kWaitPollMs = 10;
// A wait for a sound ends this long after the sound's own length at the latest, so an output
// that has stopped playing cannot hold the program.
constexpr std::int64_t kWaitMarginMs = 250;

// A wait for a sound's end, shared with the voice's end notice.
struct EndWait {
    std::atomic<bool> ended{false};
    std::atomic<bool> sleepingFirst{true};
};

}  // namespace

WaveListItem::WaveListItem(WaveItem item, std::unique_ptr<PreparedWave> prepared)
    : item_(std::move(item)), prepared_(std::move(prepared))
{
}

void WaveListItem::attach(std::unique_ptr<PreparedWave> prepared)
{
    copies_.clear();
    prepared_ = std::move(prepared);
}

void WaveListItem::setLooped(bool looped)
{
    if (looped != item_.looped) stop();
    item_.looped = looped;
}

void WaveListItem::setFrequency(std::uint32_t samplesPerSecond)
{
    frequency_ = samplesPerSecond;
    // A sounding looped item follows at once.
    if (item_.looped)
        for (auto& copy : copies_) copy->setFrequency(frequency_);
}

void WaveListItem::setVolume(std::int32_t hundredthsOfDb)
{
    volume_ = hundredthsOfDb;
    for (auto& copy : copies_) copy->setVolume(volume_);
}

SoundVoice* WaveListItem::freeCopy()
{
    for (auto& copy : copies_)
        if (!copy->playing()) return copy.get();
    const auto limit = static_cast<std::size_t>(std::max(0, item_.maxPlayingCount));
    if (limit > 0 && copies_.size() >= limit) {
        // Restart the oldest copy and make it the newest.
        std::rotate(copies_.begin(), copies_.begin() + 1, copies_.end());
        copies_.back()->stop();
        return copies_.back().get();
    }
    copies_.push_back(prepared_->newVoice());
    return copies_.back().get();
}

void WaveListItem::play(bool wait, Host& host)
{
    if (!prepared_) return;
    if (item_.looped) {
        if (copies_.empty()) copies_.push_back(prepared_->newVoice());
        SoundVoice& voice = *copies_.front();
        voice.stop();
        voice.setFrequency(frequency_);
        voice.setVolume(volume_);
        voice.setPan(0);
        voice.play(true);
        return;
    }
    SoundVoice* copy = freeCopy();
    copy->setFrequency(frequency_);
    copy->setPan(0);
    copy->setVolume(volume_);
    const std::int64_t called = host.monotonicMs();
    copy->play(false);
    if (!wait) return;
    const std::int64_t length = copy->lengthMs();
    if (length < 0) {
        while (copy->playing()) host.waitForNonInputEventsFor(kWaitPollMs);
        return;
    }
    // A sound is not heard to its end before its length has passed since it was started: the wait
    // sleeps that long first, then until the voice's end notice (which wakes it only then).
    auto endWait = std::make_shared<EndWait>();
    const bool told = copy->whenEnded([&host, endWait] {
        endWait->ended = true;
        if (!endWait->sleepingFirst) host.post([] {});
    });
    const std::int64_t first = called + length, endBy = first + kWaitMarginMs;
    for (std::int64_t now = host.monotonicMs(); now < first; now = host.monotonicMs())
        host.waitForNonInputEventsFor(static_cast<int>(first - now));
    endWait->sleepingFirst = false;
    for (std::int64_t now = host.monotonicMs(); now < endBy; now = host.monotonicMs()) {
        if (told ? endWait->ended.load() : !copy->playing()) break;
        host.waitForNonInputEventsFor(told ? static_cast<int>(endBy - now) : kWaitPollMs);
    }
}

void WaveListItem::stop()
{
    for (auto& copy : copies_) copy->stop();
}

void WaveList::load(std::vector<WaveItem> items, SoundPort* port)
{
    std::vector<std::unique_ptr<WaveListItem>> loaded;
    for (auto& item : items) {
        std::unique_ptr<PreparedWave> prepared = port ? port->prepare(item.wave) : nullptr;
        loaded.push_back(std::make_unique<WaveListItem>(std::move(item), std::move(prepared)));
    }
    items_ = std::move(loaded);
    port_ = port;
    prepared_ = port != nullptr;
}

void WaveList::attach(SoundPort& port)
{
    if (prepared_) return;
    std::vector<std::unique_ptr<PreparedWave>> prepared;
    for (const auto& item : items_) prepared.push_back(port.prepare(item->item().wave));
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->attach(std::move(prepared[i]));
    port_ = &port;
    prepared_ = true;
}

WaveListItem& WaveList::find(const std::string& name)
{
    for (auto& item : items_)
        if (equalsIgnoringAsciiCase(item->name(), name)) return *item;
    throw UserError({MessageId::WaveNotFound, {name}});
}

void WaveList::silenceNow()
{
    if (port_) port_->silenceNow();
}

bool WaveList::endTonesAfter(std::int64_t ms, std::function<void()> ended)
{
    return port_ && port_->endTonesAfter(ms, std::move(ended));
}

void WaveList::cancelTonesEnd()
{
    if (port_) port_->cancelTonesEnd();
}

void WaveList::clear()
{
    items_.clear();
    port_ = nullptr;
    prepared_ = false;
}

}  // namespace tarvika
