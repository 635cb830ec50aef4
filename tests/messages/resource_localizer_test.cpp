#include "messages/resource_localizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/cp1250.h"

namespace tarvika {
namespace {

constexpr int kBases[] = {1000, 2000, 3000};
constexpr int kMessageCount = 47;

TEST(ResourceLocalizer, ListsTheThreeLanguagesInOrder) {
    const auto languages = TResourceLocalizer::ListLanguages();
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].name, "\xC8" "e\x9Atina");  // Čeština in Windows-1250
    EXPECT_EQ(languages[0].base, 1000);
    EXPECT_EQ(languages[1].name, "English");
    EXPECT_EQ(languages[1].base, 2000);
    EXPECT_EQ(languages[2].name, "Sloven\xE8ina");
    EXPECT_EQ(languages[2].base, 3000);
}

TEST(ResourceLocalizer, GivesExactTexts) {
    struct Case {
        int base;
        int number;
        std::string utf8;
    };
    const Case cases[] = {
        {2000, 1, "Tarvika Basic Interpreter"},
        {1000, 1, "Překladač Tarvika Basicu"},
        {1000, 6, "Provedené změny se projeví až poté, co znovu spustíte program."},
        {2000, 6, "Your changes will be applied after you restart the program."},
        {3000, 14, "&Rýchlosť"},
        {1000, 17, "Za&vřít"},
        {3000, 18, "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."},
        {2000, 24, "english"},
        {2000, 25, "ready"},
        {3000, 32, "stĺpec"},
        {1000, 34, "Ná&pověda"},
        {2000, 37, "version"},
        {3000, 40, "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},
        {2000, 43, "Can't find the voice specified in the ini file:"},
        {3000, 46, "&Braillská klávesnica"},
    };
    for (const Case& c : cases) {
        const std::string text = TResourceLocalizer::GetString(c.base, c.number);
        EXPECT_EQ(cp1250ToUtf8(text), c.utf8) << c.base + c.number;
    }
    // The bytes handed out are Windows-1250, not UTF-8.
    EXPECT_EQ(TResourceLocalizer::GetString(3000, 3), "&Spusti\x9D");
    EXPECT_EQ(TResourceLocalizer::GetString(3000, 29), "pr\xE1zdny riadok");
    // Asked for by name.
    EXPECT_EQ(TResourceLocalizer::GetString(2000, MessageId::EnterData), "Enter data");
}

TEST(ResourceLocalizer, MissingIdsGiveEmptyText) {
    const std::pair<int, int> cases[] = {
        {1500, 0}, {1500, 6}, {4000, 0}, {4000, 1}, {0, 0}, {-1000, 0},
        {1000, kMessageCount}, {2000, kMessageCount}, {3000, kMessageCount}, {1000, -1},
    };
    for (const auto& [base, number] : cases) {
        EXPECT_EQ(TResourceLocalizer::GetString(base, number), "") << base << " + " << number;
    }
}

// A message is added in all three languages or in none: for every number below a language's
// next base, the three texts exist together.
TEST(ResourceLocalizer, EveryMessageExistsInEveryLanguage) {
    int found = 0;
    for (int n = 0; n < 1000; ++n) {
        const int languages = static_cast<int>(std::count_if(std::begin(kBases), std::end(kBases), [n](int base) {
            return !TResourceLocalizer::GetString(base, n).empty();
        }));
        EXPECT_TRUE(languages == 0 || languages == 3) << "message " << n << " is in " << languages << " languages";
        if (languages == 0) continue;
        ++found;
        for (const int base : kBases) {
            const std::string text = TResourceLocalizer::GetString(base, n);
            EXPECT_LE(text.size(), 255u) << base + n;
            // No text uses '?', so one here is a character that had no Windows-1250 form.
            EXPECT_EQ(text.find('?'), std::string::npos) << base + n;
            // Czech and Slovak say it in their own words.
            if (base != 2000 && n >= 50) {
                EXPECT_NE(text, TResourceLocalizer::GetString(2000, n)) << base + n;
            }
        }
    }
    EXPECT_GE(found, kMessageCount);
}

}  // namespace
}  // namespace tarvika
