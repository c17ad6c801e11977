#!/usr/bin/env python3
"""Outside reference of the bump and height maps' normals over a flat
frame (N = +z, dPds = +x, dPdt = +y): the image's luminance floor(0.299 r +
0.587 g + 0.114 b), its gradient bytes 128 + floor(difference / 2) to the
next column and to the next row (the last wrapping to the first), modulo
256, looked up at the nearest texel of (s / su, t / st) tiled over the
image with its first row at t = 0, and the normal N - 2 a (gx - 128) dPds
- 2 a (gy - 128) dPdt made unit, a the amplitude (times the depth scale).

Input: a header "width height su st a", one line of the image's pixels
row by row, "r g b" each, then sample lines "s t". Output per sample: the
normal's three components.
"""
import sys

import numpy as np


def main():
    lines = sys.stdin.read().split("\n")
    w, h, su, st, a = lines[0].split()
    w, h, su, st, a = int(w), int(h), float(su), float(st), float(a)
    rgb = np.array([float(v) for v in lines[1].split()]).reshape(h, w, 3)
    lum = np.floor(0.299 * rgb[:, :, 0] + 0.587 * rgb[:, :, 1] + 0.114 * rgb[:, :, 2]).astype(np.int64)
    gx = np.mod(128 + np.floor_divide(np.roll(lum, -1, axis=1) - lum, 2), 256)
    gy = np.mod(128 + np.floor_divide(np.roll(lum, -1, axis=0) - lum, 2), 256)
    out = []
    for line in lines[2:]:
        parts = line.split()
        if not parts:
            continue
        s, t = float(parts[0]), float(parts[1])
        u, v = np.mod(s / su, 1.0), np.mod(t / st, 1.0)
        col, row = min(int(np.floor(u * w)), w - 1), min(int(np.floor(v * h)), h - 1)
        n = np.array([-2 * a * (gx[row, col] - 128), -2 * a * (gy[row, col] - 128), 1.0])
        n = n / np.linalg.norm(n)
        out.append("%.17g %.17g %.17g" % (n[0], n[1], n[2]))
    sys.stdout.write("\n".join(out) + "\n")


main()
