#!/usr/bin/env python3
"""Draws Corvan's icon, measured points with a fitted curve through them:
pixel by pixel as 16x16, 24x24 and 32x32 PNGs of 16 palette colours, where
every pixel counts, and as the scalable corvan.svg of the same design, in
the same 32-unit grid and colours.  The larger sizes (48 to 256) are that
SVG rendered by rsvg-convert (librsvg2-bin), when it is there.  Run from
this folder; the build only installs what this wrote."""
import shutil
import struct
import subprocess
import zlib

PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 225),
]
PAPER, FRAME, AXIS, CURVE, POINT = 15, 8, 2, 12, 9


def draw(size):
    s = size / 32.0
    px = [[PAPER] * size for _ in range(size)]

    def put(x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = c

    for i in range(size):  # frame
        put(i, 0, FRAME); put(i, size - 1, FRAME); put(0, i, FRAME); put(size - 1, i, FRAME)
    ox, oy = 4 * s, 27 * s  # axes
    for i in range(int(3 * s), int(29 * s) + 1):
        put(ox, i, AXIS); put(i, oy, AXIS)
    steps = size * 8  # curve y = a parabola through the frame
    for k in range(steps + 1):
        t = k / steps
        x = ox + 1 + t * (25 * s)
        y = oy - 1 - (t * t) * (22 * s)
        put(x, y, CURVE)
        if size >= 32:
            put(x, y - 1, CURVE)
    r = 1 if size >= 32 else 0
    for t, dy in ((0.2, -3), (0.45, 3), (0.7, -3), (0.9, 3)):
        cx = round(ox + 1 + t * (25 * s))
        cy = round(oy - 1 - (t * t) * (22 * s) + dy * s)
        for dx in range(-r, r + 1):
            for ddy in range(-r, r + 1):
                put(cx + dx, cy + ddy, POINT)
    return px


def png(size, path):
    px = draw(size)
    raw = b""
    for row in px:
        line = bytearray([0])
        for i in range(0, size, 2):
            line.append((row[i] << 4) | row[i + 1])
        raw += bytes(line)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", size, size, 4, 3, 0, 0, 0)
    plte = b"".join(bytes(c) for c in PALETTE)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", plte)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg(path):
    def rgb(c):
        return "#%02x%02x%02x" % PALETTE[c]
    # The parabola of draw(): x = 5 + 25 t, y = 26 - 22 t^2, a quadratic
    # Bezier curve whose control point lies below its end at x's middle.
    dots = "".join(
        '<circle cx="%g" cy="%g" r="1.5"/>' % (5 + 25 * t, 26 - 22 * t * t + dy)
        for t, dy in ((0.2, -3), (0.45, 3), (0.7, -3), (0.9, 3)))
    text = (
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
        '<rect x="0.5" y="0.5" width="31" height="31" fill="%s" stroke="%s"/>\n'
        '<path d="M4 3V29M3 27H29" fill="none" stroke="%s"/>\n'
        '<path d="M5 26Q17.5 26 30 4" fill="none" stroke="%s" stroke-width="2"/>\n'
        '<g fill="%s">%s</g>\n'
        '</svg>\n') % (rgb(PAPER), rgb(FRAME), rgb(AXIS), rgb(CURVE), rgb(POINT), dots)
    with open(path, "w") as f:
        f.write(text)


for size in (16, 24, 32):
    png(size, "corvan-%d.png" % size)
svg("corvan.svg")
if shutil.which("rsvg-convert"):
    for size in (48, 64, 128, 256):
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size),
                        "-o", "corvan-%d.png" % size, "corvan.svg"], check=True)
