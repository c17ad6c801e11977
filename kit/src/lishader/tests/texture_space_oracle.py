#!/usr/bin/python3
"""An independent model of the 2D texture spaces' three families.

Reads one case a line on standard input and writes one answer a line:

    tile LAYOUT W H N O S T        -> s' t' orientation origin_s origin_t random
    affine A00 A01 A10 A11 A30 A31 S T      -> s' t'
    carry A00 A01 A10 A11 A30 A31 D1x D1y D1z D2x D2y D2z DS DT
                                    -> D1' D2' ds' dt'
    replicate MODE SCALE OFFSET HEIGHT WIDTH S T  -> s' t'

Tile random values come from a table of 1000 integers drawn from a model
of the kit's 48-bit generator seeded with 5. Plank indices are exact
Python integers. Values are written with 17 significant digits.
"""
import math
import sys

import numpy as np


def table():
    x = (5 << 16) | 0x330E
    out = []
    for _ in range(1000):
        x = (0x5DEECE66D * x + 0xB) & 0xFFFFFFFFFFFF
        k = int(1000 * ((x >> 17) * 4.656612873e-10))
        out.append(min(k, 999))
    return out


TABLE = table()


def fl(x):
    return int(np.floor(x))


def fold(k):
    return 2 * k if k >= 0 else 1 - 2 * k


def zig(x):
    return 2 * x if x >= 0 else -2 * x - 1


def tile(layout, W, H, n, O, s, t):
    R = n * H
    if layout == 1:
        H = W / n
        col, row = fl(s / W), fl(t / W)
        if (row - col) % 2 == 0:
            sp = (s - W * col) / W
            u = (t - W * row) / H
            o = 1
        else:
            u = (s - W * col) / H
            sp = (t - W * row) / W
            o = 0
        k = math.trunc(u)
        tp = u - k
        index = k + zig((31 * row + col) * n)
    elif layout == 2:
        m, c = max(W, R), min(W, R)
        F = fl((t - s) / (2 * m))
        s1 = s - (31 * c - m) * F
        t1 = t - (m + 31 * c) * F
        if m + c * fl(s1 / c) > t1:
            M = fl(s1 / c)
            g, f, o = t1 - c * M, s1 - c * M, 0
            e = fold(M) + 62 * fold(F)
        elif t1 < m + c * fl((s1 + m) / c):
            t2 = t1 - m
            M = fl(t2 / c)
            g, f, o = s1 + m - c * (M + 1), t2 - c * M, 1
            e = fold(M) + 31 * fold(F)
        else:
            s2 = s1 - (31 * c - m)
            M = fl(s2 / c)
            g, f, o = t1 - (m + 31 * c) - c * M, s2 - c * M, 0
            e = fold(M) + 62 * fold(F + 1)
        if R > W:
            d = fl(g / H)
            tp, sp, o = (g - H * d) / H, f / W, 1 - o
        else:
            d = fl(f / H)
            tp, sp = (f - H * d) / H, g / W
        index = d + e * n
    elif layout == 3:
        row = fl(t / R)
        g = t - R * row
        h = fl(g / H)
        tp = (g - H * h) / H
        ss = s + W * O if row % 2 == 0 else s
        col = fl(ss / W)
        sp = (ss - W * col) / W
        o = 1
        index = h + (fold(col) + 31 * fold(row)) * n
    else:
        l = fl(s / (W + R))
        f = s - (W + R) * l
        if f >= W:
            f2 = f - W
            v = fl(f2 / H)
            tp = (f2 - H * v) / H
            tt = t + W * O if v % 2 == 0 else t
            A = fl(tt / W)
            sp = (tt - W * A) / W
            o = 0
            index = fold(A) + 31 * (v + fold(l))
        else:
            sp = f / W
            u = fl(t / H)
            tp = (t - H * u) / H
            o = 1
            index = fold(u) + 31 * fold(l)
    if o:
        origin = (s - W * sp, t - H * tp)
    else:
        origin = (s - H * tp, t - W * sp)
    return sp, tp, o, origin[0], origin[1], TABLE[index % 1000]


def affine2(a):
    m = np.identity(4)
    m[0, 0], m[0, 1], m[1, 0], m[1, 1], m[3, 0], m[3, 1] = a
    return m


def main():
    out = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        v = [float(x) for x in f[1:]]
        if f[0] == "tile":
            r = tile(int(v[0]), v[1], v[2], int(v[3]), v[4], v[5], v[6])
        elif f[0] == "affine":
            m = affine2(v[0:6])
            p = np.array([v[6], v[7], 0.0, 1.0]) @ m
            r = (p[0], p[1])
        elif f[0] == "carry":
            m = affine2(v[0:6])
            d1, d2 = np.array(v[6:9]), np.array(v[9:12])
            m0 = np.identity(4)
            m0[0, :3], m0[1, :3], m0[2, :3] = d1, d2, np.cross(d1, d2)
            c = m0 @ m @ np.linalg.inv(m0)
            e1 = c[:3, :3] @ (d1 * v[12])
            e2 = c[:3, :3] @ (d2 * v[13])
            l1, l2 = np.linalg.norm(e1), np.linalg.norm(e2)
            r = tuple(e1 / l1) + tuple(e2 / l2) + (l1, l2)
        else:
            mode, scale, offset, height, width, s, t = v
            s, t = s / scale, t / scale
            size = height if mode == 1 else width
            inset = 2 / size if size > 2 else 0
            if mode == 2:
                s, t = t, s
            if mode in (1, 2):
                row = np.floor(t)
                t = row + inset + (1 - 2 * inset) * (t - row)
                s = s + row * offset
            if mode == 2:
                s, t = t, s
            r = (s, t)
        out.append(" ".join("%.17g" % x for x in r))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
