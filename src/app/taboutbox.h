#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace tarvika {

// The about box: product name and version.
class TAboutbox final : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(int languagebase, QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace tarvika
