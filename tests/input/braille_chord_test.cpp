/*
 * Presses keys in a KeyStateTable and checks the dot pattern that braillechord reads from it. The
 * pattern depends on which keys are down, not on the order in which they were pressed.
 */
#include "input/braille/braille_chord.h"
#include "input/keys/virtual_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvika {
namespace {

struct Case {
    std::vector<int> held;  // virtual-key codes, in the order pressed
    std::string pattern;
};

TEST(BrailleChord, HeldKeysGiveTheCellInAscendingDotOrder)
{
    // F, D, S give dots 1, 2, 3 and J, K, L give 4, 5, 6, so L, J, D, F reads 1246. Space counts
    // only when no dot key is held with it.
    const std::vector<Case> cases = {
        {{}, ""},
        {{'F'}, "1"},
        {{'L', 'J', 'D', 'F'}, "1246"},
        {{'F', 'D', 'S', 'J', 'K', 'L'}, "123456"},
        {{'K', 'S'}, "35"},
        {{vk::Space}, " "},
        {{vk::Space, 'F'}, "1"},
        {{'A', 'G'}, ""},           // keys of no dot
        {{'A', vk::Space}, " "},
        {{'L', 'A'}, "6"},
    };
    for (const Case& c : cases) {
        KeyStateTable keys;
        for (const int key : c.held) keys.press(key, 0);
        EXPECT_EQ(braillechord(keys), c.pattern) << "case with " << c.held.size() << " keys, expecting '" << c.pattern << "'";
    }
}

TEST(BrailleChord, ReleasedKeysNoLongerCount)
{
    KeyStateTable keys;
    keys.press('F', 41);
    keys.press('K', 45);
    keys.release('F', 41);
    // With F up again its dot 1 is gone, and K alone leaves dot 5.
    EXPECT_EQ(braillechord(keys), "5");
}

}  // namespace
}  // namespace tarvika
