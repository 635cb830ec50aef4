#pragma once

#include "app/environment_model.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

namespace tarvika {

// The environment dialog: shows the language list and the screen reader modes of its model and
// hands the user's picks and focus moves to it.
class EnvironmentWindow final : public QDialog, public ModalDialog {
    Q_OBJECT
public:
    EnvironmentWindow(AppState& app, const Settings& settings, ScreenReader& reader, Announcer& announcer,
           QWidget* parent = nullptr);

    EnvironmentModel& model() { return model_; }
    // The Environment command.
    void environmentClick(Host& host) { model_.environmentClick(*this, host); }
    bool showModal() override;

    int itemIndex() const { return model_.itemIndex(); }

    QGroupBox* languagergroup = nullptr;
    QButtonGroup* languagebuttons = nullptr;
    QGroupBox* readergroup = nullptr;
    QButtonGroup* readerbuttons = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showModel();
    static void check(QButtonGroup* group, int index);
    // The control a widget stands for, and its place in its group.
    std::pair<EnvironmentControl, int> control(QObject* widget) const;

    EnvironmentModel model_;
};

}  // namespace tarvika
