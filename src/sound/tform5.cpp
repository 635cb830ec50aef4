/*
 * Sets up a modal dialog titled with message 21 in the given language.
 */
#include "sound/tform5.h"

#include "app/qt_text.h"

namespace tarvika {

TForm5::TForm5(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("Form5");
    setModal(true);
    setWindowTitle(messageText(languagebase, 21));
}

}  // namespace tarvika
