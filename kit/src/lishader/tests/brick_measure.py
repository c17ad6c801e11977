"""Measures the courses and joints of a brick image.

Reads a binary PPM (P6) whose pixel (i, j) is the sample at
s = s0 + (i + 0.5) * step, t = t0 + (j + 0.5) * step (row j counts t
upward), and the mortar colour as three bytes. Prints one line per
horizontal joint ("row t width"), then for every course lying wholly
inside the image "course tmid header" (header 1 when the course's bricks
are end-coloured: red below 150) followed by "joint s width" for each
vertical joint crossing its middle row away from the image's border.

Usage: brick_measure.py image.ppm s0 t0 step r g b
"""
import sys

import numpy as np


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6":
        raise SystemExit("not a binary PPM")
    width, height, top = int(parts[1]), int(parts[2]), int(parts[3])
    if top != 255:
        raise SystemExit("not 8-bit")
    pixels = np.frombuffer(parts[4][: width * height * 3], dtype=np.uint8)
    return pixels.reshape(height, width, 3)


def runs(mask):
    """Start and end (exclusive) of each run of True not touching an end."""
    edges = np.diff(np.concatenate(([0], mask.astype(np.int8), [0])))
    starts, ends = np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)
    return [(a, b) for a, b in zip(starts, ends) if a > 0 and b < len(mask)]


def main():
    image = read_ppm(sys.argv[1])
    s0, t0, step = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    mortar = np.array([int(v) for v in sys.argv[5:8]], dtype=np.uint8)
    is_mortar = np.all(image == mortar, axis=2)
    joint_rows = is_mortar.mean(axis=1) > 0.9
    rows = runs(joint_rows)
    for a, b in rows:
        print("row %.9f %.9f" % (t0 + (a + b) / 2 * step, (b - a) * step))
    for (a0, b0), (a1, b1) in zip(rows, rows[1:]):
        middle = (b0 + a1) // 2
        line = is_mortar[middle]
        bricks = image[middle][~line]
        header = 1 if bricks.size and np.median(bricks[:, 0]) < 150 else 0
        print("course %.9f %d" % (t0 + (middle + 0.5) * step, header))
        for a, b in runs(line):
            print("joint %.9f %.9f" % (s0 + (a + b) / 2 * step, (b - a) * step))


main()
