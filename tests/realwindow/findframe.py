#!/usr/bin/env python3
"""Finds a window in a screenshot of weston by the title bar Qt draws on it.

Qt's own Wayland title bar is filled with one colour from edge to edge, and
its fourth row has neither icon, title nor button: a run of that colour as
wide as the whole frame, with the frame's left edge going on below it. Prints "left top" of the topmost such run whose
width is the given frame width (within two pixels), or nothing.
Usage: findframe.py <screenshot.ppm (P6)> <frame width> <colour rrggbb>
"""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', 'expects an 8-bit P6 picture'
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def left_edge(pixels, width, height, x, y, colour):
    """The frame's left edge runs down the whole title bar (a bottom edge,
    three rows high, does not)."""
    for row in range(y, min(y + 26, height)):
        at = (row * width + x + 1) * 3
        if pixels[at:at + 3] != colour:
            return False
    return y + 26 <= height


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    wanted = int(sys.argv[2])
    colour = bytes.fromhex(sys.argv[3])
    for y in range(height):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        x = 0
        while x < width:
            if row[x * 3:x * 3 + 3] != colour:
                x += 1
                continue
            start = x
            while x < width and row[x * 3:x * 3 + 3] == colour:
                x += 1
            if abs((x - start) - wanted) <= 2 and left_edge(pixels, width, height, start, y, colour):
                print(start, y - 3)
                return


main()
