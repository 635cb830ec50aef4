#pragma once

#include <array>
#include <cstddef>
#include <iterator>

namespace tarvika {

// The main window's menu, top to bottom.
enum class MenuItem : std::size_t {
    Programmenu,
    Startsubmenu,
    opensubmenu,
    exitsubmenu,
    settingsmenu,
    braillekeyboarditem,
    soundssubmenu,
    Voicesubmenu,
    usesapi5submenu,
    environmentsubmenu,
    helpmenu,
    aboutsubmenu,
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
    int message;
    bool opensDialog;
    char shortcut;
};

// The whole menu, top to bottom.
inline constexpr MenuEntry kMenuEntries[] = {
    {MenuItem::Programmenu, MenuItem::Programmenu, 2, false, 0},
    {MenuItem::Startsubmenu, MenuItem::Programmenu, 3, false, 'S'},
    {MenuItem::opensubmenu, MenuItem::Programmenu, 95, true, 'O'},
    {MenuItem::exitsubmenu, MenuItem::Programmenu, 33, false, 0},
    {MenuItem::settingsmenu, MenuItem::settingsmenu, 4, false, 0},
    {MenuItem::braillekeyboarditem, MenuItem::settingsmenu, 46, false, 'B'},
    {MenuItem::soundssubmenu, MenuItem::settingsmenu, 20, true, 'D'},
    {MenuItem::Voicesubmenu, MenuItem::settingsmenu, 38, true, 'H'},
    {MenuItem::usesapi5submenu, MenuItem::settingsmenu, 27, false, 'P'},
    {MenuItem::environmentsubmenu, MenuItem::settingsmenu, 5, true, 'E'},
    {MenuItem::helpmenu, MenuItem::helpmenu, 34, false, 0},
    {MenuItem::aboutsubmenu, MenuItem::helpmenu, 35, false, 0},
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
