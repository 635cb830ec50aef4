#pragma once

namespace tarvika {

// A dialog window that a command shows modally.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    // Shows the dialog with its focus where the model asks; true when it closes with OK.
    virtual bool showModal() = 0;
};

}  // namespace tarvika
