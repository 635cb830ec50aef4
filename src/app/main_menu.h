#pragma once

#include "messages/message_id.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace tarvika {

// The main window's menu, top to bottom.
enum class MenuItem : std::size_t {
    ProgramMenu,
    Start,
    Open,
    Exit,
    SettingsMenu,
    BrailleKeyboard,
    Sounds,
    Voice,
    UseSystemVoice,
    Environment,
    HelpMenu,
    About,
    Count
};

struct MenuItemState {
    bool enabled = true;
    bool checked = false;
};

// Where an item stands and what it shows: the menu of the bar it belongs to (a menu of the bar
// names itself), the message of its caption, "..." after it when it opens a dialog, and the letter
// of its Ctrl shortcut (0: none).
struct MenuEntry {
    MenuItem item;
    MenuItem menu;
    MessageId message;
    bool opensDialog;
    char shortcut;
};

// The whole menu, top to bottom.
inline constexpr MenuEntry kMenuEntries[] = {
    {MenuItem::ProgramMenu, MenuItem::ProgramMenu, MessageId::ProgramMenu, false, 0},
    {MenuItem::Start, MenuItem::ProgramMenu, MessageId::StartItem, false, 'S'},
    {MenuItem::Open, MenuItem::ProgramMenu, MessageId::OpenItem, true, 'O'},
    {MenuItem::Exit, MenuItem::ProgramMenu, MessageId::ExitItem, false, 0},
    {MenuItem::SettingsMenu, MenuItem::SettingsMenu, MessageId::SettingsMenu, false, 0},
    {MenuItem::BrailleKeyboard, MenuItem::SettingsMenu, MessageId::BrailleKeyboardItem, false, 'B'},
    {MenuItem::Sounds, MenuItem::SettingsMenu, MessageId::SoundsItem, true, 'D'},
    {MenuItem::Voice, MenuItem::SettingsMenu, MessageId::VoiceItem, true, 'H'},
    {MenuItem::UseSystemVoice, MenuItem::SettingsMenu, MessageId::UseSystemVoiceItem, false, 'P'},
    {MenuItem::Environment, MenuItem::SettingsMenu, MessageId::EnvironmentItem, true, 'E'},
    {MenuItem::HelpMenu, MenuItem::HelpMenu, MessageId::HelpMenu, false, 0},
    {MenuItem::About, MenuItem::HelpMenu, MessageId::AboutItem, false, 0},
};
static_assert(std::size(kMenuEntries) == static_cast<std::size_t>(MenuItem::Count));

constexpr const MenuEntry& menuEntry(MenuItem item)
{
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.item == item) return entry;
    }
    return kMenuEntries[0];
}

// A menu of the bar, not an item inside one.
constexpr bool isBarMenu(MenuItem item) { return menuEntry(item).menu == item; }

// What the menu shows; the window mirrors it after every command.
struct MainMenu {
    std::array<MenuItemState, static_cast<std::size_t>(MenuItem::Count)> items{};

    MenuItemState& operator[](MenuItem item) { return items[static_cast<std::size_t>(item)]; }
    const MenuItemState& operator[](MenuItem item) const { return items[static_cast<std::size_t>(item)]; }
};

}  // namespace tarvika
