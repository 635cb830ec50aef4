/*
 * Converts Windows-1250 text to a QString by way of UTF-8.
 */
#pragma once

#include "text/cp1250.h"

#include <QString>

#include <string>

namespace tarvika {

inline QString toQt(const std::string& cp1250) { return QString::fromStdString(cp1250ToUtf8(cp1250)); }

}  // namespace tarvika
