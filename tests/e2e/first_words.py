#!/usr/bin/python3
"""The first words after launch, and the first after the sound output has rested, are heard whole.

A sound server of the test's own, fresh as after login (a null sink no stream has woken yet), its
monitor recorded from before the launch. The caption said at start and a word printed once the
output has rested are compared with espeak-ng's own rendering of the same text: as long, within a
few hundredths of a second, and beginning as it does, not in the middle of the word.
Usage: first_words.py APP_DIR
"""
import array
import ctypes
import math
import os
import shutil
import subprocess
import sys
import time

from desktop import MAIN, RATE, Program, Recorder, SoundServer, key, xdo, workspace

APP = sys.argv[1]
WORD = "tarvika"
SOUNDS_OFF = b"[sounds]\r\ntarvikasounds=0\r\n"
FRAME = RATE // 100  # 10 ms
AUDIBLE = 300
LENGTH_TOLERANCE = 0.05  # seconds
GAP = 25  # frames: a pause that ends an utterance
ONSET = 25  # frames (250 ms) whose loudness contour must follow the engine's own


def rendered(text):
    """espeak-ng's own rendering of `text` with its Czech voice at its defaults, at RATE."""
    lib = ctypes.CDLL("libespeak-ng.so.1")
    assert lib.espeak_Initialize(2, 0, None, 0) == RATE, "espeak-ng renders at another rate"
    chunks = []
    callback_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(ctypes.c_short), ctypes.c_int, ctypes.c_void_p)

    def take(wav, count, events):
        if wav and count > 0:
            chunks.append(ctypes.string_at(wav, count * 2))
        return 0

    callback = callback_type(take)
    lib.espeak_SetSynthCallback(callback)
    assert lib.espeak_SetVoiceByName(b"cs") == 0, "espeak-ng has no Czech voice"
    data = text.encode()
    lib.espeak_Synth(ctypes.c_char_p(data), ctypes.c_size_t(len(data) + 1), 0, 1, 0, 1, None, None)
    lib.espeak_Synchronize()
    return array.array("h", b"".join(chunks))


def contour(samples):
    """The peak of every 10 ms frame of the first utterance: from the first audible frame to the
    last before a pause of GAP frames."""
    peaks = [max(abs(s) for s in samples[i:i + FRAME]) for i in range(0, len(samples) - FRAME + 1, FRAME)]
    audible = [i for i, p in enumerate(peaks) if p >= AUDIBLE]
    assert audible, "nothing audible"
    end = next((a for a, b in zip(audible, audible[1:]) if b - a > GAP), audible[-1])
    return peaks[audible[0]:end + 1]


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    mean_a, mean_b = sum(a) / n, sum(b) / n
    cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b))
    spread = math.sqrt(sum((x - mean_a) ** 2 for x in a) * sum((y - mean_b) ** 2 for y in b))
    return cov / spread if spread else 0.0


def assert_whole(heard, text, what):
    expected = contour(rendered(text))
    got = contour(heard)
    length, expected_length = len(got) / 100, len(expected) / 100
    # The recorded contour may stand a frame or two off the rendered one.
    likeness = max(correlation(got[shift:shift + ONSET], expected[:ONSET]) for shift in range(3))
    likeness = max(likeness, *(correlation(got[:ONSET], expected[shift:shift + ONSET]) for shift in range(3)))
    print(f"{what}: heard {length:.2f} s of {expected_length:.2f} s, onset likeness {likeness:.2f}")
    assert abs(length - expected_length) <= LENGTH_TOLERANCE, f"{what}: {length:.2f} s heard of {expected_length:.2f} s"
    assert likeness >= 0.8, f"{what}: the word does not begin as it should (likeness {likeness:.2f})"


def spoken_span(recorder, start, timeout=20):
    """The samples from `start` until the speech that began after it has fallen silent."""
    assert recorder.heard_since(start, timeout), "nothing was said"
    recorder.wait_for_silence()
    return recorder.samples(start)


def main():
    work = workspace("tarvika-first-words-")
    server = program = recorder = None
    try:
        server = SoundServer(work)
        recorder = Recorder(os.path.join(work, "heard.raw"), server.address)
        program = Program(APP, work, SOUNDS_OFF, {"PULSE_SERVER": server.address})
        with open(os.path.join(program.folder, "word.bas"), "w", encoding="utf-8") as bas:
            # Nothing more is said while the run waits.
            bas.write(f'10 PRINT "{WORD}"\n20 SLEEP 5000: GOTO 20\n')
        program.process = subprocess.Popen(["./tarvika", "word.bas"], cwd=program.folder, env=program.env,
                                           stderr=subprocess.DEVNULL)
        caption_start = recorder.now()
        program.window = xdo("search", "--sync", "--onlyvisible", "--name", MAIN).split()[0]
        caption = xdo("getwindowname", program.window).strip()
        assert_whole(spoken_span(recorder, caption_start), caption, "the caption at start")

        # Past the output's idle pause: it rests, and the word printed wakes it.
        time.sleep(4)
        start = recorder.now()
        key(program.window, "ctrl+s")
        assert_whole(spoken_span(recorder, start), WORD, "the first word after a rest")
        print("ok")
    finally:
        if program is not None:
            program.kill()
        if recorder is not None:
            recorder.stop()
        if server is not None:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


main()
