#!/usr/bin/env python3
"""Writes the call screen's artwork (small SVG files), its ring and call.qrc beside this folder.

callBg.png            the screen's backdrop: a dark gradient
call_silence(_h)      the mute button, off and on
call_out(_h)          the loudspeaker button, off and on
callRing.mp3          the ring (WAV content under the name the screen asks for)
Run from this folder; the output is committed, so the build never needs it.
"""
import math
import os
import struct
import wave

GREEN = "#5bc2a4"
art = {}


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


art["callBg.png"] = svg(320, 568, '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                        '<stop offset="0" stop-color="#23414d"/><stop offset="1" stop-color="#0e1a20"/>'
                        '</linearGradient></defs><rect width="320" height="568" fill="url(#g)"/>')


def round_button(glyph, on):
    fill = GREEN if on else "none"
    return svg(40, 40, f'<circle cx="20" cy="20" r="18" fill="{fill}" stroke="#ffffff" stroke-width="2"/>{glyph}')


mic = ('<rect x="16" y="9" width="8" height="14" rx="4" fill="#ffffff"/>'
       '<path d="M 12 19 A 8 8 0 0 0 28 19" fill="none" stroke="#ffffff" stroke-width="2"/>'
       '<rect x="19" y="27" width="2" height="4" fill="#ffffff"/>'
       '<path d="M 11 11 L 29 29" stroke="#ffffff" stroke-width="2"/>')
speaker = ('<path d="M 10 16 L 15 16 L 21 11 L 21 29 L 15 24 L 10 24 Z" fill="#ffffff"/>'
           '<path d="M 24 15 A 6 6 0 0 1 24 25" fill="none" stroke="#ffffff" stroke-width="2"/>'
           '<path d="M 27 12 A 10 10 0 0 1 27 28" fill="none" stroke="#ffffff" stroke-width="2"/>')
art["call_silence"] = round_button(mic, False)
art["call_silence_h"] = round_button(mic, True)
art["call_out"] = round_button(speaker, False)
art["call_out_h"] = round_button(speaker, True)

here = os.path.dirname(os.path.abspath(__file__))
entries = []
for name, text in sorted(art.items()):
    stem = name[:-4] if name.endswith(".png") else name
    with open(os.path.join(here, stem + ".svg"), "w") as f:
        f.write(text)
    alias = name if name.endswith(".png") else name + ".svg"
    entries.append(f'    <file alias="{alias}">call/{stem}.svg</file>')

# The ring: two short bursts of a two-tone warble, then a pause; the player loops it.
RATE = 8000
samples = []
for burst in range(2):
    for i in range(int(RATE * 0.4)):
        env = min(1.0, i / (RATE * 0.01), (RATE * 0.4 - i) / (RATE * 0.02))
        freq = 440 if (i // (RATE // 20)) % 2 == 0 else 480
        samples.append(0.4 * env * math.sin(2 * math.pi * freq * i / RATE))
    samples += [0.0] * int(RATE * 0.2)
samples += [0.0] * int(RATE * 1.4)
with wave.open(os.path.join(here, "callRing.wav"), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))

with open(os.path.join(here, "..", "call.qrc"), "w") as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n'
            '  <!-- The call screen\'s artwork and ring under the names it asks for (made by call/make-call-art.py). -->\n'
            '  <qresource prefix="/images">\n' + "\n".join(entries) + "\n  </qresource>\n"
            '  <qresource prefix="/bundle">\n    <file alias="callRing.mp3">call/callRing.wav</file>\n  </qresource>\n'
            '</RCC>\n')
