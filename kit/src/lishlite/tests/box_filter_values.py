#!/usr/bin/env python3
"""Exact box filter of the sharp brick and grid patterns (fuzz 0) over
footprints, widened as the filtered entries widen them.

Input lines: "brick k w h m s0 s1 t0 t1" or "grid k w h g s0 s1 t0 t1".
Output: the joint (brick) or line (grid) share of the footprint, one line
each. The share is integrated interval by interval: the pattern is a union
of bands, constant between its edges, so each piece is measured exactly.
"""
import math
import sys


def measure(x0, x1, offset, duty):
    """Length of [x0, x1] where frac(x + offset) < duty."""
    def F(x):
        whole = math.floor(x)
        return whole * duty + min(x - whole, duty)
    return F(x1 + offset) - F(x0 + offset)


def widen(lo, hi):
    d = hi - lo
    if d > 0.15:
        c, d = (lo + hi) / 2, 4 * d - 0.45
        lo, hi = c - d / 2, c + d / 2
    return lo, hi


def edges(lo, hi, offset, duty):
    """The points of (lo, hi) where frac(x + offset) is 0 or duty, and the
    whole numbers (course changes), sorted with the ends."""
    points = {lo, hi}
    for base in (offset, offset - duty, 0.0):
        k = math.ceil(lo + base)
        while k - base < hi:
            if k - base > lo:
                points.add(k - base)
            k += 1
    return sorted(points)


def brick(k, w, h, m, s0, s1, t0, t1):
    Ps = max(abs((w + m) * k), 1e-4)
    Pt = max(abs((h + m) * k), 1e-4)
    M = abs(m * k)
    ms, mt = M / Ps, M / Pt
    a0, a1 = widen(s0 / Ps, s1 / Ps)
    b0, b1 = widen(t0 / Pt, t1 / Pt)
    da = a1 - a0
    total = 0.0
    ts = edges(b0, b1, mt / 2, mt)
    for lo, hi in zip(ts, ts[1:]):
        mid = (lo + hi) / 2
        if (mid + mt / 2) % 1.0 < mt:
            total += (hi - lo) * da
        else:
            shift = 0.5 if math.floor(mid) % 2 else 0.0
            total += (hi - lo) * measure(a0, a1, ms / 2 + shift, ms)
    return total / (da * (b1 - b0))


def grid(k, w, h, g, s0, s1, t0, t1):
    Ps = abs((w + g) * k) or 1.0
    Pt = abs((h + g) * k) or 1.0
    G = abs(g * k)
    gs, gt = G / Ps, G / Pt
    a0, a1 = widen(s0 / Ps, s1 / Ps)
    b0, b1 = widen(t0 / Pt, t1 / Pt)
    da, db = a1 - a0, b1 - b0
    lines_t = measure(b0, b1, gt / 2, gt)
    lines_s = measure(a0, a1, gs / 2, gs)
    # Rows of lines cover whole widths; elsewhere the columns of lines.
    return (lines_t * da + (db - lines_t) * lines_s) / (da * db)


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    values = [float(x) for x in parts[1:]]
    share = brick(*values) if parts[0] == "brick" else grid(*values)
    print("%.17g" % share)
