#pragma once

namespace tarvika {

// The screen review as the windows that open it see it.
class ScreenReview {
public:
    virtual ~ScreenReview() = default;
    // Opens the review dialog on a copy of the text screen, unless the running program has locked
    // it; returns when the dialog has closed.
    virtual void openvirtualscreen() = 0;
};

}  // namespace tarvika
