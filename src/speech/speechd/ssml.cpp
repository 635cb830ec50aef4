/*
 * Wraps UTF-8 text as SSML, either escaped or unchanged.
 */
#include "speech/speechd/ssml.h"

namespace tarvika {

std::string plainTextAsSsml(std::string_view utf8)
{
    std::string ssml = "<speak>";
    for (char c : utf8) {
        // Going byte by byte is enough: in UTF-8 these three characters never occur inside a
        // longer sequence.
        switch (c) {
        case '&': ssml += "&amp;"; break;
        case '<': ssml += "&lt;"; break;
        case '>': ssml += "&gt;"; break;
        default: ssml += c;
        }
    }
    return ssml + "</speak>";
}

std::string markupAsSsml(std::string_view utf8)
{
    return "<speak>" + std::string(utf8) + "</speak>";
}

}  // namespace tarvika
