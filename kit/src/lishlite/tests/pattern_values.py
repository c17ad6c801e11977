#!/usr/bin/env python3
"""Outside reference of the lite patterns: numpy's floored remainder and
the kit's two-quadratic ramp, evaluated per sample.

Input: blocks of a header line "shader-name arg ..." (blanks in the name as
underscores) and sample lines "s t", each block closed by "end". Output: one
line of three numbers per sample (the colour, or the coverage and two 0).
"""
import sys

import numpy as np


def ramp(e0, e1, x):
    x = np.asarray(x, dtype=float)
    out = np.zeros_like(x)
    out[x >= e1] = 1.0
    mid = (x > e0) & (x < e1)
    if e1 > e0:
        r = (x[mid] - e0) / (e1 - e0)
        out[mid] = np.where(r <= 0.5, 2 * r * r, 1 - 2 * (1 - r) ** 2)
    return out


def mix(a, b, m):
    a = np.asarray(a)[None, :]
    b = np.asarray(b)[None, :]
    return a + m[:, None] * (b - a)


def clamp01(f):
    return min(max(f, 0.0), 1.0)


def brick(a, s, t):
    k, w, h, m, bc, mc, f = a[0], a[1], a[2], a[3], a[4:7], a[7:10], clamp01(a[10])
    W, H, M = abs(w * k), abs(h * k), abs(m * k)
    Ps = max(abs((w + m) * k), 1e-4)
    Pt = max(abs((h + m) * k), 1e-4)
    lo, hi = M * (1 - f) * 0.5, M * (1 + f) * 0.5
    u = np.mod(s, Ps) * (1 / Ps)
    v = np.mod(t, 2 * Pt) * (0.5 * (1 / Pt))
    second = v >= 0.5
    v = np.where(second, (v - 0.5) * 2, v * 2)
    u = np.where(second, np.where(u > 0.5, u - 0.5, u + 0.5), u)
    mask = (ramp(lo / Ps, hi / Ps, u) * (1 - ramp((lo + W) / Ps, (hi + W) / Ps, u))
            * ramp(lo / Pt, hi / Pt, v) * (1 - ramp((lo + H) / Pt, (hi + H) / Pt, v)))
    return mix(mc, bc, mask)


def grid_mask(k, w, h, g, f, s, t):
    W, H, G = abs(w * k), abs(h * k), abs(g * k)
    Ps = abs((w + g) * k) or 1.0
    Pt = abs((h + g) * k) or 1.0
    lo, hi = G * (1 - f) / 2, G * (1 + f) / 2
    u = np.mod(s, Ps) * (1 / Ps)
    v = np.mod(t, Pt) * (1 / Pt)
    return (ramp(lo / Ps, hi / Ps, u) * (1 - ramp((lo + W) / Ps, (hi + W) / Ps, u))
            * ramp(lo / Pt, hi / Pt, v) * (1 - ramp((lo + H) / Pt, (hi + H) / Pt, v)))


def grid_colour(a, s, t):
    m = grid_mask(a[0], a[1], a[2], a[3], clamp01(a[10]), s, t)
    return mix(a[4:7], a[7:10], m)


def checker_smooth(s, t, q, w):
    fa, fb = np.mod(s * q, 1.0), np.mod(t * q, 1.0)

    def dist(f):
        x = 2 * f
        x = np.where(x > 1, x - 1, x)
        return np.where(x > 0.5, 1 - x, x)

    da, db = dist(fa), dist(fb)
    sa, sb = ramp(-w, w, da), ramp(-w, w, db)
    g = np.where((da > w) & (db > w), 1.0,
                 np.where(da > w, sb, np.where(db > w, sa, 0.5 + (0.5 - sb) * (1 - 2 * sa))))
    return np.where((fa > 0.5) != (fb > 0.5), g, 1 - g)


