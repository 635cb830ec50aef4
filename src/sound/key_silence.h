#pragma once

#include "sound/device_sounds.h"
#include "speech/speech.h"

namespace tarvika {

// A key went down while the program speaks or holds a tone: the speech is cut (when `cutSpeech`)
// and a waiting tone ends at once, so the key is answered without delay.
inline void silenceForKey(Speech& speech, DeviceSounds& sounds, bool cutSpeech = true)
{
    if (cutSpeech) speech.stopspeech();
    if (sounds.soundwaiting()) sounds.TimerTimer();
}

}  // namespace tarvika
