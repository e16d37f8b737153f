#!/usr/bin/env python3
"""Draws the console's pictures and writes them into app/res/.

    python3 scripts/make-art.py [output folder]

The build does not run this: the files it writes are committed beside it. Everything here is plain
arithmetic on floats with no randomness and no time stamps, so every run writes the same bytes.

Pictures with an alpha channel are 32-bit BI_RGB bitmaps, bottom-up, BGRA with straight (not
premultiplied) alpha; fully transparent pixels are all zero. That is what an ILC_COLOR32 image list
takes; code that draws them with AlphaBlend premultiplies first.
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------------
# A small supersampling rasteriser. Shapes are predicates over continuous coordinates; a layer
# paints a colour (or a colour function) where its shape holds, weighted by the covered part of the
# pixel. The canvas keeps premultiplied RGBA floats in 0..1.


class Canvas:
    """A picture designed at width x height pixels of a 96-DPI screen, made scale times as large: shapes,
    colour functions and boxes stay in the design's coordinates and are sampled at the larger size, so a
    picture for 150 % is drawn anew at 150 %, not stretched. At scale 1 every sample is where it always was."""

    def __init__(self, width, height, scale=1.0):
        self.scale = float(scale)
        self.width = scaled(width, scale)
        self.height = scaled(height, scale)
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.width * self.height)]

    def paint(self, shape, colour, alpha=1.0, bbox=None, samples=4):
        """Composites colour over the canvas where shape holds. colour is (r, g, b) in 0..255 or a
        function (x, y) -> (r, g, b); bbox (x0, y0, x1, y1) limits the pixels looked at."""
        k = self.scale
        x0, y0, x1, y1 = (v * k for v in bbox) if bbox else (0, 0, self.width, self.height)
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.width, int(math.ceil(x1)))
        y1 = min(self.height, int(math.ceil(y1)))
        offsets = [(i + 0.5) / samples for i in range(samples)]
        whole = samples * samples
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if shape((x + ox) / k, (y + oy) / k):
                            hits += 1
                if hits == 0:
                    continue
                a = alpha * hits / whole
                r, g, b = colour((x + 0.5) / k, (y + 0.5) / k) if callable(colour) else colour
                p = self.px[y * self.width + x]
                keep = 1.0 - a
                p[0] = r / 255.0 * a + p[0] * keep
                p[1] = g / 255.0 * a + p[1] * keep
                p[2] = b / 255.0 * a + p[2] * keep
                p[3] = a + p[3] * keep

    def fill(self, colour):
        """Opaque fill, with colour a function of the pixel centre: backgrounds and gradients."""
        k = self.scale
        for y in range(self.height):
            for x in range(self.width):
                r, g, b = colour((x + 0.5) / k, (y + 0.5) / k)
                self.px[y * self.width + x] = [r / 255.0, g / 255.0, b / 255.0, 1.0]

    def rgba(self, x, y):
        """Straight 8-bit RGBA of one pixel; a transparent pixel is all zero."""
        r, g, b, a = self.px[y * self.width + x]
        alpha = int(a * 255.0 + 0.5)
        if alpha == 0:
            return 0, 0, 0, 0

        def channel(v):
            return max(0, min(255, int(v / a * 255.0 + 0.5)))

        return channel(r), channel(g), channel(b), alpha


def scaled(length, scale):
    """A 96-DPI length at a scale, rounded half away from zero as MulDiv rounds it on Windows."""
    return int(math.floor(length * scale + 0.5))


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        dx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius

    return inside


def polygon(points):
    """Even-odd rule."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        result = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                result = not result
        return result

    return inside


def stroke(ax, ay, bx, by, width):
    """A segment with round ends."""
    half = width / 2.0
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half * half

    return inside


def ring(cx, cy, r_outer, r_inner):
    return lambda x, y: r_inner * r_inner < (x - cx) ** 2 + (y - cy) ** 2 <= r_outer * r_outer


def both(*shapes):
    return lambda x, y: all(s(x, y) for s in shapes)


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vertical(stops):
    """Colour function of y alone, linear between (y, colour) stops."""

    def colour(_x, y):
        if y <= stops[0][0]:
            return stops[0][1]
        for (ya, ca), (yb, cb) in zip(stops, stops[1:]):
            if y <= yb:
                return mix(ca, cb, (y - ya) / (yb - ya))
        return stops[-1][1]

    return colour


