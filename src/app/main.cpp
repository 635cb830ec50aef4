#include "app/application.h"
#include "input/qt/key_filter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    tarvika::useDetectableAutoRepeat();
    tarvika::Application application;
    // tarvika PROGRAM.bas: Start runs that program (in the copy already running, if there is one).
    const QStringList arguments = QCoreApplication::arguments();
    const std::string program = arguments.size() > 1 ? arguments.at(1).toStdString() : std::string();
    if (!application.claimUserFolder(program)) return 0;
    if (!application.createWindows()) {
        application.showHeldMessages();
        return 0;
    }
    if (!program.empty()) application.loadProgram(program);
    application.showMainWindow();
    return QApplication::exec();
}
