/*
 * Feeds keysyms into an xkbcommon compose state that persists between presses and hands out text
 * only when a sequence completes. If a step of the setup fails, state_ stays null and press
 * returns nothing.
 */
#include "input/qt/dead_key_composer.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>

namespace tarvika {

DeadKeyComposer::DeadKeyComposer()
{
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) return;
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    table_ = xkb_compose_table_new_from_locale(context_, locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table_) state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

DeadKeyComposer::~DeadKeyComposer()
{
    // The unref functions accept null, so a partly built composer is released too.
    xkb_compose_state_unref(state_);
    xkb_compose_table_unref(table_);
    xkb_context_unref(context_);
}

std::optional<std::string> DeadKeyComposer::press(std::uint32_t keysym)
{
    if (!state_ || keysym == XKB_KEY_NoSymbol) return std::nullopt;
    // Modifier keys are ignored here, so Shift between a dead key and its letter does not break
    // the sequence.
    if (xkb_compose_state_feed(state_, keysym) == XKB_COMPOSE_FEED_IGNORED) return std::nullopt;
    if (xkb_compose_state_get_status(state_) != XKB_COMPOSE_COMPOSED) return std::nullopt;
    char text[64] = {};
    if (xkb_compose_state_get_utf8(state_, text, sizeof text) <= 0)
        xkb_keysym_to_utf8(xkb_compose_state_get_one_sym(state_), text, sizeof text);
    // Must follow the reading of the result, which it discards.
    xkb_compose_state_reset(state_);
    if (text[0] == '\0') return std::nullopt;
    return std::string(text);
}

void DeadKeyComposer::reset()
{
    if (state_) xkb_compose_state_reset(state_);
}

}  // namespace tarvika