# ---------------------------------------------------------------------------------------------------
# Palette.

NAVY = (18, 40, 88)
NAVY_DEEP = (9, 22, 56)
RIM = (92, 140, 206)
SEA = (12, 44, 92)
WHITE = (244, 246, 250)
RED = (204, 38, 36)
RED_DARK = (150, 24, 24)
LAMP = (255, 214, 64)
BEAM = (255, 226, 120)
GREY = (70, 78, 92)
GREEN = (40, 160, 60)
GREEN_DARK = (20, 110, 38)
BLUE = (40, 96, 190)
BLUE_DARK = (24, 60, 130)


# ---------------------------------------------------------------------------------------------------
# The emblem: a lighthouse with its beam on a navy disc, drawn in unit coordinates and scaled.


def draw_emblem(size):
    c = Canvas(size, size)
    s = float(size)
    # Small images get fewer, fatter details: hairlines vanish at 16 px.
    small = size <= 24
    samples = 8 if size <= 48 else 4

    def box(x0, y0, x1, y1):
        return (x0 * s - 1, y0 * s - 1, x1 * s + 1, y1 * s + 1)

    disc = circle(0.5 * s, 0.5 * s, 0.48 * s)
    c.paint(disc, vertical([(0.05 * s, NAVY), (0.95 * s, NAVY_DEEP)]), bbox=box(0, 0, 1, 1), samples=samples)

    lamp_x, lamp_y = 0.5 * s, 0.30 * s
    # Two beams fanning out from the lamp, cut at the disc's edge.
    for side in (-1, 1):
        tip = 0.5 + side * 0.46
        beam = polygon([(lamp_x, lamp_y), (tip * s, 0.17 * s), (tip * s, 0.40 * s)])
        c.paint(both(beam, disc), BEAM, alpha=0.45 if not small else 0.35, bbox=box(0, 0.1, 1, 0.45),
                samples=samples)

    sea = both(disc, rect(0, 0.76 * s, s, s))
    c.paint(sea, SEA, bbox=box(0, 0.7, 1, 1), samples=samples)
    if not small:
        for wy, wx0, wx1 in ((0.83, 0.22, 0.40), (0.83, 0.62, 0.80), (0.90, 0.36, 0.64)):
            c.paint(both(disc, stroke(wx0 * s, wy * s, wx1 * s, wy * s, 0.025 * s)), RIM, alpha=0.7,
                    bbox=box(0.1, 0.75, 0.9, 0.95), samples=samples)

    # Rock under the tower.
    rock = both(disc, rounded_rect(0.33 * s, 0.72 * s, 0.67 * s, 0.84 * s, 0.05 * s))
    c.paint(rock, GREY, bbox=box(0.3, 0.7, 0.7, 0.86), samples=samples)

    half_base, half_top = (0.11, 0.075) if not small else (0.13, 0.09)
    tower = polygon([(0.5 - half_base, 0.76), (0.5 + half_base, 0.76), (0.5 + half_top, 0.38),
                     (0.5 - half_top, 0.38)])
    tower_px = lambda x, y: tower(x / s, y / s)  # noqa: E731
    c.paint(tower_px, WHITE, bbox=box(0.35, 0.36, 0.65, 0.78), samples=samples)
    for y0, y1 in (((0.47, 0.55), (0.63, 0.70)) if not small else ((0.52, 0.64),)):
        c.paint(both(tower_px, rect(0, y0 * s, s, y1 * s)), RED, bbox=box(0.35, y0, 0.65, y1), samples=samples)

    gallery = rect(0.39 * s, 0.355 * s, 0.61 * s, 0.39 * s)
    c.paint(gallery, RED_DARK, bbox=box(0.38, 0.35, 0.62, 0.4), samples=samples)
    lamp_room = rect(0.435 * s, 0.245 * s, 0.565 * s, 0.355 * s)
    c.paint(lamp_room, LAMP, bbox=box(0.42, 0.24, 0.58, 0.36), samples=samples)
    roof = polygon([(0.41 * s, 0.25 * s), (0.59 * s, 0.25 * s), (0.5 * s, 0.15 * s)])
    c.paint(roof, RED, bbox=box(0.4, 0.14, 0.6, 0.26), samples=samples)

    c.paint(ring(0.5 * s, 0.5 * s, 0.48 * s, (0.48 - (0.035 if not small else 0.06)) * s), RIM,
            bbox=box(0, 0, 1, 1), samples=samples)
    return c


