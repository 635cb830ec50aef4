/*
 * Runs sample pieces through LeadingSilence and compares the joined output with the samples that
 * should be played. The case table covers where the cut falls, also when silence and sound are
 * split over several pieces. The second test covers the state carried from one utterance to the
 * next.
 */
#include "speech/espeak/leading_silence.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvika {
namespace {

// At 4000 samples a second a millisecond is 4 samples.
std::vector<std::int16_t> passAll(LeadingSilence& trim, const std::vector<std::vector<std::int16_t>>& pieces)
{
    std::vector<std::int16_t> out;
    for (const auto& piece : pieces) {
        const auto passed = trim.pass(piece);
        out.insert(out.end(), passed.begin(), passed.end());
    }
    return out;
}

TEST(LeadingSilence, KeepsTheLastMillisecondBeforeTheFirstSound)
{
    // Four samples are kept: the first case has ten quiet ones before 500, so six zeros are
    // dropped and 1, 2, 3, 4 stay.
    const struct {
        std::vector<std::vector<std::int16_t>> pieces;
        std::vector<std::int16_t> played;
    } cases[] = {
        {{{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 500, 0, 7}}, {1, 2, 3, 4, 500, 0, 7}},
        // The kept millisecond reaches back into earlier pieces.
        {{{0, 5, 0}, {6, 0}, {-9, 100}, {0, 0}}, {0, 6, 0, -9, 100, 0, 0}},
        {{{0, 2}, {-64, 64, 65}}, {0, 2, -64, 64, 65}},
        // Sound from the first sample on, and all silence.
        {{{300, 0}, {0}}, {300, 0, 0}},
        {{{0, 0, 0}, {1, 1, 1, 1, 1}}, {}},
    };
    for (const auto& c : cases) {
        LeadingSilence trim(4000);
        EXPECT_EQ(passAll(trim, c.pieces), c.played);
    }
}

TEST(LeadingSilence, EachUtteranceIsTrimmedAfresh)
{
    LeadingSilence trim(4000);
    EXPECT_EQ(passAll(trim, {{0, 0, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0}}), (std::vector<std::int16_t>{0, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0}));
    // Until this call zeros pass freely, as the six after 900 do.
    trim.nextUtterance();
    EXPECT_EQ(passAll(trim, {{0, 0, 0, 0, 0, 0, 0, 800}}), (std::vector<std::int16_t>{0, 0, 0, 0, 800}));
}

}  // namespace
}  // namespace tarvika
