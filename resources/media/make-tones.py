#!/usr/bin/env python3
"""Writes the short cue sounds shipped as WAV (8 kHz is enough for a chime).

in.wav           the new-message chime: two rising notes
begin_record.wav recording starts: one short high note
end_record.wav   recording ends: one short low note
Run from this folder; the output is committed, so the build never needs it.
"""
import math
import struct
import wave

RATE = 16000


def tone(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        # A short fade in and out keeps the notes from clicking.
        env = min(1.0, i / (RATE * 0.005), (n - i) / (RATE * 0.02))
        out.append(volume * env * math.sin(2 * math.pi * freq * i / RATE))
    return out


def write(name, samples):
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


write("in.wav", tone(880, 0.12) + tone(1320, 0.18))
write("begin_record.wav", tone(1200, 0.12))
write("end_record.wav", tone(700, 0.12))
