#include "app/application.h"
#include "input/qt/key_filter.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qt(argc, argv);
    tarvika::useDetectableAutoRepeat();
    tarvika::Application application;
    if (!application.claimUserFolder()) return 0;
    if (!application.createWindows()) return 0;
    application.showMainWindow();
    return QApplication::exec();
}
