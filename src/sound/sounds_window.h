#pragma once

#include "host/modal_dialog.h"
#include "sound/sounds_model.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tarvika {

// The sounds settings dialog: shows its model's check boxes and volume and reports the user's
// acts to it.
class SoundsWindow final : public QDialog, public ModalDialog {
    Q_OBJECT
public:
    explicit SoundsWindow(SoundsModel& model, QWidget* parent = nullptr);

    SoundsModel& model() { return model_; }
    // Opens modally with the focus on the voice check box; true on OK.
    bool showModal() override;
    void done(int result) override;

    QCheckBox* voicecheckbox = nullptr;
    QCheckBox* tarvikasoundschk = nullptr;
    QSlider* sndvoltrackbar = nullptr;
    QLabel* sndvolstatic = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModel();
    // The control a widget stands for; Cancel for any other.
    SoundsControl control(const QObject* widget) const;

    SoundsModel& model_;
};

}  // namespace tarvika
