#pragma once

#include "app/main_menu.h"
#include "input/echo/key_names.h"
#include "speech/announcer.h"

#include <optional>
#include <string>

namespace tarvika {

// What the main window's menus say, and which menu an accelerator opens. The window reports the
// menu or item that became current; without a screen reader it is said (the reader says it
// otherwise): its caption as a reader says it, "checked" or "not checked" for a check item,
// "disabled" where it is, and its shortcut, the letter named as the key name table names it.
class MenuVoice {
public:
    MenuVoice(const MainMenu& menu, const int& languagebase, const KeyNameTable& keynames, Announcer& announcer);

    // The caption as the menu shows it (accelerator mark and "..." included).
    std::string caption(MenuItem item) const;
    // The menu or item as it is said.
    std::string spoken(MenuItem item) const;

    // A menu of the bar became current (opened, or marked in the bar).
    void menuReached(MenuItem menu);
    // An item of an open menu became current.
    void itemReached(MenuItem item);
    // The menus were left for the screen with Escape.
    void menusLeft();

    // The menu of the bar that Alt with `letter` (A to Z) opens while `open` is the current menu
    // (none: the bar is closed): the first in the bar's order with that accelerator, or the next
    // one after `open` that has it. Nothing when no menu has it or when an item of the open menu
    // has it (the menu chooses that item).
    std::optional<MenuItem> menuForAccelerator(char letter, std::optional<MenuItem> open) const;

    // The disabled item whose shortcut is Ctrl with `letter`, if there is one.
    std::optional<MenuItem> disabledShortcut(char letter) const;

private:
    std::string message(MessageId number) const;
    std::string shortcutName(char letter) const;

    const MainMenu& menu_;
    const int& languagebase_;
    const KeyNameTable& keynames_;
    Announcer& announcer_;
    // The menu said last, and whether nothing has been said since.
    std::optional<MenuItem> menuSaid_;
    bool menuJustSaid_ = false;
};

}  // namespace tarvika
