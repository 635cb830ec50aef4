#include "input/tform2.h"

#include "app/qt_text.h"

namespace tarvika {

TForm2::TForm2(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("Form2");
    setModal(true);
    setWindowTitle(messageText(languagebase, 23));
}

}  // namespace tarvika
