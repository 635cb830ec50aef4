#pragma once

#include "host/modal_window.h"
#include "sound/sounds_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace tarvika {

// The sounds settings dialog: shows its model's check boxes and volume and reports the user's
// acts to it.
class TForm5 final : public QDialog, public ModalWindow {
    Q_OBJECT
public:
    explicit TForm5(SoundsDialog& model, QWidget* parent = nullptr);

    SoundsDialog& model() { return model_; }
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

    SoundsDialog& model_;
};

}  // namespace tarvika