# ---------------------------------------------------------------------------------------------------
# The left panel's picture, 149 x 336: night sky, a lighthouse on a headland with its beam, the sea,
# and a calm mid-slate band at the bottom. The labels "Pelorin" (black by the default window-text
# colour) and "Console" (yellow) stand over that band at about y 258..312, so it must be light enough
# for black and dark enough for yellow: a slate of about 20 % luminance reads well under both.

SIDE_W, SIDE_H = 149, 336
HORIZON = 196.0
SHORE = 238.0
BAND = 252.0
SLATE_TOP = (112, 120, 134)
SLATE_BOTTOM = (100, 108, 122)


def draw_side(scale=1.0):
    c = Canvas(SIDE_W, SIDE_H, scale)
    sky = vertical([(0.0, (6, 12, 34)), (HORIZON, (38, 62, 108))])
    sea = vertical([(HORIZON, (20, 42, 82)), (SHORE, (14, 30, 60))])
    band = vertical([(SHORE, (40, 48, 64)), (BAND, SLATE_TOP), (SIDE_H, SLATE_BOTTOM)])

    def background(x, y):
        if y < HORIZON:
            return sky(x, y)
        if y < SHORE:
            return sea(x, y)
        return band(x, y)

    c.fill(background)

    # Stars from a fixed linear congruential sequence, kept out of the beam's path.
    state = 20240611
    for _ in range(46):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        sx = (state >> 8) % SIDE_W
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        sy = (state >> 8) % int(HORIZON - 30)
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        bright = 0.35 + ((state >> 8) % 60) / 100.0
        r = 0.55 if (state >> 4) % 5 else 0.9
        c.paint(circle(sx + 0.5, sy + 0.5, r), (230, 236, 255), alpha=bright, bbox=(sx - 2, sy - 2, sx + 3, sy + 3))

    moon = minus(circle(28.0, 38.0, 11.0), circle(33.0, 34.0, 10.0))
    c.paint(moon, (236, 232, 200), bbox=(15, 25, 42, 52))

    lamp_x, lamp_y = 112.0, 118.0
    beam = polygon([(lamp_x, lamp_y), (-10.0, 60.0), (-10.0, 128.0)])
    c.paint(beam, (255, 214, 96), alpha=0.3, bbox=(0, 55, lamp_x + 1, 132))
    beam_core = polygon([(lamp_x, lamp_y), (-10.0, 84.0), (-10.0, 108.0)])
    c.paint(beam_core, (255, 226, 130), alpha=0.22, bbox=(0, 80, lamp_x + 1, 112))
    c.paint(polygon([(lamp_x, lamp_y), (SIDE_W + 10.0, 100.0), (SIDE_W + 10.0, 126.0)]), (255, 214, 96), alpha=0.3,
            bbox=(lamp_x, 95, SIDE_W, 130))

    # The beam's glitter on the water.
    for i in range(9):
        y = HORIZON + 5 + i * 4.2
        half = 3 + i * 1.6
        c.paint(stroke(lamp_x - 62 - half - i * 2, y, lamp_x - 62 + half - i * 2, y, 1.2), BEAM, alpha=0.3,
                bbox=(0, y - 2, SIDE_W, y + 2))

    headland = polygon([(70.0, HORIZON + 2), (84.0, 186.0), (98.0, 176.0), (122.0, 172.0), (140.0, 178.0),
                        (SIDE_W + 2.0, 184.0), (SIDE_W + 2.0, SHORE + 2), (60.0, SHORE + 2), (64.0, HORIZON + 6)])
    c.paint(headland, (22, 26, 36), bbox=(58, 170, SIDE_W, SHORE + 3))

    tower = polygon([(104.0, 176.0), (120.0, 176.0), (117.0, 126.0), (107.0, 126.0)])
    c.paint(tower, (226, 230, 238), bbox=(102, 124, 122, 178))
    for y0, y1 in ((140.0, 148.0), (158.0, 166.0)):
        c.paint(both(tower, rect(0, y0, SIDE_W, y1)), RED, bbox=(102, y0, 122, y1))
    c.paint(rect(104.0, 123.0, 120.0, 127.0), RED_DARK, bbox=(103, 122, 121, 128))
    c.paint(circle(lamp_x, lamp_y, 7.0), LAMP, alpha=0.35, bbox=(103, 109, 121, 127))
    c.paint(rect(107.5, 113.0, 116.5, 123.0), LAMP, bbox=(106, 112, 118, 124))
    c.paint(polygon([(106.0, 113.5), (118.0, 113.5), (112.0, 106.0)]), RED, bbox=(105, 105, 119, 115))

    # A thin light line where the band begins, so the labels sit on a ledge rather than a void.
    c.paint(rect(0, BAND - 1.0, SIDE_W, BAND), (150, 158, 172), alpha=0.6, bbox=(0, BAND - 2, SIDE_W, BAND + 1))
    return c


