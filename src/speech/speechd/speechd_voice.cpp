#include "speech/speechd/speechd_voice.h"

#include "speech/speechd/ssml.h"
#include "text/cp1250.h"

#include <libspeechd.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr int kConnectTimeoutMs = 8000;

// Why the service cannot be used, as the user is told.
constexpr auto kCloseTimeout = std::chrono::milliseconds(1000);
// With its espeak-ng module, speech-dispatcher's default volume is about 10 dB louder at the sound
// server than the program's own engine at its default volume, and its loudest samples reach full
// scale. At this volume the two are within 3 dB and nothing clips (bench/system_voice_level).
constexpr int kVolume = -45;

}  // namespace

// Shared by the UI thread, the connection's thread and the posted notices, so that whatever
// outlives the voice finds it still there.
struct SpeechdVoice::Link {
    explicit Link(Host& host) : host(host), wake(::eventfd(0, EFD_CLOEXEC)) {}
    ~Link()
    {
        if (wake >= 0) ::close(wake);
    }

    enum class State { Connecting, Connected, Failed, Lost };
    struct Request {
        enum class Kind { Language, Say, Cancel } kind;
        std::string data;
    };

    void wakeWorker() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake, &one, sizeof one);
    }

    Host& host;
    const int wake;  // an eventfd that wakes the connection's thread

    std::mutex mutex;  // guards the members up to `listener`
    std::condition_variable changed;
    State state = State::Connecting;
    LocalText detail;  // why connecting failed or the connection was lost
    std::deque<Request> requests;
    bool closing = false;
    bool finished = false;  // the connection's thread has closed the connection and ends

    SystemVoiceListener* listener = nullptr;  // the UI thread's own
};

