/*
 * Assembles the built-in sound bank in memory: short sounds that play once, then looped tones
 * named by channel and set.
 */
#include "soundbank/default_bank.h"

#include "soundbank/click_waves.h"
#include "soundbank/tone_waves.h"

#include <string>

namespace tarvika {

std::vector<WaveItem> defaultSoundBank()
{
    std::vector<WaveItem> bank{
        {"beep", false, 0, beepWave()},         {"click2", false, 0, editClickWave()},
        {"click9", false, 0, tickClickWave()},  {"click13", false, 0, woodClickWave()},
        {"click16", false, 0, edgeClickWave()}, {"click19", false, 0, promptClickWave()},
    };
    // First channel of every set, then the further channels: "snd10", "snd11", ..., "snd21", ...
    for (int channel = 1; channel <= 4; ++channel) {
        for (const ToneSet& tones : toneSets()) {
            // A set joins only the rounds up to its channel count: with 2 channels, set 0 gives
            // "snd10" and "snd20", both holding the same wave.
            if (channel <= tones.channels)
                bank.push_back(
                    {"snd" + std::to_string(channel) + std::to_string(tones.set), true, 0, toneWave(tones.set)});
        }
    }
    return bank;
}

}  // namespace tarvika