# ---------------------------------------------------------------------------------------------------
# The toolbar's 32 x 32 image for "GÜNCELLE": an arrow down into a tray.


def draw_update(scale=1.0):
    c = Canvas(32, 32, scale)
    tray = polygon([(3.0, 19.0), (8.0, 19.0), (8.0, 24.0), (24.0, 24.0), (24.0, 19.0), (29.0, 19.0), (29.0, 29.0),
                    (3.0, 29.0)])
    c.paint(tray, (96, 104, 120), samples=8)
    c.paint(rect(4.0, 20.0, 7.0, 28.0), (150, 158, 172), samples=8)
    c.paint(rect(4.0, 25.0, 28.0, 28.0), (150, 158, 172), samples=8)
    c.paint(rect(25.0, 20.0, 28.0, 28.0), (150, 158, 172), samples=8)
    arrow = polygon([(12.0, 2.0), (20.0, 2.0), (20.0, 12.0), (26.0, 12.0), (16.0, 23.0), (6.0, 12.0), (12.0, 12.0)])
    c.paint(arrow, GREEN_DARK, samples=8)
    inner = polygon([(13.5, 3.5), (18.5, 3.5), (18.5, 13.5), (22.5, 13.5), (16.0, 20.8), (9.5, 13.5),
                     (13.5, 13.5)])
    c.paint(inner, vertical([(3.0, (110, 214, 100)), (21.0, GREEN)]), samples=8)
    return c


# ---------------------------------------------------------------------------------------------------
# 16 x 16 button glyphs.


def draw_close(scale=1.0):
    """"&Kapat" closes the console: a white cross on a red disc."""
    c = Canvas(16, 16, scale)
    c.paint(circle(8.0, 8.0, 7.3), RED_DARK, samples=8)
    c.paint(circle(8.0, 8.0, 6.3), vertical([(2.0, (236, 80, 70)), (14.0, RED)]), samples=8)
    c.paint(either(stroke(5.2, 5.2, 10.8, 10.8, 2.2), stroke(10.8, 5.2, 5.2, 10.8, 2.2)), WHITE, samples=8)
    return c


def draw_save(scale=1.0):
    """"&Ayarları Kaydet": a diskette."""
    c = Canvas(16, 16, scale)
    body = polygon([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)])
    c.paint(body, BLUE_DARK, samples=8)
    c.paint(polygon([(2.5, 2.5), (12.0, 2.5), (13.5, 4.0), (13.5, 13.5), (2.5, 13.5)]), BLUE, samples=8)
    c.paint(rect(4.0, 2.5, 11.0, 6.5), (220, 226, 236), samples=8)
    c.paint(rect(8.5, 3.0, 10.0, 6.0), BLUE_DARK, samples=8)
    c.paint(rect(3.5, 8.5, 12.5, 13.5), WHITE, samples=8)
    for y in (10.0, 12.0):
        c.paint(rect(5.0, y - 0.5, 11.0, y + 0.5), (150, 160, 180), samples=8)
    return c


