#pragma once

#include "app/messages/resource_localizer.h"
#include "host/qt_text.h"

namespace tarvika {

// Message `number` of the language at `base`, ready for a widget.
inline QString messageText(int base, int number) { return toQt(TResourceLocalizer::GetString(base, number)); }

}  // namespace tarvika
