// Every Czech and Slovak message of the table passes the language's dictionary (hunspell).
#include "messages/resource_localizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "text/cp1250.h"

namespace tarvika {
namespace {

// Names and file names that stand in the texts on purpose, and the few words of the fixed captions
// that the dictionaries lack ("Vlož data", "&Ok", "Braillská klávesnica").
const std::set<std::string> kAccepted = {"Tarvika", "Tarviky",   "Basicu",    "speech-dispatcher",
                                         "espeak-ng", "ram.dat",  "ini",       "czech",
                                         "Ok",        "data",     "Braillská", "braillská"};

bool isKeyword(const std::string& word)
{
    // BASIC's keywords (NEXT, GOSUB, FN) are written in capitals; a word of the language never is.
    if (word.size() < 2) return false;
    for (const char c : word)
        if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
    return true;
}

// The words of a message as a reader meets them: without "%1" marks and "&" accelerators, its
// "|"-joined parts apart, punctuation around a word dropped.
std::vector<std::string> wordsOf(std::string text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            ++i;
        } else if (text[i] == '&') {
        } else {
            plain += text[i] == '|' ? ' ' : text[i];
        }
    }
    static const std::string kPunctuation = ",.:;!?()\"'/\xE2\x80\x9E\xE2\x80\x9C";
    std::vector<std::string> words;
    std::size_t from = 0;
    while (from < plain.size()) {
        std::size_t end = plain.find_first_of(" /", from);
        if (end == std::string::npos) end = plain.size();
        std::string word = plain.substr(from, end - from);
        from = end + 1;
        while (!word.empty() && kPunctuation.find(word.back()) != std::string::npos) word.pop_back();
        while (!word.empty() && kPunctuation.find(word.front()) != std::string::npos) word.erase(0, 1);
        // The quotes „ and “ are three bytes each.
        for (const std::string quote : {"\xE2\x80\x9E", "\xE2\x80\x9C"}) {
            if (word.rfind(quote, 0) == 0) word.erase(0, quote.size());
            if (word.size() >= quote.size() && word.compare(word.size() - quote.size(), quote.size(), quote) == 0)
                word.erase(word.size() - quote.size());
        }
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

// The words hunspell does not know, each with the ids of the messages that hold it.
std::map<std::string, std::set<int>> misspelled(int base, const std::string& dictionary)
{
    std::map<std::string, std::set<int>> where;
    for (int number = 0; number < 1000; ++number) {
        const std::string text = TResourceLocalizer::GetString(base, number);
        if (text.empty()) continue;
        for (const std::string& word : wordsOf(cp1250ToUtf8(text))) {
            if (kAccepted.count(word) == 0 && !isKeyword(word)) where[word].insert(base + number);
        }
    }
    EXPECT_GT(where.size(), 100u) << "the table was not read";

    const std::filesystem::path list =
        std::filesystem::temp_directory_path() / ("tarvika-words-" + dictionary + "-" + std::to_string(::getpid()));
    {
        std::ofstream out(list);
        for (const auto& [word, ids] : where) out << word << '\n';
    }
    const std::string command = "hunspell -i UTF-8 -d " + dictionary + " -l < '" + list.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::map<std::string, std::set<int>> unknown;
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run: " << command;
    } else {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string word = line;
            while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
            const auto found = where.find(word);
            unknown[word] = found != where.end() ? found->second : std::set<int>{};
        }
        EXPECT_EQ(::pclose(pipe), 0) << command << " failed: is hunspell with the " << dictionary
                                     << " dictionary installed?";
    }
    std::filesystem::remove(list);
    return unknown;
}

std::string describe(const std::map<std::string, std::set<int>>& unknown)
{
    std::string text;
    for (const auto& [word, ids] : unknown) {
        text += "\n  " + word + " in";
        for (const int id : ids) text += " " + std::to_string(id);
    }
    return text;
}

TEST(Spelling, CzechMessagesAreCzechWords)
{
    const auto unknown = misspelled(1000, "cs_CZ");
    EXPECT_TRUE(unknown.empty()) << describe(unknown);
}

TEST(Spelling, SlovakMessagesAreSlovakWords)
{
    const auto unknown = misspelled(3000, "sk_SK");
    EXPECT_TRUE(unknown.empty()) << describe(unknown);
}

}  // namespace
}  // namespace tarvika