def draw_run(scale=1.0):
    """"Çalıştır/Yeniden Başlat": a green play triangle."""
    c = Canvas(16, 16, scale)
    c.paint(polygon([(3.0, 1.5), (14.5, 8.0), (3.0, 14.5)]), GREEN_DARK, samples=8)
    c.paint(polygon([(4.2, 3.5), (12.3, 8.0), (4.2, 12.5)]), vertical([(3.0, (120, 220, 110)), (13.0, GREEN)]),
            samples=8)
    return c


def draw_stop(scale=1.0):
    """"Kapat" on a companion row: a red stop square, unlike the console's own close cross."""
    c = Canvas(16, 16, scale)
    c.paint(rounded_rect(2.0, 2.0, 14.0, 14.0, 1.8), RED_DARK, samples=8)
    c.paint(rounded_rect(3.2, 3.2, 12.8, 12.8, 1.2), vertical([(3.0, (236, 90, 80)), (13.0, RED)]), samples=8)
    return c


# ---------------------------------------------------------------------------------------------------
# The notification icon's three looks: the emblem with a badge at its lower right. All is well: a green disc
# with a white tick. A program stopped: a red disc with a white bar, as the companion rows' stop square is red.
# No service: the emblem faded to grey, with a dark grey disc and a white cross.

TRAY_LOOKS = ("well", "stopped", "noservice")


def draw_tray(size, look):
    c = draw_emblem(size)
    s = float(size)
    if look == "noservice":
        for p in c.px:
            if p[3] > 0:
                grey = 0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2]
                p[0] = p[1] = p[2] = grey * 0.75 + 0.12 * p[3]
    cx, cy, r = 0.72 * s, 0.72 * s, 0.27 * s
    edge = max(1.0, 0.05 * s)
    fill, rim = {"well": (GREEN, GREEN_DARK), "stopped": (RED, RED_DARK), "noservice": ((104, 110, 122), GREY)}[look]
    box = (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)
    c.paint(circle(cx, cy, r), rim, bbox=box, samples=8)
    c.paint(circle(cx, cy, r - edge), fill, bbox=box, samples=8)
    w = max(1.6, 0.085 * s)
    if look == "well":
        mark = either(stroke(cx - 0.13 * s, cy + 0.0 * s, cx - 0.03 * s, cy + 0.10 * s, w),
                      stroke(cx - 0.03 * s, cy + 0.10 * s, cx + 0.14 * s, cy - 0.10 * s, w))
    elif look == "stopped":
        mark = stroke(cx - 0.13 * s, cy, cx + 0.13 * s, cy, w)
    else:
        mark = either(stroke(cx - 0.1 * s, cy - 0.1 * s, cx + 0.1 * s, cy + 0.1 * s, w),
                      stroke(cx + 0.1 * s, cy - 0.1 * s, cx - 0.1 * s, cy + 0.1 * s, w))
    c.paint(mark, WHITE, bbox=box, samples=8)
    return c


# ---------------------------------------------------------------------------------------------------
# File formats.


def info_header(width, height, bits, image_size, compression=0):
    # BITMAPINFOHEADER, 96 dpi.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size, 3780, 3780, 0, 0)


def dib_rows(canvas, bits):
    """Bottom-up pixel rows, each padded to four bytes."""
    out = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.width):
            r, g, b, a = canvas.rgba(x, y)
            row += bytes((b, g, r, a)) if bits == 32 else bytes((b, g, r))
        row += b"\0" * (-len(row) % 4)
        out += row
    return bytes(out)


def bmp_file(canvas, bits):
    pixels = dib_rows(canvas, bits)
    header = info_header(canvas.width, canvas.height, bits, len(pixels))
    offset = 14 + len(header)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + header + pixels


def median_cut(colours, count):
    """Splits the distinct colours into at most count boxes, each time the box with the widest channel at that
    channel's median, so that a gradient's many shades share the palette with a large flat area's few; gives the
    palette (each box's mean colour) and each colour's index in it."""
    distinct = sorted(set(colours))
    boxes = [distinct]
    while len(boxes) < count:
        best, best_range, best_channel = None, 0, 0
        for i, box in enumerate(boxes):
            for channel in range(3):
                spread = max(c[channel] for c in box) - min(c[channel] for c in box)
                if spread > best_range:
                    best, best_range, best_channel = i, spread, channel
        if best is None:
            break
        box = sorted(boxes[best], key=lambda c, k=best_channel: (c[k], c))
        half = len(box) // 2
        boxes[best:best + 1] = [box[:half], box[half:]]
    index = {}
    palette = []
    for number, box in enumerate(boxes):
        for c in box:
            index[c] = number
        palette.append(tuple(int(sum(c[k] for c in box) / len(box) + 0.5) for k in range(3)))
    return palette, index


