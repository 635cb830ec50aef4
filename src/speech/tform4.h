#pragma once

#include <QDialog>

namespace tarvika {

// The voice settings dialog.
class TForm4 final : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(int languagebase, QWidget* parent = nullptr);
};

}  // namespace tarvika
