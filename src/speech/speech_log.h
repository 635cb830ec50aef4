#pragma once

#include <cstdio>
#include <string>

namespace tarvika {

// A record of what the program says and when, for tests that compare its voice with a screen
// reader's: one line per event, "<seconds since the epoch> <event> <text>", the text in UTF-8.
// Events: say (a text handed to the voice), stop (speech cut), start and end (the voice's own
// notices that it began and fell silent).
class SpeechLog {
public:
    // Appends to the file; a file that cannot be opened logs nothing.
    explicit SpeechLog(const std::string& path);
    ~SpeechLog();
    SpeechLog(const SpeechLog&) = delete;
    SpeechLog& operator=(const SpeechLog&) = delete;

    void write(const char* event, const std::string& cp1250Text = {});

private:
    std::FILE* file_ = nullptr;
};

}  // namespace tarvika
