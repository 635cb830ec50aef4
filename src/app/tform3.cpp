#include "app/tform3.h"

#include "app/qt_text.h"

namespace tarvika {

TForm3::TForm3(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("Form3");
    setModal(true);
    setWindowTitle(messageText(languagebase, 10));
}

}  // namespace tarvika
