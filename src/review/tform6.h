#pragma once

#include <QDialog>

namespace tarvika {

// The virtual screen: the text screen read line by line.
class TForm6 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(int languagebase, QWidget* parent = nullptr);
};

}  // namespace tarvika
