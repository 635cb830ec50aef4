/*
 * Creates Qt's application object before everything else that needs it, then builds the windows,
 * loads an optional program argument and runs the event loop; without windows it ends with exit
 * code 0.
 */
#include "app/application.h"
#include "input/qt/key_filter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    tarvika::useDetectableAutoRepeat();
    tarvika::Application application;
    if (!application.createWindows()) return 0;
    // tarvika PROGRAM.bas: Start runs that program.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) application.loadProgram(arguments.at(1).toStdString());
    application.mainWindow().show();
    return QApplication::exec();
}
