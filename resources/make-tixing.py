#!/usr/bin/env python3
"""Writes tixing.wav, the alert of the warning card: a soft two-note chime.

Run it again only to change the sound; the WAV beside it is what ships.
    python3 make-tixing.py tixing.wav
"""
import math
import struct
import sys
import wave

RATE = 22050


def bell(freq, start, length, gain):
    """A struck note: a few harmonics, a short attack and a long decay."""
    notes = []
    for i in range(int(length * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.006)
        decay = math.exp(-t * 5.5)
        s = (math.sin(2 * math.pi * freq * t)
             + 0.35 * math.sin(2 * math.pi * 2 * freq * t) * math.exp(-t * 4)
             + 0.12 * math.sin(2 * math.pi * 3.01 * freq * t) * math.exp(-t * 9))
        notes.append((int(start * RATE) + i, gain * attack * decay * s))
    return notes


def main(path):
    total = int(1.1 * RATE)
    mix = [0.0] * total
    for start, freq in ((0.0, 1046.5), (0.22, 784.0)):  # C6, then G5
        for i, v in bell(freq, start, 1.1 - start, 0.42):
            if i < total:
                mix[i] += v
    fade = int(0.05 * RATE)
    for i in range(fade):
        mix[total - 1 - i] *= i / fade
    peak = max(abs(v) for v in mix)
    frames = b"".join(struct.pack("<h", int(v / peak * 0.7 * 32767)) for v in mix)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tixing.wav")
