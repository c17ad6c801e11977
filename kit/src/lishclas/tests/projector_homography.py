#!/usr/bin/env python3
"""A slide projected onto the floor z = 0, worked out with numpy as the
homography that carries the floor's plane onto the slide: the four corners
of the slide are followed along their rays from the projector to the floor,
the 3 x 3 matrix taking those four floor points back to the slide's corners
is solved from the eight linear equations they give (its last entry 1),
and each floor point of a grid is carried through it and looks up the
nearest texel of the slide.
Usage: projector_homography.py slide.ppm lx ly lz tx ty tz ux uy uz angle
                               x0 y0 step size
Prints size*size lines, row by row (x fastest): "0" where the point lies
outside the slide, else "1 r g b" with the texel's bytes."""
import sys

import numpy as np


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    assert fields[0] == b"P6" and fields[3] == b"255"
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data[at + 1:at + 1 + 3 * width * height], dtype=np.uint8)
    return pixels.reshape(height, width, 3)


slide = read_ppm(sys.argv[1])
location, to, up = (np.array(list(map(float, sys.argv[i:i + 3]))) for i in (2, 5, 8))
angle = float(sys.argv[11])
x0, y0, step = map(float, sys.argv[12:15])
size = int(sys.argv[15])

forward = (to - location) / np.linalg.norm(to - location)
right = np.cross(forward, up)
right /= np.linalg.norm(right)
above = np.cross(right, forward)
half = np.tan(np.radians(angle) / 2)

# The slide's corners (s, t) in [0, 1], t growing downwards, and where their
# rays meet the floor.
corners = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
floor = []
for s, t in corners:
    ray = forward + (2 * s - 1) * half * right - (2 * t - 1) * half * above
    assert ray[2] < 0, "every corner's ray must reach the floor"
    k = -location[2] / ray[2]
    floor.append((location + k * ray)[:2])

# H (s, t, 1)^T ~ (x, y, 1)^T the other way round: floor to slide.
rows, rhs = [], []
for (x, y), (s, t) in zip(floor, corners):
    rows.append([x, y, 1, 0, 0, 0, -s * x, -s * y])
    rhs.append(s)
    rows.append([0, 0, 0, x, y, 1, -t * x, -t * y])
    rhs.append(t)
h = np.linalg.solve(np.array(rows), np.array(rhs))
H = np.append(h, 1.0).reshape(3, 3)

ys, xs = np.mgrid[0:size, 0:size]
points = np.stack([x0 + step * xs, y0 + step * ys, np.ones_like(xs, dtype=float)], axis=-1)
mapped = points @ H.T
s = mapped[..., 0] / mapped[..., 2]
t = mapped[..., 1] / mapped[..., 2]
# Points behind the projector map through a negative w: not on the slide.
front = mapped[..., 2] * (H[2] @ np.array([*floor[0], 1.0])) > 0
inside = front & (s >= 0) & (s <= 1) & (t >= 0) & (t <= 1)
height, width = slide.shape[:2]
column = np.clip(np.floor(s * width), 0, width - 1).astype(int)
row = np.clip(np.floor(t * height), 0, height - 1).astype(int)

out = []
for j in range(size):
    for i in range(size):
        if inside[j, i]:
            r, g, b = slide[row[j, i], column[j, i]]
            out.append("1 %d %d %d" % (r, g, b))
        else:
            out.append("0")
sys.stdout.write("\n".join(out) + "\n")
