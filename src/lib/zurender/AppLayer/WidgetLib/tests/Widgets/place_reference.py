#!/usr/bin/python3
"""Reference numbers of the light placement views, computed with numpy.

For each case (light position and target, camera up and direction, a press
point in a 200 x 200 view) prints the plan and side markers, both views'
frame axes and the position each view gives the light for the press, as
rows of the table in TestLcInterPlaceViews.cpp."""
import numpy as np

CX, CY, R = 100.0, 100.0, 90.0


def unit(v):
    return v / np.linalg.norm(v)


def offset(p, t):
    v = p - t
    if np.all(np.abs(v) < 1e-6):
        v = np.array([v[0], v[1], 1.0])
    return unit(v)


def plan_frame(up, direction):
    w = up
    n = unit(np.cross(direction, w))
    return np.cross(n, w), n, w


def side_frame(up, p, t):
    w = unit(up)
    d = offset(p, t)
    dw = abs(d @ w)
    a = d if dw <= 0.99999 else np.array([0.0, 1.0, 0.0])
    P = unit(np.cross(a, w))
    if dw < 0.001:
        P = -P
    n = unit(np.cross(P, w))
    return np.cross(n, w), n, w


def plan_marker(p, t):
    v = offset(p, t)
    return CX + R * v[1], CY + R * v[0]


def side_marker(p, t):
    v = offset(p, t)
    h = np.hypot(v[0], v[1])
    left = v[1] < 0
    return CX + (-h if left else h) * R, CY - v[2] * R, left, v


def plan_place(p, t, press):
    v = offset(p, t)
    m = np.linalg.norm(p - t) or 1.0
    first = (press[1] - CY) / R
    second = (press[0] - CX) / R
    third = np.sqrt(max(0.0, 1 - first * first - second * second))
    if not v[2] > 0:
        third = -third
    return t + m * np.array([first, second, third])


def side_place(p, t, press):
    _, _, left, v = side_marker(p, t)
    m = np.linalg.norm(p - t) or 1.0
    h = np.hypot(v[0], v[1])
    e = np.array([v[0] / h, v[1] / h]) if h > 0 else np.array([1.0, 0.0])
    if left:
        e = -e
    if e[0] != 0 and e[1] != 0:
        e = unit(e)
    dx, dy = press[0] - CX, press[1] - CY
    f = -dy / np.hypot(dx, dy)
    g = np.sqrt(max(0.0, 1 - f * f))
    if dx < 0:
        g = -g
    return t + m * np.array([g * e[0], g * e[1], f])


CASES = [
    # position, target, camera up, camera direction, press point
    ((3, 4, 5), (0, 0, 0), (0, 0, 1), (0, 1, 0), (130, 80)),
    ((-2, 1, 0.5), (1, 1, 1), (0, 0, 1), (0.6, 0.8, 0), (40, 150)),
    ((10, -20, -30), (1, 2, 3), (0, 0.6, 0.8), (0, 0.8, -0.6), (160, 100)),
    ((0.25, 0.5, 2), (0.25, 0.5, 0), (0, 0, 1), (1, 0, 0), (100, 30)),
    ((1e5, 2e5, -3e4), (-7, 8, 9), (0, 0, 1), (0.28, 0.96, 0), (70, 120)),
]


def fmt(x):
    return "%.17g" % x


for p, t, up, d, press in CASES:
    p, t, up, d = (np.array(x, dtype=float) for x in (p, t, up, d))
    pm = plan_marker(p, t)
    sm = side_marker(p, t)
    pu, pn, pw = plan_frame(up, d)
    su, sn, sw = side_frame(up, p, t)
    pp = plan_place(p, t, press)
    sp = side_place(p, t, press)
    nums = list(pm) + list(sm[:2]) + list(pu) + list(pn) + list(pw) + list(su) + list(sn) + list(sw) + list(pp) + list(sp)
    print("    {%s}," % ", ".join(fmt(x) for x in nums))
