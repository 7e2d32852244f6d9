#!/usr/bin/env python3
"""Writes the chat views' artwork as small SVG files and chat.qrc beside this folder.

Plain shapes in the app's colours: bubbles, toolbar buttons, voice frames, the level
pictures of the record view, the more panel's buttons and the message-state marks
(except the failed-send mark, which is common artwork).
Run from this folder; the output is committed, so the build never needs it.
"""
import os

GREEN = "#5bc2a4"
GREY = "#8c8c8c"
LIGHT = "#dcdcdc"
art = {}


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')


def circle_button(glyph, ring=GREY):
    return svg(36, 36, f'<circle cx="18" cy="18" r="16" fill="#ffffff" stroke="{ring}" stroke-width="1.5"/>\n{glyph}')


# Bubbles: a rounded box with the pointer near the top, on the side of the sender.
art["bubbleright"] = svg(50, 42, f'<rect x="1" y="1" width="40" height="40" rx="8" fill="#b5ead7" stroke="{GREEN}"/>'
                         f'<path d="M 41 14 L 49 18 L 41 22 Z" fill="#b5ead7" stroke="{GREEN}"/>')
art["bubbleleft"] = svg(50, 42, f'<rect x="9" y="1" width="40" height="40" rx="8" fill="#ffffff" stroke="{LIGHT}"/>'
                        f'<path d="M 9 14 L 1 18 L 9 22 Z" fill="#ffffff" stroke="{LIGHT}"/>')
art["messageToolbarBg"] = svg(20, 46, f'<rect width="20" height="46" fill="#f5f5f7"/>'
                              f'<rect width="20" height="1" fill="{LIGHT}"/>')
mic = f'<rect x="14" y="8" width="8" height="13" rx="4" fill="{GREY}"/><path d="M 11 17 A 7 7 0 0 0 25 17" fill="none" stroke="{GREY}" stroke-width="1.5"/><rect x="17" y="24" width="2" height="4" fill="{GREY}"/>'
art["ease_chat_record"] = circle_button(mic)
keys = "".join(f'<rect x="{9 + 5 * c}" y="{12 + 5 * r}" width="3" height="3" fill="{GREY}"/>'
               for r in range(2) for c in range(4)) + f'<rect x="12" y="23" width="12" height="2" fill="{GREY}"/>'
art["ease_chat_keyboard"] = circle_button(keys)
for name, colour in (("ease_chat_more", GREY), ("ease_chat_more_selected", GREEN)):
    art[name] = circle_button(f'<rect x="10" y="17" width="16" height="2" fill="{colour}"/>'
                              f'<rect x="17" y="10" width="2" height="16" fill="{colour}"/>', colour)
for name, colour in (("ease_chat_face", GREY), ("ease_chat_face_selected", GREEN)):
    art[name] = circle_button(f'<circle cx="13" cy="15" r="1.6" fill="{colour}"/><circle cx="23" cy="15" r="1.6" fill="{colour}"/>'
                              f'<path d="M 12 21 Q 18 27 24 21" fill="none" stroke="{colour}" stroke-width="1.5"/>', colour)


def waves(n, colour, flip):
    # The speaker and up to three arcs; frame 4 is the still picture with all three.
    t = ' transform="translate(25 0) scale(-1 1)"' if flip else ""
    arcs = "".join(f'<path d="M {6 + 5 * i} {12.5 - 4 - 3 * i} A {4 + 3 * i} {4 + 3 * i} 0 0 1 {6 + 5 * i} {12.5 + 4 + 3 * i}" '
                   f'fill="none" stroke="{colour}" stroke-width="2"/>' for i in range(max(0, n - 1)))
    return svg(25, 25, f'<g{t}><circle cx="4" cy="12.5" r="2.5" fill="{colour}"/>{arcs}</g>')


for i in range(1, 5):
    art[f"ease_chat_sender_audio_0{i}"] = waves(i, "#2f7f68", True)
    art[f"ease_chat_receiver_audio_0{i}"] = waves(i, GREY, False)
art["faceDelete"] = svg(40, 30, f'<path d="M 12 5 L 36 5 L 36 25 L 12 25 L 3 15 Z" fill="none" stroke="{GREY}" stroke-width="2"/>'
                        f'<path d="M 18 10 L 28 20 M 28 10 L 18 20" stroke="{GREY}" stroke-width="2"/>')
