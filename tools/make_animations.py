#!/usr/bin/env python3
"""Draws the animated GIFs of Qor's main window: the activity pictures (connecting, reading,
deleting, virus) and the page headers, in Portuguese and in English.

Usage: make_animations.py [OUTPUT_FOLDER]   (default: data/imagens beside this script's parent)

The drawing is deterministic, so running it again gives the same files. It needs Pillow
(Debian package python3-pil), which the build does not install: its GIFs are committed.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ACTIVITY_SIZE = (210, 40)
HEADER_SIZE = (320, 40)
FRAME_MS = 140

INK = (32, 48, 96)
PAPER = (255, 255, 255)
ENVELOPE = (250, 236, 180)
ENVELOPE_EDGE = (150, 110, 40)
ACCENT = (30, 120, 220)
RED = (210, 40, 40)
GREEN = (40, 160, 70)
GREY = (120, 120, 130)


def find_font(size):
    for path in (
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
        "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
    ):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


FONT = find_font(14)
HEADER_FONT = find_font(17)


def background(size, header):
    """A soft horizontal gradient: blue to white for page headers, plain white otherwise."""
    image = Image.new("RGB", size, PAPER)
    if header:
        draw = ImageDraw.Draw(image)
        width, height = size
        for x in range(width):
            t = x / max(1, width - 1)
            colour = tuple(int(a + (b - a) * t) for a, b in zip((10, 36, 106), (220, 232, 250)))
            draw.line([(x, 0), (x, height)], fill=colour)
    return image


def envelope(draw, x, y, w=26, h=18, fill=ENVELOPE):
    draw.rectangle([x, y, x + w, y + h], fill=fill, outline=ENVELOPE_EDGE)
    draw.line([(x, y), (x + w // 2, y + h * 3 // 5), (x + w, y)], fill=ENVELOPE_EDGE, width=1)


def text(draw, xy, word, header):
    font = HEADER_FONT if header else FONT
    colour = PAPER if header else INK
    if header:
        draw.text((xy[0] + 1, xy[1] + 1), word, font=font, fill=(0, 0, 40))
    draw.text(xy, word, font=font, fill=colour)


# Each icon drawer paints frame i of n into a 36x36 box at (x, y).


def icon_connecting(draw, x, y, i, n):
    # A screen, a globe and packets travelling between them.
    draw.rectangle([x, y + 10, x + 10, y + 20], fill=(200, 220, 240), outline=INK)
    draw.line([(x + 5, y + 20), (x + 5, y + 24)], fill=INK)
    cx, cy, r = x + 28, y + 15, 8
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(170, 210, 250), outline=INK)
    draw.ellipse([cx - 3, cy - r, cx + 3, cy + r], outline=INK)
    draw.line([(cx - r, cy), (cx + r, cy)], fill=INK)
    for k in range(3):
        t = ((i + k * n / 3) % n) / n
        px = x + 12 + t * 6
        draw.ellipse([px - 1, y + 14, px + 1, y + 16], fill=ACCENT if k != i % 3 else GREEN)


def icon_reading_body(draw, x, y, i, n):
    # A letter rising out of its envelope, its lines appearing one by one.
    rise = int(8 * min(1.0, i / (n / 2)))
    draw.rectangle([x + 5, y + 12 - rise, x + 25, y + 28 - rise], fill=PAPER, outline=GREY)
    for k in range(min(3, max(0, i - n // 2 + 1))):
        draw.line([(x + 8, y + 15 - rise + 4 * k), (x + 22, y + 15 - rise + 4 * k)], fill=INK)
    envelope(draw, x + 2, y + 18)
    draw.polygon([(x + 31, y + 4 + i % 3), (x + 35, y + 10 + i % 3), (x + 27, y + 10 + i % 3)],
                 fill=ACCENT)


def icon_deleting(draw, x, y, i, n):
    # An envelope falling into a bin.
    t = i / (n - 1)
    envelope(draw, x + 8, y + int(-2 + 14 * t), w=18, h=12)
    draw.rectangle([x + 6, y + 16, x + 28, y + 34], fill=(200, 200, 205), outline=INK)
    for k in range(3):
        draw.line([(x + 11 + 6 * k, y + 19), (x + 11 + 6 * k, y + 31)], fill=GREY)
    lid_tilt = 4 if i < n - 1 else 0
    draw.line([(x + 4, y + 15 - lid_tilt), (x + 30, y + 15)], fill=INK, width=2)


def icon_reading_header(draw, x, y, i, n):
    # A magnifier passing over the envelope's first lines.
    envelope(draw, x + 2, y + 8, w=30, h=22)
    draw.line([(x + 6, y + 24), (x + 20, y + 24)], fill=GREY)
    mx = x + 6 + int(20 * (0.5 - 0.5 * math.cos(2 * math.pi * i / n)))
    draw.ellipse([mx - 5, y + 4, mx + 5, y + 14], outline=INK, width=2)
    draw.line([(mx + 4, y + 13), (mx + 8, y + 18)], fill=INK, width=3)


def icon_virus(draw, x, y, i, n):
    # A bug inside a pulsing warning ring.
    pulse = 2 * math.sin(2 * math.pi * i / n)
    r = 16 + pulse
    cx, cy = x + 18, y + 18
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline=RED, width=2)
    draw.ellipse([cx - 6, cy - 8, cx + 6, cy + 8], fill=(60, 140, 60), outline=INK)
    for k in (-4, 0, 4):
        draw.line([(cx - 6, cy + k), (cx - 11, cy + k - 2)], fill=INK)
        draw.line([(cx + 6, cy + k), (cx + 11, cy + k - 2)], fill=INK)
    draw.ellipse([cx - 3, cy - 12, cx + 3, cy - 7], fill=INK)


def icon_inbox(draw, x, y, i, n):
    # An envelope dropping into a tray.
    drop = int(10 * abs(math.sin(math.pi * i / n)))
    envelope(draw, x + 6, y + 2 + drop, w=22, h=14)
    draw.polygon([(x + 2, y + 22), (x + 34, y + 22), (x + 30, y + 34), (x + 6, y + 34)],
                 fill=(230, 240, 255), outline=INK)


def icon_accounts(draw, x, y, i, n):
    # A person with an envelope that bobs beside them.
    draw.ellipse([x + 4, y + 4, x + 16, y + 16], fill=(240, 200, 160), outline=INK)
    draw.pieslice([x, y + 16, x + 20, y + 40], 180, 360, fill=ACCENT, outline=INK)
    bob = int(2 * math.sin(2 * math.pi * i / n))
    envelope(draw, x + 18, y + 14 + bob, w=16, h=11)


def icon_filters(draw, x, y, i, n):
    # A funnel with drops passing through.
    draw.polygon([(x + 2, y + 4), (x + 34, y + 4), (x + 21, y + 20), (x + 21, y + 30),
                  (x + 15, y + 34), (x + 15, y + 20)], fill=(250, 250, 255), outline=INK)
    for k in range(2):
        dy = (i * 4 + k * 12) % 20
        draw.ellipse([x + 16, y + 14 + dy, x + 20, y + 18 + dy], fill=ACCENT)


def icon_deleted(draw, x, y, i, n):
    # A bin whose lid lifts to show the envelopes inside.
    draw.rectangle([x + 6, y + 14, x + 30, y + 34], fill=(200, 200, 205), outline=INK)
    lift = int(4 * abs(math.sin(math.pi * i / n)))
    envelope(draw, x + 10, y + 10 + 4 - lift, w=16, h=10)
    draw.line([(x + 3, y + 13 - lift), (x + 33, y + 13 - lift)], fill=INK, width=2)
    draw.rectangle([x + 15, y + 10 - lift, x + 21, y + 12 - lift], outline=INK)


def icon_blacklist(draw, x, y, i, n):
    # A list crossed by a "no entry" sign that fades in and out.
    draw.rectangle([x + 4, y + 2, x + 26, y + 34], fill=PAPER, outline=INK)
    for k in range(5):
        draw.line([(x + 8, y + 7 + 6 * k), (x + 22, y + 7 + 6 * k)], fill=(30, 30, 30), width=2)
    if i % n < n - 2:
        draw.ellipse([x + 16, y + 16, x + 34, y + 34], outline=RED, width=3)
        draw.line([(x + 19, y + 31), (x + 31, y + 19)], fill=RED, width=3)


def icon_favorite(draw, x, y, i, n):
    # A star that twinkles.
    cx, cy = x + 18, y + 18
    scale = 1.0 + 0.12 * math.sin(2 * math.pi * i / n)
    points = []
    for k in range(10):
        radius = (15 if k % 2 == 0 else 6) * scale
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    draw.polygon(points, fill=(250, 200, 40), outline=(160, 110, 0))
    if i % 3 == 0:
        draw.line([(x + 31, y + 2), (x + 31, y + 8)], fill=PAPER)
        draw.line([(x + 28, y + 5), (x + 34, y + 5)], fill=PAPER)


# (Portuguese file, English file, icon, Portuguese word, English word, header?)
ANIMATIONS = [
    ("conectando.gif", "connecting.gif", icon_connecting, "Conectando...", "Connecting...",
     False),
    ("lendomens.gif", "readingbody.gif", icon_reading_body, "Lendo mensagem", "Reading message",
     False),
    ("excluindo.gif", "deletingmessages.gif", icon_deleting, "Excluindo...", "Deleting...",
     False),
    ("lendocabecalho.gif", "readingheader.gif", icon_reading_header, "Lendo cabeçalho",
     "Reading header", False),
    ("FCaixadeEntrada.gif", "Finbox.gif", icon_inbox, "Caixa de Entrada", "Inbox", True),
    ("Fcontasdocorreio.gif", "Fmailaccounting.gif", icon_accounts, "Contas do correio",
     "Mail accounts", True),
    ("FFiltros.gif", "FFilters.gif", icon_filters, "Filtros", "Filters", True),
    ("FMensagensapagadas.gif", "Fdeletedmessages.gif", icon_deleted, "Mensagens excluídas",
     "Deleted messages", True),
    ("FListaNegra.gif", "FBlacklist.gif", icon_blacklist, "Lista Negra", "Black List", True),
    # The virus picture is one file for both languages, so it carries no word.
    ("Fvirus.gif", "Fvirus.gif", icon_virus, "", "", False),
    ("Favoritos.gif", "FFavorite.gif", icon_favorite, "Favoritos", "Favorites", True),
]

FRAMES = 8


def draw_animation(icon, word, header):
    size = HEADER_SIZE if header else ACTIVITY_SIZE
    frames = []
    for i in range(FRAMES):
        image = background(size, header)
        draw = ImageDraw.Draw(image)
        icon(draw, 4, 2, i, FRAMES)
        if word:
            text(draw, (46, 11 if header else 12), word, header)
        frames.append(image.convert("P", palette=Image.ADAPTIVE, colors=64))
    return frames


def save(frames, path):
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=FRAME_MS, loop=0,
                   optimize=False, disposal=1)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "data", "imagens")
    folder = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(folder, exist_ok=True)
    written = set()
    for portuguese, english, icon, word_pt, word_en, header in ANIMATIONS:
        for name, word in ((portuguese, word_pt), (english, word_en)):
            if name in written:
                continue
            save(draw_animation(icon, word, header), os.path.join(folder, name))
            written.add(name)
    print(f"{len(written)} animations in {folder}")


if __name__ == "__main__":
    main()
