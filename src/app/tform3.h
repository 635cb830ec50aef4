#pragma once

#include "app/main_frame.h"
#include "app/settings/settings.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

namespace tarvika {

// The environment dialog: the language of the program's own texts.
class TForm3 final : public QDialog {
    Q_OBJECT
public:
    TForm3(AppState& app, const Settings& settings, QWidget* parent = nullptr);

    // The Environment command: show the dialog on the current language; OK stores the pick.
    void environmentsubmenuClick(Host& host);

    void languagergroupClick();
    int itemIndex() const;
    void setItemIndex(int index);

    QGroupBox* languagergroup = nullptr;
    QButtonGroup* languagebuttons = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

private:
    void FormCreate();
    void setCaptions();

    AppState& app_;
    const Settings& settings_;
};

}  // namespace tarvika
