/*
 * Collects the .bas files of one folder into a sorted list, keeps one row as current and speaks as
 * it changes. open fills names_ and then goes through select, as later moves do, so current_ is
 * either -1 or a valid row. Names are converted from UTF-8 to Windows-1250 just before they are
 * spoken.
 */
#include "basic/program_list.h"

#include "messages/resource_localizer.h"
#include "text/cp1250.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace tarvika::basic {

namespace {

constexpr int kNoPrograms = 97;
constexpr int kLoaded = 98;

std::string lowered(std::string s)
{
    // tolower is undefined for a negative char, which a byte above 127 can be, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string withName(std::string pattern, const std::string& name)
{
    const std::size_t at = pattern.find("%1");
    if (at != std::string::npos) pattern.replace(at, 2, name);
    return pattern;
}

}  // namespace

bool ProgramList::open(const std::string& folder)
{
    folder_ = folder;
    names_.clear();
    current_ = -1;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and so ends in the no-programs message.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (lowered(entry.path().extension().string()) == ".bas" && entry.is_regular_file(ignored))
            names_.push_back(name);
    }
    std::sort(names_.begin(), names_.end(),
              [](const std::string& a, const std::string& b) { return lowered(a) < lowered(b); });
    if (names_.empty()) {
        speech_.stopspeech();
        speech_.speakasync(TResourceLocalizer::GetString(languagebase_, kNoPrograms));
        return false;
    }
    select(0);
    return true;
}

void ProgramList::select(int row)
{
    // A row outside the list changes nothing and does not cut the speech.
    if (row < 0 || row >= static_cast<int>(names_.size())) return;
    current_ = row;
    speech_.stopspeech();
    speech_.speakasync(utf8ToCp1250(names_[static_cast<std::size_t>(row)]));
}

std::string ProgramList::chosenPath() const
{
    if (current_ < 0) return {};
    const std::string& name = names_[static_cast<std::size_t>(current_)];
    // An empty folder was listed as ".", so the bare name already leads to the file.
    return folder_.empty() ? name : (std::filesystem::path(folder_) / name).string();
}

void ProgramList::announceLoaded(const std::string& path)
{
    speech_.stopspeech();
    speech_.speakasync(withName(TResourceLocalizer::GetString(languagebase_, kLoaded), utf8ToCp1250(programName(path))));
}

std::string programName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace tarvika::basic
