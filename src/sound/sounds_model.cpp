/*
 * Holds the state of the sounds dialog and the texts it says, while a view reports the user's acts
 * and shows the result. soundsClick drives it: it loads the settings, runs the window, then on OK
 * sets up a voice if speech is being switched on, and saves. Volume moves go straight to the
 * shared sound state, whereas the check boxes stay in the model until OK.
 */
#include "sound/sounds_model.h"

#include "messages/resource_localizer.h"
#include "messages/spoken_caption.h"

namespace tarvika {

void SoundsModel::FormCreate()
{
    auto text = [this](MessageId id) { return TResourceLocalizer::GetString(s_.languagebase, id); };
    captions_.dialog = text(MessageId::SoundsCaption);
    captions_.voice = text(MessageId::UseVoice);
    captions_.sounds = text(MessageId::TarvikaSounds);
    captions_.volume = text(MessageId::SoundVolume);
    captions_.ok = text(MessageId::Ok);
    captions_.cancel = text(MessageId::Cancel);
    captions_.checked = text(MessageId::Checked);
    captions_.unchecked = text(MessageId::NotChecked);
}

std::string SoundsModel::spoken(SoundsControl control) const
{
    const auto state = [this](bool checked) { return checked ? captions_.checked : captions_.unchecked; };
    switch (control) {
    case SoundsControl::Voice: return spokenCaption(captions_.voice) + " " + state(voicecheckbox_);
    case SoundsControl::DeviceSounds: return spokenCaption(captions_.sounds) + " " + state(tarvikasoundschk_);
    case SoundsControl::Volume:
        // The volume is said as the track bar position, 70 rather than -3000.
        return spokenCaption(captions_.volume) + " " + std::to_string(sndvoltrackbar_.position());
    case SoundsControl::Ok: return spokenCaption(captions_.ok);
    case SoundsControl::Cancel: break;
    }
    return spokenCaption(captions_.cancel);
}

void SoundsModel::FormActivate(SoundsControl focused)
{
    s_.announcer.announce({spokenCaption(caption()), spoken(focused)});
}

void SoundsModel::controlEntered(SoundsControl control)
{
    s_.announcer.announce({spoken(control)});
}

void SoundsModel::voicecheckboxClick(bool checked)
{
    voicecheckbox_ = checked;
}

void SoundsModel::userToggled(SoundsControl box)
{
    // Read from the model, so the click must have been stored there first.
    const bool checked = box == SoundsControl::Voice ? voicecheckbox_ : tarvikasoundschk_;
    s_.announcer.announce({checked ? captions_.checked : captions_.unchecked});
}

void SoundsModel::setTarvikasounds(bool checked)
{
    if (checked == tarvikasoundschk_) return;
    tarvikasoundschkClick(checked);
}

void SoundsModel::tarvikasoundschkClick(bool checked)
{
    tarvikasoundschk_ = checked;
    sndvoltrackbar_.setEnabled(checked);
}

void SoundsModel::moveVolume(int position)
{
    if (sndvoltrackbar_.setPosition(position)) sndvoltrackbarChange();
}

void SoundsModel::sndvoltrackbarChange()
{
    // Position 70 stores 70 * 100 - 10000 = -3000.
    s_.sound.sndvolume = volumeAt(sndvoltrackbar_.position());
    // Quiet while soundsClick fills the bar, as the dialog is not active yet.
    if (active_) s_.sounds.basicsound({1000}, 100, 1);
}

void SoundsModel::soundsClick(ModalDialog& window, VoiceCommandItem& voiceCommand)
{
    voicecheckbox_ = s_.speech.voiceallowed;
    setTarvikasounds(s_.sound.tarvikasounds);
    moveVolume(positionOf(s_.sound.sndvolume));
    // Set outright, because setTarvikasounds returns early when the value has not changed and
    // leaves the bar as it was.
    sndvoltrackbar_.setEnabled(s_.sound.tarvikasounds);
    // Moves in the window overwrite the stored volume at once, so a cancel puts this back: opened
    // at -3000, slid to -1000, cancelled, it is -3000 again.
    const std::int32_t remembered = s_.sound.sndvolume;

    if (!window.showModal()) {
        s_.sound.sndvolume = remembered;
        return;
    }
    if (voicecheckbox_ && !s_.speech.voiceallowed) {
        if (s_.engine.available()) {
            s_.voice.fillvoicelist();
            s_.voice.selectvoice();
            s_.voice.savevoicesettings();
        } else {
            // Without an engine the tick is withdrawn, so speech is stored as off while the other
            // settings are still saved.
            voicecheckbox_ = false;
            s_.host.showMessage(TResourceLocalizer::GetString(s_.languagebase, MessageId::NoVoices));
        }
    }
    s_.speech.voiceallowed = voicecheckbox_;
    voiceCommand.enableVoiceCommand(s_.speech.voiceallowed);
    s_.sound.tarvikasounds = tarvikasoundschk_;
    s_.settings.savegeneralsettings({.voiceallowed = s_.speech.voiceallowed,
                                     .tarvikasounds = s_.sound.tarvikasounds,
                                     .sndvolume = s_.sound.sndvolume,
                                     .braillekeys = s_.braillemode});
}

}  // namespace tarvika
