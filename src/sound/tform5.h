#pragma once

#include <QDialog>

namespace tarvika {

// The sounds settings dialog.
class TForm5 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(int languagebase, QWidget* parent = nullptr);
};

}  // namespace tarvika
