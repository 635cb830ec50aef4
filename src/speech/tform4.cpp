/*
 * Sets up a modal dialog whose title is looked up by languagebase.
 */
#include "speech/tform4.h"

#include "app/qt_text.h"

namespace tarvika {

TForm4::TForm4(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("Form4");
    setModal(true);
    setWindowTitle(messageText(languagebase, 11));
}

}  // namespace tarvika
