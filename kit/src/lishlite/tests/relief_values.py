#!/usr/bin/env python3
"""Outside reference of the machined reliefs: each height function written
from its profile with numpy's floored remainder, and the normal of the
surface z = h(s, t) from numpy's forward differences 0.01 apart (tangents
(0.01, 0, dh_s) and (0, 0.01, dh_t), N = +z).

Input: blocks of a header "shader-name scale arg ..." and sample lines
"s t", each block closed by "end". Output per sample: the height and the
normal's three components.
"""
import sys

import numpy as np

ROOT_HALF = 0.70710678118654752440


def root(v):
    return np.sqrt(v) if v > 0 else 0.0


def unit(v):
    return min(v, 1.0) if v >= 0 else 0.0


def tread(a):
    R, A, B = unit(a[0]), a[1], unit(a[2])
    RB, top2, fillet2 = R * B, (R * (1 - B)) ** 2, (R * B) ** 2

    def h(x, y):
        X, Y = np.mod(x, 4.0), np.mod(y, 4.0)
        fu, fv = np.mod(X, 1.0), np.mod(Y, 1.0)
        cell = int(Y) + 4 * int(X)
        choose = {"fv": fv, "fu": fu, "1-fv": 1 - fv, "1-fu": 1 - fu}
        table = {0: ("fv", "fu"), 10: ("fv", "fu"), 1: ("fu", "1-fv"), 11: ("fu", "1-fv"),
                 2: ("fu", "fv"), 8: ("fu", "fv"), 3: ("1-fv", "fu"), 9: ("1-fv", "fu"),
                 4: ("1-fu", "fv"), 14: ("1-fu", "fv"), 5: ("1-fv", "1-fu"), 15: ("1-fv", "1-fu"),
                 6: ("fv", "1-fu"), 12: ("fv", "1-fu"), 7: ("1-fu", "1-fv"), 13: ("1-fu", "1-fv")}
        m, g = choose[table[cell][0]], choose[table[cell][1]]
        if m >= R:
            return 0.0
        if g < 1 - R:
            if m < R * (1 - B):
                return A * (RB + root(top2 - m * m))
            return A * (RB - root(fillet2 - (R - m) * (R - m)))
        rho2 = m * m + (g - (1 - R)) ** 2
        if rho2 > R * R:
            return 0.0
        if rho2 < top2:
            return A * (RB + root(top2 - rho2))
        rho = np.sqrt(rho2)
        return A * (RB - root(fillet2 - (R - rho) ** 2))
    return h, 4.0


def knurl(a):
    blend, amplitude = a[0], a[1]
    c = 1.0 if not blend >= 0 else (0.001 if blend > 0.999 else 1 - blend)
    r1 = (1 / c - 1) * ROOT_HALF
    r2 = 1 - r1 * r1

    def h(x, y):
        p = 2 * max(abs(np.mod(x, 1.0) - 0.5), abs(np.mod(y, 1.0) - 0.5))
        q = 2 * min(abs(np.mod(x, 1.0) - 0.5), abs(np.mod(y, 1.0) - 0.5))
        z = p
        if not q <= c * p:
            u = p + q
            z = ((u - root(u * u - 2 * r2 * (p * p + q * q))) / r2) * (r1 + ROOT_HALF) * ROOT_HALF
            if not z <= 1:
                return 0.0
        return amplitude / 2 * (1 - z) ** 2
    return h, 1.0


def dimple(a):
    S, R, depth, blend = a[0], max(a[1], 0.0), a[2], a[3]
    d = 0.0 if not depth >= 0 else (R if R <= depth else depth)
    b = abs(blend) * (R - d)
    W = R + b
    if W < 0.0001:
        W = 1.0
    G = d + b
    H = G * R / W

    def h(x, y):
        dx, dy = S / 2 - np.mod(x, S), S / 2 - np.mod(y, S)
        rho2 = dx * dx + dy * dy
        if not rho2 <= W * W - G * G:
            return 0.0
        if rho2 < R * R - H * H:
            return -d if R * R - rho2 <= 0 else np.sqrt(R * R - rho2) - d
        e = root(W * W - G * G) - np.sqrt(rho2)
        return b if b * b - e * e <= 0 else b - np.sqrt(b * b - e * e)
    return h, 1.0


SHADERS = {"wrapped_tread_plate": tread, "wrapped_knurl": knurl, "wrapped_dimple": dimple}


def main():
    out = []
    h = None
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if h is None:
            scale = float(parts[1])
            h, numerator = SHADERS[parts[0]]([float(x) for x in parts[2:]])
            k = numerator / scale if abs(scale) >= 0.0001 else numerator * 10000
        elif parts[0] == "end":
            h = None
        else:
            x, y = k * float(parts[0]), k * float(parts[1])
            h0 = h(x, y)
            ds, dt = h(x + 0.01, y) - h0, h(x, y + 0.01) - h0
            if ds == 0 and dt == 0:
                n = np.array([0.0, 0.0, 1.0])
            else:
                n = np.cross([0.01, 0.0, ds], [0.0, 0.01, dt])
                n = n / np.linalg.norm(n)
            out.append("%.17g %.17g %.17g %.17g" % (h0, n[0], n[1], n[2]))
    sys.stdout.write("\n".join(out) + "\n")


main()
