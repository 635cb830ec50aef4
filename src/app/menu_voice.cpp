/*
 * Builds the texts spoken for menus and finds the menu or command that belongs to a typed letter.
 * Captions come from the message table at the current language base and are combined with the
 * state held in the menu, so each announcement reflects both at the moment it is made. The reports
 * of menus and items share a small memory of the menu last said, which decides whether an item is
 * announced alone or after its menu's name.
 */
#include "app/menu_voice.h"

#include "messages/resource_localizer.h"
#include "messages/spoken_caption.h"


namespace tarvika {

namespace {

constexpr const char* kOpensDialog = "...";

bool isCheckItem(MenuItem item)
{
    return item == MenuItem::BrailleKeyboard || item == MenuItem::UseSystemVoice;
}

}  // namespace

// The four arguments are held by reference and must outlive this object. Since the language base
// is not copied, a change of it shows in the next text built.
MenuVoice::MenuVoice(const MainMenu& menu, const int& languagebase, const KeyNameTable& keynames,
                     Announcer& announcer)
    : menu_(menu), languagebase_(languagebase), keynames_(keynames), announcer_(announcer)
{
}

std::string MenuVoice::message(MessageId number) const
{
    return TResourceLocalizer::GetString(languagebase_, number);
}

std::string MenuVoice::caption(MenuItem item) const
{
    const MenuEntry& entry = menuEntry(item);
    return message(entry.message) + (entry.opensDialog ? kOpensDialog : "");
}

std::string MenuVoice::shortcutName(char letter) const
{
    // The letter of a shortcut is typed without Shift: it is named as the small letter.
    const auto small = static_cast<std::uint8_t>(letter - 'A' + 'a');
    const echokeytype* key = findkeyname(keynames_, small);
    // A letter that the table lacks, or lists with an empty name, is spoken as itself.
    const std::string name = key && !key->name.empty() ? key->name : std::string(1, letter);
    return message(MessageId::ControlKey) + " " + name;
}

// The parts follow a fixed order: caption, check state, "disabled", shortcut. An entry whose
// shortcut is zero has none, so nothing is added for it.
std::string MenuVoice::spoken(MenuItem item) const
{
    const MenuEntry& entry = menuEntry(item);
    const MenuItemState& state = menu_[item];
    std::string text = spokenCaption(message(entry.message));
    if (isCheckItem(item)) text += " " + message(state.checked ? MessageId::Checked : MessageId::NotChecked);
    if (!state.enabled) text += " " + message(MessageId::MenuItemDisabled);
    if (entry.shortcut) text += " " + shortcutName(entry.shortcut);
    return text;
}

void MenuVoice::menuReached(MenuItem menu)
{
    menuSaid_ = menu;
    menuJustSaid_ = true;
    announcer_.announce({spoken(menu)});
}

// After the menus were left, the remembered menu is empty and differs from any real one, so the
// next item is again preceded by its menu's name. A second item in the same menu is said alone.
void MenuVoice::itemReached(MenuItem item)
{
    const MenuItem menu = menuEntry(item).menu;
    // The item cuts what is being said: a menu just opened is said again before its first item.
    if (menuSaid_ != menu || menuJustSaid_) announcer_.announce({spoken(menu), spoken(item)});
    else announcer_.announce({spoken(item)});
    menuSaid_ = menu;
    menuJustSaid_ = false;
}

void MenuVoice::menusLeft()
{
    menuSaid_.reset();
    menuJustSaid_ = false;
    announcer_.announce({message(MessageId::Screen)});
}

// Walks the table once, keeping the first matching bar menu and the first match behind the open
// one. If two bar menus share a letter and the first is open, the second is returned; with the
// second open, the search wraps round to the first.
std::optional<MenuItem> MenuVoice::menuForAccelerator(char letter, std::optional<MenuItem> open) const
{
    std::optional<MenuItem> first;
    std::optional<MenuItem> afterOpen;
    bool openPassed = false;
    for (const MenuEntry& entry : kMenuEntries) {
        const bool matches = acceleratorOf(message(entry.message)) == letter;
        if (!isBarMenu(entry.item)) {
            // An item of the open menu wins even when a bar menu has already matched, which is why
            // the result is not returned before the loop ends.
            if (matches && entry.menu == open) return std::nullopt;
            continue;
        }
        if (matches && !first) first = entry.item;
        if (matches && openPassed && !afterOpen) afterOpen = entry.item;
        // Set after the check above, so the open menu never counts as its own successor.
        if (entry.item == open) openPassed = true;
    }
    return afterOpen ? afterOpen : first;
}

std::optional<MenuItem> MenuVoice::disabledShortcut(char letter) const
{
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.shortcut == letter && !menu_[entry.item].enabled) return entry.item;
    }
    return std::nullopt;
}

}  // namespace tarvika
