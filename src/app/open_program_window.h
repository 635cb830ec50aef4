#pragma once

#include "basic/program_list.h"

#include <QDialog>

class QListWidget;

namespace tarvika {

// Program > Open: the .bas files of the programs folder in a list that speaks each name the arrows
// land on; Enter loads the program, Escape closes the list. A thin view of basic::ProgramList.
class OpenProgramWindow final : public QDialog {
    Q_OBJECT
public:
    OpenProgramWindow(basic::ProgramList& list, const std::string& title, QWidget* parent);

    // Shows the folder's programs; the chosen program's path, or "" when none was chosen.
    std::string choose(const std::string& folder);

private:
    basic::ProgramList& list_;
    QListWidget* view_ = nullptr;
};

}  // namespace tarvika
