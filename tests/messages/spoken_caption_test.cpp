#include "messages/spoken_caption.h"

#include <gtest/gtest.h>

namespace tarvika {
namespace {

TEST(SpokenCaption, DropsTheAcceleratorMarkAndKeepsALiteralAmpersand)
{
    const struct {
        const char* caption;
        const char* spoken;
        char accelerator;
    } cases[] = {
        {"&Ok", "Ok", 'O'},
        {"Povolit &hlas", "Povolit hlas", 'H'},
        {"U&kon\xE8it program", "Ukon\xE8it program", 'K'},  // Windows-1250 "Ukončit"
        {"Zvuky &Tarviky...", "Zvuky Tarviky...", 'T'},
        {"Tom && Jerry", "Tom & Jerry", 0},
        {"&& &a", "& a", 'A'},
        {"Zru\x9Ait", "Zru\x9Ait", 0},
        {"trailing&", "trailing", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spokenCaption(c.caption), c.spoken) << c.caption;
        EXPECT_EQ(acceleratorOf(c.caption), c.accelerator) << c.caption;
    }
}

}  // namespace
}  // namespace tarvika