def checker_colour(a, s, t):
    q = 1e6 if abs(a[0]) < 1e-6 else 1 / a[0]
    w = clamp01(a[7]) / 2
    return mix(a[1:4], a[4:7], checker_smooth(s, t, q, w))


def stripe(a, x):
    k, wd, phi = a[0], a[1], a[8]
    q = 10000 if abs(k) < 1e-4 else 1 / k
    x = np.mod(x * q, 1.0)
    m = ramp(0, phi, x) * (1 - ramp(wd, wd + phi, x))
    return mix(a[2:5], a[5:8], m)


def diagonal(a, s, t):
    k, wd, phi = a[0], a[1], a[8]
    q = 10000 if abs(k) < 1e-4 else 1 / k
    u, v = np.mod(s * q, 1.0), np.mod(t * q, 1.0)
    d = np.where(u > v, u - v, 1 + u - v)
    m = ramp(0, phi, d) * (1 - ramp(wd, wd + phi, d))
    return mix(a[2:5], a[5:8], m)


def polka(a, s, t):
    k, sep, rad, soft = a[0], a[1], a[2], a[3]
    c = k * sep
    r1, r2 = (k * rad) ** 2, (k * rad + k * soft) ** 2

    def incell(x):
        r = np.fmod(x, c)
        return np.where(x < 0, r + c, r)

    d2 = (c / 2 - incell(s)) ** 2 + (c / 2 - incell(t)) ** 2
    return mix(a[7:10], a[4:7], ramp(r1, r2, d2))


def coverage(values):
    out = np.zeros((len(values), 3))
    out[:, 0] = values
    return out


def square(a, s, t):
    smin, smax, tmin, tmax, sf, tf, inside, outside, S = a
    los, his = S * min(smin, smax), S * max(smin, smax)
    lot, hit = S * min(tmin, tmax), S * max(tmin, tmax)
    fs, ft = abs(smax - smin) * sf * S / 2, abs(tmax - tmin) * tf * S / 2

    def along(x, lo, hi, f):
        return np.where(x > hi - f, 1 - ramp(hi - f, hi + f, x),
                        np.where(x > lo + f, 1.0, ramp(lo - f, lo + f, x)))

    out = (s > his + fs) | (s < los - fs) | (t > hit + ft) | (t < lot - ft)
    c = np.minimum(along(s, los, his, fs), along(t, lot, hit, ft))
    return coverage(np.where(out, outside, outside + c * (inside - outside)))


def grid_cut(a, s, t):
    return coverage(1 - grid_mask(a[0], a[1], a[2], a[3], clamp01(a[4]), s, t))


def checker_cut(a, s, t):
    q = 1e6 if abs(a[0]) < 1e-6 else 1 / a[0]
    w = clamp01(a[3]) / 2
    return coverage(a[1] + checker_smooth(s, t, q, w) * (a[2] - a[1]))


SHADERS = {
    "wrapped_brick": brick,
    "wrapped_grid": grid_colour,
    "wrapped_checker": checker_colour,
    "wrapped_s_stripe": lambda a, s, t: stripe(a, s),
    "wrapped_t_stripe": lambda a, s, t: stripe(a, t),
    "wrapped_diagonal": diagonal,
    "wrapped_polka": polka,
    "wrapped_square_cut": square,
    "wrapped_grid_cut": grid_cut,
    "wrapped_checker_cut": checker_cut,
}


def main():
    lines = sys.stdin.read().split("\n")
    i = 0
    out = []
    while i < len(lines):
        head = lines[i].split()
        i += 1
        if not head:
            continue
        name, args = head[0], [float(x) for x in head[1:]]
        samples = []
        while lines[i].strip() != "end":
            samples.append([float(x) for x in lines[i].split()])
            i += 1
        i += 1
        st = np.array(samples)
        values = SHADERS[name](args, st[:, 0], st[:, 1])
        out.extend("%.17g %.17g %.17g" % tuple(row) for row in values)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
