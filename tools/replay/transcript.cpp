/*
 * Turns what happens in a replay into lines of JSON. Each event method writes one whole object and
 * its newline straight to the shared stream and keeps nothing back, so the order of calls is the
 * order of the transcript. Windows-1250 texts pass through cp1250ToUtf8 before jsonString quotes
 * them, and doubles go through jsonNumber.
 */
#include "transcript.h"

#include "text/cp1250.h"

#include <cmath>
#include <cstdio>

namespace tarvika::replay {

std::string jsonString(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value)
{
    char text[32];
    // A whole number below 1e15 prints exactly and fits the buffer: 880.0 gives 880. Larger ones
    // take the 17-digit form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (std::isfinite(value)) {
        // Seventeen significant digits let a reader get the same double back; 0.1 comes out as
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value);
    } else {
        // JSON has no literal for infinity or NaN.
        return "null";
    }
    return text;
}

void Transcript::print(const std::string& cp1250, int mode)
{
    out_ << R"({"ev":"print","text":)" << jsonString(cp1250ToUtf8(cp1250)) << R"(,"mode":)" << mode << "}\n";
}

void Transcript::show(const std::string& cp1250, int mode)
{
    out_ << R"({"ev":"print","text":)" << jsonString(cp1250ToUtf8(cp1250)) << R"(,"mode":)" << mode
         << R"(,"spoken":false})" << "\n";
}

void Transcript::clearScreen()
{
    out_ << R"({"ev":"cls"})" << "\n";
}

void Transcript::speak(const std::string& cp1250)
{
    out_ << R"({"ev":"speak","text":)" << jsonString(cp1250ToUtf8(cp1250)) << "}\n";
}

void Transcript::sound(const std::vector<double>& tones, double set, double ms)
{
    out_ << R"({"ev":"sound","tones":[)";
    for (std::size_t i = 0; i < tones.size(); ++i) out_ << (i ? "," : "") << jsonNumber(tones[i]);
    out_ << R"(],"set":)" << jsonNumber(set) << R"(,"ms":)" << jsonNumber(ms) << "}\n";
}

void Transcript::click(double number)
{
    out_ << R"({"ev":"click","n":)" << jsonNumber(number) << "}\n";
}

void Transcript::beep()
{
    out_ << R"({"ev":"beep"})" << "\n";
}

void Transcript::sleep(int ms)
{
    out_ << R"({"ev":"sleep","ms":)" << ms << "}\n";
}

void Transcript::input(int mode)
{
    out_ << R"({"ev":"input","mode":)" << mode << "}\n";
}

void Transcript::end(const std::string& why)
{
    out_ << R"({"ev":"end","why":)" << jsonString(why) << "}\n";
}

void Transcript::endWithError(const std::string& cp1250Message)
{
    out_ << R"({"ev":"end","why":"error","text":)" << jsonString(cp1250ToUtf8(cp1250Message)) << "}\n";
}

void Transcript::saved(const std::vector<std::uint8_t>& bytes)
{
    static const char* const digits = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) {
        // High half first: byte 175 becomes "af".
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    out_ << R"({"ev":"saved","hex":")" << hex << "\"}\n";
    out_.flush();
}

}  // namespace tarvika::replay
