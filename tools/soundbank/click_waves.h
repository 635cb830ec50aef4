#pragma once

#include <cstdint>
#include <vector>

namespace tarvika {

// The rate of every click and the beep.
constexpr std::uint32_t kClickRate = 44100;

// RIFF WAVE images of the short, not looped sounds.
std::vector<std::uint8_t> beepWave();
std::vector<std::uint8_t> editClickWave();    // "click2": editing keys
std::vector<std::uint8_t> tickClickWave();    // "click9": every key wait, first click of the dice rattle
std::vector<std::uint8_t> woodClickWave();    // "click13": second click of the dice rattle
std::vector<std::uint8_t> edgeClickWave();    // "click16": bumping into an edge
std::vector<std::uint8_t> promptClickWave();  // "click19": a prompt

}  // namespace tarvika
