#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tarvika::replay {

// Writes the replay's events, one JSON object a line; texts come in Windows-1250 and go out in UTF-8.
class Transcript {
public:
    explicit Transcript(std::ostream& out) : out_(out) {}

    void print(const std::string& cp1250, int mode);
    // Written on the screen without speech.
    void show(const std::string& cp1250, int mode);
    void clearScreen();
    void speak(const std::string& cp1250);
    void sound(const std::vector<double>& tones, double set, double ms);
    void click(double number);
    void beep();
    void sleep(int ms);
    void input(int mode);
    void end(const std::string& why);
    void endWithError(const std::string& cp1250Message);
    void saved(const std::vector<std::uint8_t>& bytes);

private:
    std::ostream& out_;
};

// A JSON string literal of UTF-8 text.
std::string jsonString(const std::string& utf8);
// A number as JSON: whole numbers without a fraction.
std::string jsonNumber(double value);

}  // namespace tarvika::replay