art["chat_location_preview"] = svg(95, 95, '<rect width="95" height="95" fill="#e8eef2"/>'
                                   + "".join(f'<rect x="0" y="{y}" width="95" height="1" fill="#c9d3da"/>' for y in (20, 45, 70))
                                   + "".join(f'<rect x="{x}" y="0" width="1" height="95" fill="#c9d3da"/>' for x in (25, 60))
                                   + '<path d="M 47 20 C 37 20 35 30 38 36 L 47 52 L 56 36 C 59 30 57 20 47 20 Z" fill="#e2574c"/>'
                                   '<circle cx="47" cy="30" r="4" fill="#ffffff"/>')
art["chat_video_play.png"] = svg(50, 50, '<circle cx="25" cy="25" r="23" fill="#000000" fill-opacity="0.45" stroke="#ffffff" stroke-width="2"/>'
                                 '<path d="M 19 14 L 37 25 L 19 36 Z" fill="#ffffff"/>')
# The failed-send mark ("messagesendfailure") sits among the common artwork: the chat
# list shows it too, before any conversation has loaded these resources.
art["ImageDownloadFail"] = svg(120, 120, f'<rect width="120" height="120" fill="#eeeeee"/>'
                               f'<path d="M 30 80 L 52 55 L 66 70 L 76 60 L 92 80 Z" fill="{LIGHT}"/>'
                               f'<circle cx="80" cy="42" r="7" fill="{LIGHT}"/>')
# The record view's level: a microphone beside a column of bars that fills with the level.
for n in range(1, 21):
    bars = "".join(f'<rect x="70" y="{100 - 5 * b}" width="{14 + b}" height="3" fill="#ffffff" fill-opacity="{1 if b < n else 0.25}"/>'
                   for b in range(20))
    art[f"VoiceSearchFeedback{n:03d}"] = svg(120, 130, '<rect x="30" y="20" width="26" height="50" rx="13" fill="#ffffff"/>'
                                             '<path d="M 22 55 A 21 21 0 0 0 64 55" fill="none" stroke="#ffffff" stroke-width="4"/>'
                                             '<rect x="41" y="76" width="4" height="20" fill="#ffffff"/>' + bars)


def panel_button(glyph, colour):
    return svg(60, 60, f'<rect x="1" y="1" width="58" height="58" rx="10" fill="#ffffff" stroke="{colour}"/>{glyph}')


camera = '<rect x="14" y="20" width="32" height="22" rx="3" fill="none" stroke="{c}" stroke-width="2"/><circle cx="30" cy="31" r="6" fill="none" stroke="{c}" stroke-width="2"/><rect x="24" y="16" width="12" height="4" fill="{c}"/>'
photo = '<rect x="14" y="16" width="32" height="28" fill="none" stroke="{c}" stroke-width="2"/><path d="M 16 42 L 26 30 L 33 37 L 38 32 L 44 42 Z" fill="{c}"/>'
pin = '<path d="M 30 14 C 21 14 19 23 22 29 L 30 46 L 38 29 C 41 23 39 14 30 14 Z" fill="none" stroke="{c}" stroke-width="2"/><circle cx="30" cy="24" r="4" fill="{c}"/>'
for base, glyph, selected in (("ChatBar_camera", camera, "ChatBar_cameraSelect"),
                              ("ChatBar_photo", photo, "ChatBar_photoSeclect"),
                              ("ChatBar_location", pin, "ChatBar_locationSeclect")):
    art[base] = panel_button(glyph.format(c=GREY), LIGHT)
    art[selected] = panel_button(glyph.format(c=GREEN), GREEN)

here = os.path.dirname(os.path.abspath(__file__))
entries = []
for name, text in sorted(art.items()):
    stem = name[:-4] if name.endswith(".png") else name
    with open(os.path.join(here, stem + ".svg"), "w") as f:
        f.write(text)
    alias = name if name.endswith(".png") else name + ".svg"
    entries.append(f'    <file alias="{alias}">chat/{stem}.svg</file>')
with open(os.path.join(here, "..", "chat.qrc"), "w") as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n'
            '  <!-- Artwork of the chat views under the names the app asks for (made by chat/make-art.py). -->\n'
            '  <qresource prefix="/images">\n' + "\n".join(entries) + "\n  </qresource>\n</RCC>\n")