def rle8_file(canvas):
    """An opaque picture in 256 colours of its own, run-length encoded (BI_RLE8, bottom-up): its rows are mostly
    one shade of a vertical gradient, so a few kilobytes hold what 24 bits a pixel would take hundreds for, and the
    side picture at four scales keeps the program small. Each run is a count and a colour; each row ends with
    0 0, the picture with 0 1."""
    colours = [canvas.rgba(x, y)[:3] for y in range(canvas.height) for x in range(canvas.width)]
    palette, index = median_cut(colours, 256)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + b"\0" * (4 * (256 - len(palette)))
    data = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = [index[colours[y * canvas.width + x]] for x in range(canvas.width)]
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            data += bytes((run, row[x]))
            x += run
        data += b"\0\0"
    data[-2:] = b"\0\1"
    header = info_header(canvas.width, canvas.height, 8, len(data), compression=1)
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + table + bytes(data)


def icon_image(canvas):
    """One icon entry: a 32-bit DIB of double height, then the AND mask that older drawing paths use."""
    xor = dib_rows(canvas, 32)
    stride = (canvas.width + 31) // 32 * 4
    mask = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(canvas.width):
            if canvas.rgba(x, y)[3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return info_header(canvas.width, canvas.height * 2, 32, len(xor) + len(mask)) + xor + bytes(mask)


def png_file(canvas):
    """RGBA, 8 bits a channel, each row unfiltered; zlib at its best does the rest."""
    raw = bytearray()
    for y in range(canvas.height):
        raw.append(0)
        for x in range(canvas.width):
            raw += bytes(canvas.rgba(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def ico_file(canvases):
    # The 256-pixel image is stored as PNG, as Windows Vista and later read it: a quarter of a megabyte
    # less in the executable. The smaller ones stay DIBs for every drawing path.
    images = [png_file(c) if c.width >= 256 else icon_image(c) for c in canvases]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for c, data in zip(canvases, images):
        side = c.width if c.width < 256 else 0
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


# The scales the pictures are made for, as the DPI of a window: 100, 125, 150 and 200 %. The console takes
# the nearest at or above its window's DPI (winui/Art.cpp), and its resource script names each one.
DPIS = (96, 120, 144, 192)
# Each .ico holds every size it is shown at on those scales: the notification area's 16 to 32, a caption's,
# the task bar's and Alt+Tab's 32 to 64; the program's own icon the Explorer's large ones too.
ICON_SIZES = (64, 48, 40, 32, 24, 20, 16)
MAIN_ICON_SIZES = (256, 128) + ICON_SIZES


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "app", "res")
    os.makedirs(folder, exist_ok=True)
    files = {"PelorinConsole.ico": lambda: ico_file([draw_emblem(n) for n in MAIN_ICON_SIZES])}
    pictures = (("side", draw_side, 24), ("toolbar", draw_update, 32), ("close", draw_close, 32),
                ("save", draw_save, 32), ("run", draw_run, 32), ("stop", draw_stop, 32))
    for stem, draw, bits in pictures:
        for dpi in DPIS:
            files[f"{stem}-{dpi}.bmp"] = lambda draw=draw, bits=bits, dpi=dpi: bmp_file(draw(dpi / 96.0), bits)
    # The side picture above 100 % in 256 colours of its own and run lengths: at 24 bits the four would more than
    # double the program's size. At 100 % it stays as it always was.
    for dpi in DPIS[1:]:
        files[f"side-{dpi}.bmp"] = lambda dpi=dpi: rle8_file(draw_side(dpi / 96.0))
    for look in TRAY_LOOKS:
        files[f"tray-{look}.ico"] = lambda look=look: ico_file([draw_tray(n, look) for n in ICON_SIZES])
    for name, make in files.items():
        data = make()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
