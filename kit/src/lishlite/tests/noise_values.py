#!/usr/bin/env python3
"""Outside reference of the solid noise colours: given each sample's
position and the kit's noise values at the points the colour reads, numpy's
floored remainder, the kit's two-quadratic ramp and its 13-knot spline give
the colour.

Input: blocks of a header line "shader-name arg ..." (blanks as
underscores), sample lines "x y z noise ...", each block closed by "end".
Output: three numbers a sample.
"""
import sys

import numpy as np


def ramp(e0, e1, x):
    if not x > e0:
        return 0.0
    if x >= e1:
        return 1.0
    r = (x - e0) / (e1 - e0)
    return 2 * r * r if r <= 0.5 else 1 - 2 * (1 - r) ** 2


def recip(x, eps, big):
    return 1 / x if abs(x) >= eps else big


def spline(x, knots):
    n = len(knots)
    k = (n - 3) * x
    i = int(k)
    f = k - i
    if f <= 1e-6:
        return knots[i + 1]
    p0, p1, p2, p3 = knots[i], knots[i + 1], knots[i + 2], knots[i + 3]
    return p1 + f * ((p2 - p0) + f * ((2 * (p0 - p1) + p2 - p3) + f * (p1 - p0 - p2 + p3)))


def turbulence_colour(t, knots):
    if not t >= 0:
        return knots[0]
    if 4 * t > 1:
        return knots[11]
    return spline(4 * t, knots)


VEINS = np.array([[0, 0, 0], [0, 0, 0], [0.5, 0.5, 0.6], [0.3, 0.3, 0.38], [0.2, 0.2, 0.225],
                  [0.1, 0.1, 0.1], [0.06, 0.06, 0.06], [0.1, 0.1, 0.1], [-0.2, -0.25, -0.2],
                  [-0.5, -0.4, -0.5], [-0.3, -0.3, -0.3], [0, 0, 0], [-0.1, -0.1, -0.1]])
BLUE = np.array([[0.5, 0.5, 0.7], [0.5, 0.5, 0.7], [0.4, 0.4, 0.6], [0.4, 0.4, 0.6],
                 [0.4, 0.4, 0.6], [0.5, 0.5, 0.7], [0.5, 0.5, 0.7], [0.3, 0.3, 0.52],
                 [0.3, 0.3, 0.52], [0.2, 0.2, 0.4], [0.2, 0.2, 0.4], [0.5, 0.5, 0.7],
                 [0.2, 0.2, 0.4]])


def marble_knots(ground, vein, contrast):
    c = 0.8 * contrast
    knots = vein[None, :] + c * VEINS
    for i in (0, 1, 11):
        knots[i] = ground
    return knots


def clouds(a, sample):
    k, back, cloud, n = a[0], np.array(a[1:4]), np.array(a[4:7]), int(a[7])
    w = sum(0.5 ** (i + 1) for i in range(n))
    amp = 1 / w if w > 0 else 0.0
    total = 0.0
    for i in range(n):
        total += abs(0.5 - sample[3 + i]) * amp * 0.5 ** i
    return back + total * (cloud - back)


def wood(a, sample):
    k, light, dark = a[0], np.array(a[1:4]), np.array(a[4:7])
    o, axis, amount = np.array(a[7:10]), np.array(a[10:13]), a[13]
    length = np.linalg.norm(axis)
    axis = np.array([0.0, 0.0, 1.0]) if length < 0.001 else axis / length
    d = np.array(sample[0:3]) - o
    h = d @ axis
    r2 = d @ d - h * h
    r = np.sqrt(r2) if r2 > 0 else 0.0
    w = np.mod(r * recip(k, 1e-6, 1e6) + amount * sample[3], 1.0)
    m = ramp(0, 0.8, w) * (1 - ramp(0.83, 0.9, w))
    return dark + m * (light - dark)


def marble(a, sample):
    ground, vein, contrast, grain = np.array(a[2:5]), np.array(a[5:8]), a[8], a[9]
    knots = marble_knots(ground, vein, contrast)
    c = turbulence_colour(sample[3] - 0.4, knots)
    q = 1 + (0.5 - sample[4]) * (0.5 * grain)
    return np.maximum(c * q, 0.0)


def blue_marble(a, sample):
    return turbulence_colour(sample[3] - 0.375, BLUE)


SHADERS = {"solid_clouds": clouds, "simple_wood": wood, "marble": marble,
           "blue_marble": blue_marble}


def main():
    out = []
    shader, args = None, None
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if shader is None:
            shader, args = SHADERS[parts[0]], [float(x) for x in parts[1:]]
        elif parts[0] == "end":
            shader = None
        else:
            c = shader(args, [float(x) for x in parts])
            out.append("%.17g %.17g %.17g" % tuple(c))
    sys.stdout.write("\n".join(out) + "\n")


main()
