#!/usr/bin/env python3
"""The groove mask of a plank layout over a grid of texture points, worked
out with numpy from the layout's own definition (square basket-weave
cells, staggered courses, alternating strips) and its joint thresholds.
Usage: floor_grooves.py layout W H n O J s0 t0 step size
Prints size*size characters, row by row (s fastest): 1 for a groove
point, 0 for a plank point."""
import sys

import numpy as np

layout = int(sys.argv[1])
W, H, n, O, J, s0, t0, step = map(float, sys.argv[2:10])
size = int(sys.argv[10])
n = int(n)
y, x = np.arange(size)[:, None], np.arange(size)[None, :]
s = s0 + step * x + 0 * y
t = t0 + step * y + 0 * x

if layout == 1:
    H = W / n
R = n * H
jf = J / W
ja, jc = jf / 2, (jf / 2) * W / H

if layout == 1:
    col, row = np.floor(s / W), np.floor(t / W)
    even = (row - col) % 2 == 0
    sp = np.where(even, (s - W * col) / W, (t - W * row) / W)
    u = np.where(even, (t - W * row) / H, (s - W * col) / H)
    tp = u - np.floor(u)
elif layout == 3:
    row = np.floor(t / R)
    g = t - R * row
    h = np.floor(g / H)
    tp = (g - H * h) / H
    s = np.where(row % 2 == 0, s + W * O, s)
    col = np.floor(s / W)
    sp = (s - W * col) / W
elif layout == 4:
    l = np.floor(s / (W + R))
    f = s - (W + R) * l
    f2 = f - W
    v = np.floor(f2 / H)
    t2 = np.where(v % 2 == 0, t + W * O, t)
    A = np.floor(t2 / W)
    strip_s, strip_t = (t2 - W * A) / W, (f2 - H * v) / H
    u = np.floor(t / H)
    plank_s, plank_t = f / W, (t - H * u) / H
    across = f >= W
    sp = np.where(across, strip_s, plank_s)
    tp = np.where(across, strip_t, plank_t)
else:
    raise SystemExit('layout %d' % layout)

inside = (ja <= sp) & (sp <= 1 - ja) & (jc <= tp) & (tp <= 1 - jc)
sys.stdout.write(''.join('0' if v else '1' for v in inside.ravel()))
