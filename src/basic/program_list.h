#pragma once

#include "speech/speech.h"

#include <string>
#include <vector>

namespace tarvika::basic {

// The open dialog's list of the .bas files in the programs folder, speaking itself: every move
// speaks the name it lands on. Qt-free; the dialog is its view.
class ProgramList {
public:
    ProgramList(Speech& speech, const int& languagebase) : speech_(speech), languagebase_(languagebase) {}

    // Lists the folder's programs ("" is the current folder), names in alphabetical order, and
    // speaks the first. False, after saying that there is none, when the folder holds no program.
    bool open(const std::string& folder);

    const std::vector<std::string>& names() const { return names_; }
    int current() const { return current_; }
    // The user moved to `row`: it is spoken, cutting what was being said.
    void select(int row);
    // The chosen program's path.
    std::string chosenPath() const;
    // Said once a program is loaded: "Program hello.bas loaded".
    void announceLoaded(const std::string& path);

private:
    Speech& speech_;
    const int& languagebase_;
    std::string folder_;
    std::vector<std::string> names_;
    int current_ = -1;
};

// The file name of a path, for the caption and for speech.
std::string programName(const std::string& path);

}  // namespace tarvika::basic
