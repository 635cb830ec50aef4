#include "app/menu_voice.h"
#include "recording_announcer.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tarvika {
namespace {

struct MenuVoiceTest : ::testing::Test {
    MenuVoiceTest()
    {
        const std::vector<echokeytype> names = {{98, "b\xE9"}, {115, "es"}, {104, "h\xE1"}, {83, "velk\xE9 es"}};
        std::copy(names.begin(), names.end(), keynames.begin());
    }
    std::string said(MenuItem item) const { return cp1250ToUtf8(voice.spoken(item)); }

    MainMenu menu;
    int languagebase = 1000;
    KeyNameTable keynames{};
    test::RecordingAnnouncer announcer;
    MenuVoice voice{menu, languagebase, keynames, announcer};
};

// An item is said as a reader says it: the caption without its mark or "...", the state of a
// check item, "disabled", and the shortcut named by the key name table (the small letter).
TEST_F(MenuVoiceTest, SaysCaptionStateAndShortcut)
{
    menu[MenuItem::BrailleKeyboard].checked = true;
    EXPECT_EQ(said(MenuItem::ProgramMenu), "Program");
    EXPECT_EQ(said(MenuItem::Start), "Spustit kontrol es");
    EXPECT_EQ(said(MenuItem::Exit), "Konec");
    EXPECT_EQ(said(MenuItem::Voice), "Hlas kontrol há");
    EXPECT_EQ(said(MenuItem::BrailleKeyboard), "Braillská klávesnice zaškrtnuto kontrol bé");
    EXPECT_EQ(said(MenuItem::UseSystemVoice), "Používat systémovou hlasovou službu nezaškrtnuto kontrol P")
        << "a letter without a key name is said as itself";
    EXPECT_EQ(cp1250ToUtf8(voice.caption(MenuItem::Voice)), "&Hlas...");

    menu[MenuItem::Start].enabled = false;
    menu[MenuItem::HelpMenu].enabled = false;
    EXPECT_EQ(said(MenuItem::Start), "Spustit nedostupné kontrol es");
    EXPECT_EQ(said(MenuItem::HelpMenu), "Nápověda nedostupné");

    languagebase = 2000;
    EXPECT_EQ(said(MenuItem::Start), "Start disabled control es");
}

// A menu is said as it is reached; an item cuts what is said, so the item of a menu just reached
// (or of another menu) comes with its menu; leaving the menus names the screen.
TEST_F(MenuVoiceTest, SaysTheMenuWithItsFirstItemAndEachItemReached)
{
    voice.menuReached(MenuItem::ProgramMenu);
    voice.itemReached(MenuItem::Start);
    voice.itemReached(MenuItem::Exit);
    voice.menuReached(MenuItem::SettingsMenu);
    voice.itemReached(MenuItem::Environment);
    voice.menuReached(MenuItem::SettingsMenu);  // Escape closes the menu, its name stays marked in the bar
    voice.menusLeft();
    voice.itemReached(MenuItem::About);  // the mouse, straight to an item

    std::vector<std::string> said;
    for (const std::string& entry : announcer.said) said.push_back(cp1250ToUtf8(entry));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Program", "Program | Spustit kontrol es", "Konec", "Nastavení",
                        "Nastavení | Prostředí kontrol E", "Nastavení", "Obrazovka", "Nápověda | O programu"}));
}

// Alt with a letter opens the first menu of the bar that has it, the next one while a menu with it
// is open, and leaves to an open menu its own item of that letter.
TEST_F(MenuVoiceTest, AcceleratorOpensMenusInTheBarsOrder)
{
    using Open = std::optional<MenuItem>;
    const struct {
        int base;
        char letter;
        Open open;
        Open opened;
    } cases[] = {
        {1000, 'P', std::nullopt, MenuItem::ProgramMenu},  // "&Program" before "Ná&pověda"
        {1000, 'P', MenuItem::ProgramMenu, MenuItem::HelpMenu},
        {1000, 'P', MenuItem::HelpMenu, MenuItem::ProgramMenu},
        {1000, 'P', MenuItem::SettingsMenu, std::nullopt},  // its item "&Používat systémovou hlasovou službu"
        {1000, 'S', std::nullopt, MenuItem::SettingsMenu},
        {1000, 'S', MenuItem::ProgramMenu, std::nullopt},  // its item "&Spustit"
        {1000, 'X', std::nullopt, std::nullopt},
        {2000, 'P', std::nullopt, MenuItem::ProgramMenu},
        {2000, 'P', MenuItem::ProgramMenu, MenuItem::HelpMenu},
        {3000, 'P', MenuItem::ProgramMenu, MenuItem::HelpMenu},  // "&Pomoc"
    };
    for (const auto& c : cases) {
        languagebase = c.base;
        EXPECT_EQ(voice.menuForAccelerator(c.letter, c.open), c.opened)
            << c.base << " " << c.letter << " open " << (c.open ? static_cast<int>(*c.open) : -1);
    }
}

TEST_F(MenuVoiceTest, FindsTheDisabledCommandOfAShortcut)
{
    EXPECT_EQ(voice.disabledShortcut('S'), std::nullopt);
    menu[MenuItem::Start].enabled = false;
    menu[MenuItem::Voice].enabled = false;
    EXPECT_EQ(voice.disabledShortcut('S'), MenuItem::Start);
    EXPECT_EQ(voice.disabledShortcut('H'), MenuItem::Voice);
    EXPECT_EQ(voice.disabledShortcut('B'), std::nullopt);
    EXPECT_EQ(voice.disabledShortcut('Q'), std::nullopt);
}

}  // namespace
}  // namespace tarvika
