#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    tarvika::Application application;
    if (!application.createWindows()) return 0;
    application.mainWindow().show();
    return QApplication::exec();
}
