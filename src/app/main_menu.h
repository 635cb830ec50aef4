#pragma once

#include <array>
#include <cstddef>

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

// What the menu shows; the window mirrors it after every command.
struct MainMenu {
    std::array<MenuItemState, static_cast<std::size_t>(MenuItem::Count)> items{};

    MenuItemState& operator[](MenuItem item) { return items[static_cast<std::size_t>(item)]; }
    const MenuItemState& operator[](MenuItem item) const { return items[static_cast<std::size_t>(item)]; }
};

}  // namespace tarvika