namespace {

using Link = SpeechdVoice::Link;

SPDConnection* open(bool autospawn, LocalText& detail)
{
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("tarvika", "main", nullptr, SPD_MODE_THREADED, nullptr, autospawn ? 1 : 0, &error);
    // libspeechd's own text is kept for the English session and the log.
    if (!connection) detail = {MessageId::SpeechServiceReason, {utf8ToCp1250(error ? error : "unknown error")}};
    std::free(error);
    return connection;
}

// libspeechd's callbacks carry no user data: find the link by the connection's client id.
std::mutex registryMutex;
std::map<std::size_t, std::shared_ptr<Link>>& registry()
{
    static std::map<std::size_t, std::shared_ptr<Link>> links;
    return links;
}

// Posts to the UI thread unless the voice is being closed: the host may be gone by then.
void postToHost(const std::shared_ptr<Link>& link, std::function<void()> fn)
{
    std::lock_guard lock(link->mutex);
    if (!link->closing) link->host.post(std::move(fn));
}

// Runs on libspeechd's thread: only posts, never calls libspeechd (that would deadlock).
void notice(std::size_t, std::size_t clientId, SPDNotificationType type)
{
    // Closing the connection cancels this thread; it must not stop inside the host's locks.
    int cancelState = 0;
    ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    std::shared_ptr<Link> link;
    {
        std::lock_guard lock(registryMutex);
        const auto found = registry().find(clientId);
        if (found != registry().end()) link = found->second;
    }
    if (link) {
        const bool start = type == SPD_EVENT_BEGIN;
        postToHost(link, [link, start] {
            if (!link->listener) return;
            if (start)
                link->listener->StartStream();
            else
                link->listener->EndStream();
        });
    }
    ::pthread_setcancelstate(cancelState, nullptr);
}

void settle(const std::shared_ptr<Link>& link, Link::State state, const LocalText& detail)
{
    {
        std::lock_guard lock(link->mutex);
        link->state = state;
        link->detail = detail;
    }
    link->changed.notify_all();
    postToHost(link, [] {});  // wakes a wait in the event loop
}

void lose(const std::shared_ptr<Link>& link, const LocalText& detail)
{
    settle(link, Link::State::Lost, detail);
    postToHost(link, [link, detail] {
        if (link->listener) link->listener->ConnectionLost(detail);
    });
}

bool prepare(SPDConnection* connection)
{
    return spd_set_notification_on(connection, SPD_BEGIN) == 0 && spd_set_notification_on(connection, SPD_END) == 0 &&
           spd_set_notification_on(connection, SPD_CANCEL) == 0 &&
           spd_set_data_mode(connection, SPD_DATA_SSML) == 0 && spd_set_volume(connection, kVolume) == 0;
}

bool execute(SPDConnection* connection, const Link::Request& request)
{
    switch (request.kind) {
    case Link::Request::Kind::Language: return spd_set_language(connection, request.data.c_str()) == 0;
    case Link::Request::Kind::Say: return spd_say(connection, SPD_MESSAGE, request.data.c_str()) >= 0;
    case Link::Request::Kind::Cancel: return spd_cancel(connection) == 0;
    }
    return false;
}

// Until the connection is closed or lost, waits for requests or for the service to hang up.
void serveRequests(const std::shared_ptr<Link>& link, SPDConnection* connection, int watch)
{
    for (;;) {
        std::deque<Link::Request> batch;
        bool closing = false;
        {
            std::lock_guard lock(link->mutex);
            batch.swap(link->requests);
            closing = link->closing;
        }
        if (closing) {
            spd_cancel(connection);
            return;
        }
        for (const Link::Request& request : batch) {
            if (!execute(connection, request)) {
                lose(link, {MessageId::SpeechServiceRequestRefused, {}});
                return;
            }
        }
        if (!batch.empty()) continue;
        pollfd fds[2] = {{watch, POLLRDHUP, 0}, {link->wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lose(link, {MessageId::SpeechServiceCannotWatch, {}});
            return;
        }
        if (fds[0].revents != 0) {
            lose(link, {MessageId::SpeechServiceClosed, {}});
            return;
        }
        std::uint64_t count = 0;
        if (fds[1].revents != 0) [[maybe_unused]] const auto read = ::read(link->wake, &count, sizeof count);
    }
}

// The connection's thread: connects, serves the requests, closes.
void serve(std::shared_ptr<Link> link, bool autospawn)
{
    // A write to a service that has died raises SIGPIPE in the writing thread: here, and in
    // libspeechd's thread, which inherits the mask, it only makes the write fail.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    LocalText detail;
    SPDConnection* connection = open(autospawn, detail);
    if (!connection) {
        settle(link, Link::State::Failed, detail);
    } else {
        const int client = spd_get_client_id(connection);
        if (client >= 0) {
            std::lock_guard lock(registryMutex);
            registry()[static_cast<std::size_t>(client)] = link;
        }
        connection->callback_begin = notice;
        connection->callback_end = notice;
        connection->callback_cancel = notice;
        // A copy of the socket that libspeechd cannot close: it tells when the service hangs up.
        const int watch = ::dup(connection->socket);
        if (client < 0 || watch < 0 || !prepare(connection)) {
            settle(link, Link::State::Failed, {MessageId::SpeechServiceSettingsRefused, {}});
        } else {
            settle(link, Link::State::Connected, LocalText{});
            serveRequests(link, connection, watch);
        }
        // Closing ends libspeechd's thread, so no callback runs afterwards.
        spd_close(connection);
        if (watch >= 0) ::close(watch);
        std::lock_guard lock(registryMutex);
        registry().erase(static_cast<std::size_t>(client));
    }
    {
        std::lock_guard lock(link->mutex);
        link->finished = true;
    }
    link->changed.notify_all();
}

}  // namespace

int SpeechdVoice::volume()
{
    return kVolume;
}

SpeechdVoice::SpeechdVoice(Host& host, bool autospawn) : link_(std::make_shared<Link>(host))
{
    if (link_->wake < 0) throw UserError({MessageId::SpeechServiceNoEvent, {}});
    worker_ = std::thread(serve, link_, autospawn);
    const std::int64_t deadline = host.monotonicMs() + kConnectTimeoutMs;
    auto state = [this] {
        std::lock_guard lock(link_->mutex);
        return link_->state;
    };
    while (state() == Link::State::Connecting && host.monotonicMs() < deadline) host.waitForNonInputEventsFor(50);
    if (state() == Link::State::Connected) return;
    LocalText reason;
    {
        std::lock_guard lock(link_->mutex);
        reason = link_->state == Link::State::Connecting ? LocalText{MessageId::SpeechServiceNoAnswer, {}} : link_->detail;
    }
    shutDown();
    throw UserError(reason);
}

SpeechdVoice::~SpeechdVoice()
{
    shutDown();
}

void SpeechdVoice::shutDown()
{
    link_->listener = nullptr;
    {
        std::lock_guard lock(link_->mutex);
        link_->closing = true;
        link_->requests.clear();
    }
    link_->wakeWorker();
    bool finished = false;
    {
        std::unique_lock lock(link_->mutex);
        finished = link_->changed.wait_for(lock, kCloseTimeout, [this] { return link_->finished; });
    }
    // A thread caught in a service that does not answer is left behind; it holds its own link.
    if (finished)
        worker_.join();
    else
        worker_.detach();
}

void SpeechdVoice::setListener(SystemVoiceListener* listener)
{
    link_->listener = listener;
}

void SpeechdVoice::setLanguage(const std::string& tag)
{
    if (tag.empty() || tag == language_) return;
    language_ = tag;
    {
        std::lock_guard lock(link_->mutex);
        link_->requests.push_back({Link::Request::Kind::Language, tag});
    }
    link_->wakeWorker();
}

void SpeechdVoice::say(std::string ssml)
{
    {
        std::lock_guard lock(link_->mutex);
        // Once lost, the posted ConnectionLost ends every wait for a text.
        if (link_->state != Link::State::Connected) return;
        link_->requests.push_back({Link::Request::Kind::Say, std::move(ssml)});
    }
    link_->wakeWorker();
}

void SpeechdVoice::speak(const std::string& cp1250)
{
    if (cp1250.empty()) return;
    say(plainTextAsSsml(cp1250ToUtf8(cp1250)));
}

void SpeechdVoice::speakMarkup(const std::string& cp1250)
{
    if (cp1250.empty()) return;
    say(markupAsSsml(cp1250ToUtf8(cp1250)));
}

void SpeechdVoice::purge()
{
    int dropped = 0;
    {
        std::lock_guard lock(link_->mutex);
        if (link_->state != Link::State::Connected) return;
        // Texts not yet sent end here; the service cancels the ones it has.
        std::erase_if(link_->requests, [&](const Link::Request& r) {
            if (r.kind != Link::Request::Kind::Say) return false;
            ++dropped;
            return true;
        });
        link_->requests.push_back({Link::Request::Kind::Cancel, {}});
    }
    link_->wakeWorker();
    for (int i = 0; i < dropped; ++i)
        link_->host.post([link = link_] {
            if (link->listener) link->listener->EndStream();
        });
}

}  // namespace tarvika
