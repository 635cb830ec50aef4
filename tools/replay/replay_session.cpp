/*
 * Runs a program against a simulated host and writes what it does to a transcript. runReplay
 * builds the application's runtime, speech and sound objects on one SimHost, which the speech
 * engine and the tone timer share, so that their delays pass in simulated time. The program talks
 * to ReplayMachine, which notes its output in the transcript and passes calls on to the inner
 * machine; ReplayMachine and ReplayDialog draw on the same Script. When the script has nothing
 * that fits, ScriptEnded unwinds to runReplay, which writes the ending and gives the memory image
 * back.
 */
#include "replay_session.h"

#include "basic/basic_program.h"
#include "host/sim_host.h"
#include "program/dice_game.h"
#include "program/runtime_machine.h"
#include "program/saved_game.h"
#include "runtime/runtime.h"
#include "sound/device_sounds.h"
#include "speech/speech.h"
#include "transcript.h"

#include <deque>
#include <exception>
#include <limits>

namespace tarvika::replay {

namespace {

// Thrown where the script has no step for what the program waits for.
struct ScriptEnded {};

// The simulated host, with the seed as its clock and every plain sleep written down.
class ReplayHost final : public Host {
public:
    ReplayHost(SimHost& sim, Transcript& transcript, std::uint32_t seed)
        : sim_(sim), transcript_(transcript), seed_(seed)
    {
    }
    void processEvents() override { sim_.processEvents(); }
    void waitForEvents() override { sim_.waitForEvents(); }
    void waitForEventsFor(int ms) override { sim_.waitForEventsFor(ms); }
    void waitForNonInputEventsFor(int ms) override { sim_.waitForNonInputEventsFor(ms); }
    void post(std::function<void()> fn) override { sim_.post(std::move(fn)); }
    void sleepMs(int ms) override
    {
        // Written before the time passes, so the sleep stands ahead of whatever happens during it.
        transcript_.sleep(ms);
        sim_.sleepMs(ms);
    }
    LocalTime localTime() override { return sim_.localTime(); }
    std::int64_t monotonicMs() override { return sim_.monotonicMs(); }
    // The same value on every call, so whatever is derived from the counter repeats from run to
    // run.
    std::uint32_t performanceCounter() override { return seed_; }
    char decimalSeparator() override { return sim_.decimalSeparator(); }
    void showError(const std::string& text) override { sim_.showError(text); }
    void showMessage(const std::string& text) override { sim_.showMessage(text); }

private:
    SimHost& sim_;
    Transcript& transcript_;
    std::uint32_t seed_;
};

// An engine that writes down each text and speaks it in 10 ms a character of simulated time.
class ReplayEngine final : public TtsEngine {
public:
    ReplayEngine(SimHost& host, Transcript& transcript) : host_(host), transcript_(transcript) {}

    bool available() const override { return true; }
    std::vector<std::string> voices() const override { return {"replay"}; }
    void select(std::size_t) override {}
    void registerSink(TtsNotifySink* sink) override { sink_ = sink; }
    void textData(const std::string& text) override
    {
        transcript_.speak(text);
        // The length is counted in bytes of text: "Ahoj" takes 40 ms, and an empty text stops at
        // the current time.
        const std::int64_t endsAt = host_.now() + 10 * static_cast<std::int64_t>(text.size());
        // The notices go through the host instead of being called from here, so the caller is not
        // re-entered; sink_ is looked at when they run, as it may have changed by then.
        host_.post([this] { if (sink_) sink_->AudioStart(); });
        host_.schedule(endsAt, [this] { if (sink_) sink_->AudioStop(); });
    }
    void audioReset() override {}
    void inject(const std::string&) override {}
    bool speedGet(std::uint32_t&) override { return false; }
    bool speedSet(std::uint32_t) override { return false; }
    bool pitchGet(std::uint16_t&) override { return false; }
    bool pitchSet(std::uint16_t) override { return false; }
    bool volumeGet(std::uint32_t&) override { return false; }
    bool volumeSet(std::uint32_t) override { return false; }

private:
    SimHost& host_;
    Transcript& transcript_;
    TtsNotifySink* sink_ = nullptr;
};

// The tone player's one-shot timer on simulated time.
class ReplayTimer final : public ToneTimer {
public:
    explicit ReplayTimer(SimHost& host) : host_(host) {}
    void setOnTick(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    void start(int intervalMs) override
    {
        // A later start or stop raises the number, so functions scheduled before find themselves
        // outdated and do not tick. An interval of 0 or less just ends the earlier timing.
        const int generation = ++generation_;
        if (intervalMs <= 0) return;
        host_.schedule(host_.now() + intervalMs, [this, generation] {
            if (generation == generation_ && onTick_) onTick_();
        });
    }
    void stop() override { ++generation_; }

private:
    SimHost& host_;
    std::function<void()> onTick_;
    int generation_ = 0;
};

// The script's steps, taken as the program asks for keys and lines.
class Script {
public:
    explicit Script(const std::vector<Step>& steps) : steps_(steps.begin(), steps.end()) {}

