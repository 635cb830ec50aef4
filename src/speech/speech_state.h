#pragma once

namespace tarvika {

// The speech switches and the two speaking flags; the flags follow the engines' notices only.
struct SpeechState {
    bool voiceallowed = false;
    bool usesapi5 = false;
    bool engineready = false;
    bool sapi4speaking = false;
    bool sapi5speaking = false;
};

}  // namespace tarvika
