/*
 * Makes a modal dialog titled with message text 26 for `languagebase`.
 */
#include "review/tform6.h"

#include "app/qt_text.h"

namespace tarvika {

TForm6::TForm6(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("Form6");
    setModal(true);
    setWindowTitle(messageText(languagebase, 26));
}

}  // namespace tarvika
