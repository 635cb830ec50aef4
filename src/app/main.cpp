#include "app/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    tarvika::Application application;
    application.createWindows();
    application.mainWindow().show();
    return QApplication::exec();
}
