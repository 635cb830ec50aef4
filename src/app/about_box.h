#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace tarvika {

// The about box: product name and version.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(int languagebase, QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace tarvika
