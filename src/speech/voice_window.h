#pragma once

#include "host/modal_dialog.h"
#include "speech/voice_model.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <array>

namespace tarvika {

// The voice settings dialog: shows its model's list, track bars and captions, and reports
// activation, focus, picks and moves to it.
class VoiceWindow final : public QDialog, public ModalDialog {
    Q_OBJECT
public:
    // Creating the dialog runs the model's creation steps.
    explicit VoiceWindow(VoiceModel& model, QWidget* parent = nullptr);

    VoiceModel& model() { return model_; }
    // Opens modally with the focus on the voice list; true on OK.
    bool showModal() override;
    void done(int result) override;

    QListWidget* voicelist = nullptr;
    QLabel* voicestatic = nullptr;
    QSlider* pitchtb = nullptr;
    QLabel* pitchstatic = nullptr;
    QSlider* speedtb = nullptr;
    QLabel* speedstatic = nullptr;
    QSlider* volumetb = nullptr;
    QLabel* volumestatic = nullptr;
    QPushButton* choosevoicebitbtn = nullptr;
    QPushButton* closebitbtn = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModel();
    // Tells assistive technology that the focus is on the list's current entry.
    void focusCurrentVoice();
    QSlider* slider(VoiceTrack track) const;
    QLabel* label(VoiceTrack track) const;

    VoiceModel& model_;
};

}  // namespace tarvika
