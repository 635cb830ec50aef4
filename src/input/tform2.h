#pragma once

#include <QDialog>

namespace tarvika {

// The data entry dialog behind INPUT.
class TForm2 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(int languagebase, QWidget* parent = nullptr);
};

}  // namespace tarvika
