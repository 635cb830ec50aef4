#pragma once

#include "app/environment_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

namespace tarvika {

// The environment dialog: shows the language list of its model and hands the user's picks to it.
class TForm3 final : public QDialog, public ModalDialog {
    Q_OBJECT
public:
    TForm3(AppState& app, const Settings& settings, QWidget* parent = nullptr);

    EnvironmentDialog& model() { return model_; }
    // The Environment command.
    void environmentsubmenuClick(Host& host) { model_.environmentsubmenuClick(*this, host); }
    bool showModal() override;

    int itemIndex() const { return model_.itemIndex(); }

    QGroupBox* languagergroup = nullptr;
    QButtonGroup* languagebuttons = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

private:
    void showModel();

    EnvironmentDialog model_;
};

}  // namespace tarvika
