/*
 * Keeps two things apart: the mode fetched from the engine's enumeration and the engine selected
 * with it. setup takes an engine and fetches position 0, fetchMode replaces the fetched mode, and
 * selectEngine hands that mode's position to the engine. Fetching another mode therefore changes
 * nothing in the engine until selectEngine runs again. Probes and requests test only selected_,
 * which is set solely for an available engine and so also guarantees that engine_ is not null.
 */
#include "speech/engine_binding.h"

namespace tarvika {

namespace {

// The probe shared by the three attributes; Value is the attribute's own width.
template <typename Value, typename Get, typename Set>
std::optional<AttributeRange> probe(Get get, Set set)
{
    Value current{};
    if (!get(current) || !set(current)) return std::nullopt;
    // The ends come from reading back what the engine made of an extreme value: one that clamps to
    // 80..450 returns 80 after 0 and 450 after all ones. The cast matters for 16 bits, where ~
    // yields an int.
    Value lowest{}, highest{};
    set(Value{0});
    get(lowest);
    set(static_cast<Value>(~Value{0}));
    get(highest);
    set(current);
    return AttributeRange{lowest, highest, current};
}

}  // namespace

void EngineBinding::setup(TtsEngine* engine)
{
    engine_ = engine;
    selected_ = false;
    // fetchMode leaves mode_ alone when there are no modes, so the earlier engine's mode would
    // survive without this.
    mode_.reset();
    fetchMode(0);
}

std::vector<std::string> EngineBinding::modeNames() const
{
    return available() ? engine_->voices() : std::vector<std::string>{};
}

std::vector<std::string> EngineBinding::modeTitles() const
{
    return available() ? engine_->voiceTitles() : std::vector<std::string>{};
}

void EngineBinding::fetchMode(std::size_t position)
{
    const std::vector<std::string> modes = modeNames();
    if (modes.empty()) return;
    // Fetching past the end leaves the buffer with the last mode that was fetched.
    const std::size_t fetched = position < modes.size() ? position : modes.size() - 1;
    // With three modes, position 7 is stored as 2, so selectEngine gets a position within this
    // list.
    mode_ = Mode{fetched, modes[fetched]};
}

bool EngineBinding::selectEngine()
{
    if (!available() || !mode_) return false;
    if (state_.engineready && selected_) engine_->registerSink(nullptr);
    // Cleared first because select may throw; probes and requests then stay inactive after a
    // refused mode.
    selected_ = false;
    engine_->select(mode_->position);
    selected_ = true;
    state_.engineready = true;
    return true;
}

void EngineBinding::registerSink()
{
    if (selected_) engine_->registerSink(&sink_);
}

void EngineBinding::selectvoice()
{
    if (selectEngine()) registerSink();
}

std::optional<AttributeRange> EngineBinding::probeSpeed()
{
    if (!selected_) return std::nullopt;
    return probe<std::uint32_t>([&](std::uint32_t& v) { return engine_->speedGet(v); },
                                [&](std::uint32_t v) { return engine_->speedSet(v); });
}

std::optional<AttributeRange> EngineBinding::probePitch()
{
    if (!selected_) return std::nullopt;
    return probe<std::uint16_t>([&](std::uint16_t& v) { return engine_->pitchGet(v); },
                                [&](std::uint16_t v) { return engine_->pitchSet(v); });
}

std::optional<AttributeRange> EngineBinding::probeVolume()
{
    if (!selected_) return std::nullopt;
    return probe<std::uint32_t>([&](std::uint32_t& v) { return engine_->volumeGet(v); },
                                [&](std::uint32_t v) { return engine_->volumeSet(v); });
}

void EngineBinding::submitText(const std::string& text)
{
    if (selected_) engine_->textData(text);
}

void EngineBinding::setLanguage(const std::string& tag)
{
    if (selected_) engine_->setLanguage(tag);
}

void EngineBinding::resetAudio()
{
    if (selected_) engine_->audioReset();
}

void EngineBinding::inject(const std::string& tag)
{
    if (selected_) engine_->inject(tag);
}

}  // namespace tarvika
