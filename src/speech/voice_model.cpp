/*
 * Turns what happens in the voice dialog into engine calls, spoken feedback and stored settings,
 * and prepares the engine's voice when no dialog is open. A list choice goes through
 * voicelistClick, which only fetches a mode; selectvoice then makes it the speaking one and gives
 * the track bars its ranges. A bar's setter result goes to changed, and a real change goes on to
 * trackChange, which sends the engine a control tag. The same handlers serve the user and the
 * loading of stored values, so active_ decides whether a change is also spoken.
 */
#include "speech/voice_model.h"

#include "messages/resource_localizer.h"
#include "messages/spoken_caption.h"
#include "common/ascii.h"

#include <exception>
#include <stdexcept>

namespace tarvika {

namespace {

constexpr const char* kJakub = "Jakub";

// The track bars show the volume's high byte of its low word.
std::int32_t volumeByte(std::uint32_t value)
{
    // The high word and the lowest byte are dropped: 0x80FF gives 0x80, which is 128. trackChange
    // multiplies by 256 on the way back, so that volume returns as 32768 (0x8000).
    return static_cast<std::int32_t>((value >> 8) & 0xFF);
}

}  // namespace

VoiceModel::VoiceModel(VoiceModelServices services) : s_(services)
{
    // The bars have no voice's ranges yet; selectvoice enables them together with their labels.
    for (TrackBar& t : tracks_) t.setEnabled(false);
}

void VoiceModel::attach(SystemVoiceConnector* connector)
{
    connector_ = connector;
}

std::string VoiceModel::message(MessageId id) const
{
    return TResourceLocalizer::GetString(s_.languagebase, id);
}

std::string VoiceModel::chosenEntry() const
{
    // With no choice (-1) the name is empty. savevoicesettings then stores an empty person, which
    // loadvoicesettings takes as nothing stored.
    return itemIndex_ >= 0 ? voicelist_[static_cast<std::size_t>(itemIndex_)] : std::string();
}

void VoiceModel::connectSystemVoice()
{
    // Makes repeated calls harmless: a second one neither needs the connector nor connects again.
    if (systemVoiceConnected()) return;
    if (!connector_) throw UserError({MessageId::SystemVoiceNotConnected, {}});
    s_.speech.connectSystemVoice(&connector_->connectSystemVoice());
}

void VoiceModel::FormCreate()
{
    // The system voice is connected only when it is wanted (see connectSystemVoice).
    captions_.dialog = message(MessageId::VoiceCaption);
    captions_.voice = message(MessageId::Voices);
    captions_.tracks = {message(MessageId::Pitch), message(MessageId::Speed), message(MessageId::Volume)};
    captions_.choose = message(MessageId::ChooseVoice);
    captions_.close = message(MessageId::Close);
    s_.state.voiceallowed = s_.settings.readVoiceAllowed();
    if (s_.state.voiceallowed) fillvoicelist();
}

void VoiceModel::FormActivate()
{
    // Runs at each activation of the window, so coming back from another window says the caption
    // and the chosen voice again.
    if (speaksControls()) {
        s_.speech.speaktext(spokenCaption(caption()));
        s_.speech.speaktext(spokenCaption(voicestatic()) + " " + chosenEntry());
    }
    // voicelistEnter is silent until this is set, so a list focus that arrives before the first
    // activation does not say the same entry twice.
    activated_ = true;
}

void VoiceModel::FormClose()
{
    // With both flags down, the saving and loading that follow the dialog do not read out values,
    // and the next opening starts afresh.
    activated_ = false;
    active_ = false;
}

void VoiceModel::resetIfActive()
{
    if (active_) s_.engine.resetAudio();
}

void VoiceModel::voicelistEnter()
{
    if (!activated_) return;
    resetIfActive();
    if (speaksControls()) s_.speech.speaktext(spokenCaption(voicestatic()) + " " + chosenEntry());
}

void VoiceModel::trackEnter(VoiceTrack track)
{
    resetIfActive();
    if (speaksControls())
        s_.speech.speaktext(spokenCaption(trackCaption(track)) + " " + std::to_string(this->track(track).position()));
}

void VoiceModel::choosevoicebitbtnEnter()
{
    resetIfActive();
    if (speaksControls()) s_.speech.speaktext(spokenCaption(choosevoicebitbtn()));
}

void VoiceModel::closebitbtnEnter()
{
    resetIfActive();
    if (speaksControls()) s_.speech.speaktext(spokenCaption(closebitbtn()));
}

void VoiceModel::pickVoice(int index)
{
    // -1 is let through as "no entry": voicelistClick then fetches nothing. Any other index
    // outside the list leaves the earlier choice in place.
    if (index < -1 || index >= static_cast<int>(voicelist_.size())) return;
    itemIndex_ = index;
    voicelistClick();
}

void VoiceModel::moveTrack(VoiceTrack track, int position)
{
    changed(track, bar(track).setPosition(position));
}

void VoiceModel::changed(VoiceTrack track, bool changed)
{
    if (changed) trackChange(track);
}

// Sends the new position as a control tag: speed 150 becomes "\Spd=150\". Until an engine voice is
// selected there is nothing to tag, and the bar just keeps its position.
void VoiceModel::trackChange(VoiceTrack track)
{
    const int p = this->track(track).position();
    if (s_.engine.engineSelected()) {
        s_.engine.resetAudio();
        switch (track) {
        case VoiceTrack::Speed: s_.engine.inject("\\Spd=" + std::to_string(p) + "\\"); break;
        case VoiceTrack::Pitch: s_.engine.inject("\\Pit=" + std::to_string(p) + "\\"); break;
        case VoiceTrack::Volume:
            // The bar holds the volume's high byte, so position 128 is sent as 32768. The product
            // is taken in 64 bits, so no position can overflow it.
            s_.engine.inject("\\Vol=" + std::to_string(static_cast<std::int64_t>(p) * 256) + "\\");
            break;
        }
    }
    // selectvoice and restoreTracks move bars through here as well; without the check on active_
    // their values would be read out with no dialog in use.
    if (active_ && speaksControls()) s_.speech.speaktext(std::to_string(p));
}

void VoiceModel::fillvoicelist()
{
    if (!s_.engine.available()) return;
    // itemIndex_ addresses both lists, so names and titles have to keep the same order.
    voicelist_ = s_.engine.modeNames();
    voicetitles_ = s_.engine.modeTitles();
    itemIndex_ = defaultEntry();
    if (itemIndex_ >= 0) voicelistClick();
}

int VoiceModel::defaultEntry() const
{
    // The match is exact, unlike storedEntry's. A list of "Adam", "Jakub" gives 1, and one of
    // "Adam", "Ewa" gives 0.
    for (std::size_t i = 0; i < voicelist_.size(); ++i)
        if (voicelist_[i] == kJakub) return static_cast<int>(i);
    return voicelist_.empty() ? -1 : 0;
}

void VoiceModel::voicelistClick()
{
    if (!s_.engine.available()) return;
    resetIfActive();
    // Fetching does not yet change the speaking voice. For a voice picked in the dialog, that
    // happens after OK, when voiceClick loads the saved settings.
    if (itemIndex_ >= 0) s_.engine.fetchMode(static_cast<std::size_t>(itemIndex_));
    if (active_ && speaksControls()) s_.speech.speaktext(chosenEntry());
}

void VoiceModel::showRange(VoiceTrack track, std::int32_t lowest, std::int32_t highest, std::int32_t current)
{
    // The limits go in before the position, because the current value belongs to the new voice and
    // may lie outside the old one's range. Each setter's result passes through changed, so a
    // position moved by a new limit also reaches the engine.
    changed(track, bar(track).setMax(highest));
    changed(track, bar(track).setMin(lowest));
    changed(track, bar(track).setPosition(current));
}

void VoiceModel::selectvoice()
{
    // On failure the bars keep their earlier ranges and state, and no sink is registered.
    if (!s_.engine.selectEngine()) return;
    // The ranges are unsigned; the tick spacing is a tenth of the unsigned difference.
    auto spacing = [](const AttributeRange& r) { return static_cast<int>((r.highest - r.lowest) / 10); };
    if (const auto r = s_.engine.probeSpeed()) {
        showRange(VoiceTrack::Speed, static_cast<std::int32_t>(r->lowest), static_cast<std::int32_t>(r->highest),
                  static_cast<std::int32_t>(r->current));
        // A range of 50 to 500 puts a tick at every 45 steps.
        bar(VoiceTrack::Speed).setFrequency(spacing(*r));
    }
    if (const auto r = s_.engine.probePitch()) {
        showRange(VoiceTrack::Pitch, static_cast<std::int32_t>(r->lowest), static_cast<std::int32_t>(r->highest),
                  static_cast<std::int32_t>(r->current));
        // The difference is cut to 16 bits, the width of the engine's pitch attribute, before the
        // division: 50 to 400 gives 35.
        bar(VoiceTrack::Pitch).setFrequency(static_cast<int>(static_cast<std::uint16_t>(r->highest - r->lowest) / 10));
    }
    // All three values are reduced to the bar's byte scale, so 0 to 0xFFFF is shown as 0 to 255.
    if (const auto r = s_.engine.probeVolume())
        showRange(VoiceTrack::Volume, volumeByte(r->lowest), volumeByte(r->highest), volumeByte(r->current));
    for (VoiceTrack t : {VoiceTrack::Speed, VoiceTrack::Pitch, VoiceTrack::Volume}) {
        bar(t).setEnabled(true);
        labelsEnabled_[index(t)] = true;
    }
    s_.engine.registerSink();
}

void VoiceModel::savevoicesettings()
{
    // Without an engine (espeak-ng or its voices not installed) the list is empty: the stored voice stays.
    if (!s_.engine.available()) return;
    VoiceSettings voice;
    // The voice is stored by name, not by index, so it is found again when the list's order
    // changes. The volume is stored as the bar's position, not as the engine's value.
    voice.person = chosenEntry();
    voice.pitch = track(VoiceTrack::Pitch).position();
    voice.speed = track(VoiceTrack::Speed).position();
    voice.volume = track(VoiceTrack::Volume).position();
    s_.settings.writeVoiceSettings(voice);
}

int VoiceModel::storedEntry(const std::string& person) const
{
    // The first match counts, and "JAKUB" finds "Jakub". -1 means that no listed voice has the
    // name.
    for (std::size_t i = 0; i < voicelist_.size(); ++i)
        if (equalsIgnoringAsciiCase(voicelist_[i], person)) return static_cast<int>(i);
    return -1;
}

void VoiceModel::restoreTracks(const VoiceSettings& stored)
{
    // Has to follow selectvoice, which sets the bars to the engine's current values and would
    // overwrite these positions.
    changed(VoiceTrack::Pitch, bar(VoiceTrack::Pitch).setPosition(stored.pitch));
    changed(VoiceTrack::Speed, bar(VoiceTrack::Speed).setPosition(stored.speed));
    changed(VoiceTrack::Volume, bar(VoiceTrack::Volume).setPosition(stored.volume));
}

void VoiceModel::loadvoicesettings()
{
    // Without an engine no voice can be told installed or not: the stored one stays for a later
    // start.
    if (!s_.state.voiceallowed || !s_.engine.available()) return;
    const VoiceSettings stored = s_.settings.readVoiceSettings();
    // Nothing is selected in this case; prepareEngineVoice goes on with the list's choice.
    if (stored.person.empty()) return;
    const int found = storedEntry(stored.person);
    if (found < 0) {
        // The program goes on in the default voice with its own values, and says why once.
        if (!missingVoiceTold_) {
            // Set before the message is shown, so a load that starts while the message is open
            // does not tell it again.
            missingVoiceTold_ = true;
            s_.host.showMessage(message(MessageId::StoredVoiceMissing) + " " + stored.person);
        }
        itemIndex_ = defaultEntry();
        voicelistClick();
        selectvoice();
        return;
    }
    itemIndex_ = found;
    voicelistClick();
    selectvoice();
    restoreTracks(stored);
}

void VoiceModel::prepareSpeakingVoice()
{
    if (!s_.state.voiceallowed || s_.state.useSystemVoice || s_.engine.engineSelected()) return;
    // Kept and put back at the end, because prepareEngineVoice skips its storing of a default once
    // engineready is set.
    const bool ready = s_.state.engineready;
    const VoiceSettings stored = s_.settings.readVoiceSettings();
    // With -1 the list's present choice stays, and selectvoice works with the mode already fetched
    // for it.
    const int found = stored.person.empty() ? -1 : storedEntry(stored.person);
    if (found >= 0) {
        itemIndex_ = found;
        voicelistClick();
    }
    selectvoice();
    if (found >= 0) restoreTracks(stored);
    s_.state.engineready = ready;
}

void VoiceModel::prepareEngineVoice(bool storeDefault)
{
    if (!s_.state.voiceallowed || !s_.engine.available()) return;
    // A stored voice, found or not, leaves a voice selected: nothing is stored then.
    loadvoicesettings();
    if (s_.state.engineready) return;
    selectvoice();
    if (!storeDefault) return;
    // Stores the default voice with the values selectvoice has just shown; the load after it finds
    // that entry and takes the same path as a later start.
    savevoicesettings();
    loadvoicesettings();
}

void VoiceModel::voiceClick(ModalDialog& window, const std::string& mainCaption)
{
    if (!s_.state.voiceallowed) {
        s_.host.showMessage(message(MessageId::VoiceNotAllowed));
        return;
    }
    // The stored voice and values come first, as at Start. Without a stored voice the dialog
    // opens on the list's default, which only OK stores: Cancel leaves the settings file alone.
    prepareEngineVoice(false);
    if (window.showModal()) {
        // Saving comes first: the load runs selectvoice, which resets the bars to the engine's
        // values, and restoreTracks then needs the user's positions from the settings.
        savevoicesettings();
        loadvoicesettings();
        s_.speech.speaktext(message(MessageId::VoiceSelected));
    } else if (speaksControls()) {
        // A screen reader says the main window's caption itself as the window gets the focus back.
        s_.speech.speaktext(mainCaption);
    }
}

}  // namespace tarvika