    bool nextIs(Step::Kind kind) const { return !steps_.empty() && steps_.front().kind == kind; }
    bool ended() const { return steps_.empty(); }
    // Needs a step to be left; callers ask nextIs first.
    Step take()
    {
        Step step = std::move(steps_.front());
        steps_.pop_front();
        return step;
    }

private:
    std::deque<Step> steps_;
};

// The data entry dialog: each opening takes an input or cancel step.
class ReplayDialog final : public DataEntryDialog {
public:
    ReplayDialog(Script& script, Transcript& transcript) : script_(script), transcript_(transcript) {}

    // askLine is not told the mode, so ReplayMachine sets it just before each input.
    void setMode(std::uint8_t mode) { mode_ = mode; }
    std::optional<std::string> askLine(const std::string&) override
    {
        // Written even if the script then has no step for it, so the transcript shows where the
        // run stopped.
        transcript_.input(mode_);
        if (script_.nextIs(Step::Kind::Input)) return script_.take().text;
        if (script_.nextIs(Step::Kind::Cancel)) {
            script_.take();
            return std::nullopt;
        }
        // A key or break step at the front is not skipped: it ends the run just as an empty script
        // does.
        throw ScriptEnded{};
    }

private:
    Script& script_;
    Transcript& transcript_;
    std::uint8_t mode_ = 0;
};

// The application's machine with every call the program makes written down, and the script's keys
// handed in whenever the program asks again right after finding no key.
class ReplayMachine final : public BasicMachine {
public:
    ReplayMachine(RuntimeMachine& inner, RuntimeState& state, ReplayDialog& dialog, Script& script,
                  Transcript& transcript, bool userProgram)
        : inner_(inner), state_(state), dialog_(dialog), script_(script), transcript_(transcript),
          userProgram_(userProgram)
    {
    }

    void print(const std::string& text, std::uint8_t mode) override
    {
        transcript_.print(text, mode);
        inner_.print(text, mode);
    }
    void printNumber(std::uint8_t mode, double value) override
    {
        transcript_.print(inner_.str(value), mode);
        inner_.printNumber(mode, value);
    }
    std::string str(double value) override { return inner_.str(value); }

    std::string key() override
    {
        // An empty fetch costs no step, as it may be a passing look at the keyboard; the call
        // after it counts as waiting. If one call finds nothing, the next puts the script's key
        // into the buffer and fetches it in the same call.
        if (lastKeyWasEmpty_) {
            // A break step waits for the program's next look at the break key.
            if (userProgram_ && script_.nextIs(Step::Kind::Break)) return {};
            // For the built-in program a break step ends the run here too, since it is no key.
            if (!script_.nextIs(Step::Kind::Key)) throw ScriptEnded{};
            // Replaces the buffer in the state shared with the inner machine, so the key is
            // fetched the same way as one typed.
            state_.keybuffer = script_.take().text;
        }
        std::string key = inner_.key();
        lastKeyWasEmpty_ = key.empty();
        return key;
    }
    void awaitKey(int ms) override { inner_.awaitKey(ms); }
    void input(std::string& variable, std::uint8_t mode) override
    {
        dialog_.setMode(mode);
        inner_.input(variable, mode);
    }

    void sound(const std::vector<double>& tones, double set, double ms) override
    {
        transcript_.sound(tones, set, ms);
        inner_.sound(tones, set, ms);
    }
    void click(double number) override
    {
        transcript_.click(number);
        inner_.click(number);
    }
    void beep() override
    {
        transcript_.beep();
        inner_.beep();
    }
    void sleep(int ms) override { inner_.sleep(ms); }  // the host writes every plain sleep down

    void randomize() override { inner_.randomize(); }
    double rnd(double x) override { return inner_.rnd(x); }
    std::string time() override { return inner_.time(); }
    std::uint8_t peek(double address) override { return inner_.peek(address); }
    void poke(double address, double value) override { inner_.poke(address, value); }

