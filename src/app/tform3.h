#pragma once

#include <QDialog>

namespace tarvika {

// The environment dialog: the language of the program's own texts.
class TForm3 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(int languagebase, QWidget* parent = nullptr);
};

}  // namespace tarvika
