#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xkb_context;
struct xkb_compose_table;
struct xkb_compose_state;

namespace tarvika {

// Letters typed with dead keys (´ then d, ˇ then D), composed from the keys in the order they come,
// by the compose table of the user's locale (the one the X input methods use).
class DeadKeyComposer {
public:
    // Loads the table of the current LC_CTYPE locale; without one it composes nothing.
    DeadKeyComposer();
    ~DeadKeyComposer();
    DeadKeyComposer(const DeadKeyComposer&) = delete;
    DeadKeyComposer& operator=(const DeadKeyComposer&) = delete;

    // The keysym of a pressed key. Returns the composed text (UTF-8) when the key ends a sequence;
    // nothing when it types as usual, starts or continues a sequence (a dead key) or breaks one.
    std::optional<std::string> press(std::uint32_t keysym);
    // Forgets a sequence under way.
    void reset();

private:
    xkb_context* context_ = nullptr;
    xkb_compose_table* table_ = nullptr;
    xkb_compose_state* state_ = nullptr;
};

}  // namespace tarvika