    int column() override { return inner_.column(); }
    void show(const std::string& text, std::uint8_t mode) override
    {
        transcript_.show(text, mode);
        inner_.show(text, mode);
    }
    void clearScreen() override
    {
        transcript_.clearScreen();
        inner_.clearScreen();
    }
    std::optional<std::string> typedLine() override { return inner_.typedLine(); }
    void seed(double value) override { inner_.seed(value); }
    bool openData() override { return inner_.openData(); }
    std::optional<std::string> dataLine() override { return inner_.dataLine(); }
    bool breakRequested() override
    {
        // Looks at the front step alone, so a break comes after the keys and lines written before
        // it have been used.
        if (script_.nextIs(Step::Kind::Break)) {
            script_.take();
            return true;
        }
        // A program that computes on after its script has run out ends the run at last.
        if (script_.ended() && ++idleLooks_ > kIdleLooks) throw ScriptEnded{};
        return inner_.breakRequested();
    }

private:
    // Looks are counted once the script is used up, and the count is not reset: the 25001st
    // throws.
    static constexpr long kIdleLooks = 25'000;

    RuntimeMachine& inner_;
    RuntimeState& state_;
    ReplayDialog& dialog_;
    Script& script_;
    Transcript& transcript_;
    const bool userProgram_;
    // The first fetch of a run counts as not following an empty one.
    bool lastKeyWasEmpty_ = false;
    long idleLooks_ = 0;
};

std::vector<std::uint8_t> savedBytes(const RamImage& image)
{
    const auto& bytes = image.bytes();
    // kLast belongs to the range, and an iterator range ends one past its last byte, hence the 1.
    return {bytes.begin() + savedgame::kFirst, bytes.begin() + savedgame::kLast + 1};
}

}  // namespace

EndReason runReplay(const Settings& settings, const std::vector<Step>& steps, RamImage& image,
                    std::ostream& out)
{
    Transcript transcript(out);
    // Objects below keep references to this host and to the transcript, so both are declared first
    // and destroyed last.
    SimHost sim;
    sim.setStartTime(settings.time);
    ReplayHost host(sim, transcript, settings.seed);

    RuntimeState runtimeState;
    // The run works on a copy; the caller's image is untouched until the end.
    runtimeState.ramimage = image;
    SoundState soundState;
    SpeechState speechState;
    speechState.voiceallowed = true;
    EngineBinding binding(speechState);
    ReplayEngine engine(sim, transcript);
    binding.setup(&engine);
    binding.selectvoice();
    Speech speech(speechState, host, binding);
    Runtime runtime(runtimeState, soundState, speech, host);
    WaveList waves;  // no audio output: clicks and the beep take no time, tones keep their length
    ReplayTimer timer(sim);
    DeviceSounds sounds(soundState, waves, timer, host);

    Script script(steps);
    ReplayDialog dialog(script, transcript);
    const int languagebase = kLanguagebase;
    DataFile dataFile;
    // Outside the try block, so an exception here reaches the caller instead of being written as
    // the run's ending.
    if (settings.dataFile) dataFile.open(*settings.dataFile);
    RuntimeMachine machine(runtime, runtimeState, sounds, dialog, host, languagebase, {&dataFile, nullptr});
    ReplayMachine replay(machine, runtimeState, dialog, script, transcript, settings.program.has_value());

    runtime.resetscreen();
    EndReason reason = EndReason::Program;
    try {
        if (settings.program) {
            // An error can come back as a value here or arrive as an exception below; both become
            // an error ending.
            if (const auto error = basic::runProgramFile(*settings.program, replay, languagebase)) {
                reason = EndReason::Error;
                transcript.endWithError(*error);
            } else {
                transcript.end("program");
            }
        } else {
            runDiceGame(replay);
            transcript.end("program");
        }
    } catch (const ScriptEnded&) {
        // ScriptEnded does not derive from std::exception, so it needs a handler of its own;
        // running out of script has its own reason and is no error.
        reason = EndReason::Script;
        transcript.end("script");
    } catch (const std::exception& error) {
        reason = EndReason::Error;
        transcript.endWithError(error.what());
    }
    // Reached after each ending caught above, so what the program stored before an error is kept
    // too.
    image = runtimeState.ramimage;
    transcript.saved(savedBytes(image));
    return reason;
}

}  // namespace tarvika::replay
