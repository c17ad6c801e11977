# Reads one case a line and answers "hit tmin tmax" (clips) or the three
# in-scattered channels (omni), worked independently with numpy and scipy:
#   box x0 x1 y0 y1 z0 z1 o(3) d(3) tmin tmax   slab by slab
#   sphere c(3) r o(3) d(3) tmin tmax
#   cone apex(3) axis(3) cos o(3) d(3) tmin tmax  case analysis on the sign
#     of the leading coefficient of the boundary quadratic
#   cylinder p(3) axis(3) r o(3) d(3) tmin tmax
#   omni light(3) colour(3) scatter(3) k o(3) d(3) t0 t1: scatter times the
#     integral over t of colour exp(-k (|o + t d - light| + t))
#   omnidensity light(3) colour(3) density k o(3) d(3) t0 t1 base(3) slope(3):
#     the same through an inhomogeneous medium of density base + slope z per
#     channel, scaled by the scalar density
import sys

import numpy as np
from scipy.integrate import quad


def box(v):
    b, o, d, lo, hi = v[0:6], v[6:9], v[9:12], v[12], v[13]
    for axis in range(3):
        for maximum in (False, True):
            p = b[2 * axis + (1 if maximum else 0)]
            if d[axis] == 0:
                if (o[axis] > p) if maximum else (o[axis] < p):
                    return 0, lo, hi
                continue
            s = (p - o[axis]) / d[axis]
            entering = (d[axis] < 0) if maximum else (d[axis] > 0)
            if entering:
                if s > hi:
                    return 0, lo, hi
                lo = max(lo, s)
            else:
                if s < lo:
                    return 0, lo, hi
                hi = min(hi, s)
    return 1, lo, hi


def sphere(v):
    c, r, o, d, lo, hi = v[0:3], v[3], v[4:7], v[7:10], v[10], v[11]
    w = c - o
    a = w @ d
    b = w @ w
    e = a * a + r * r - b
    if b >= r * r:
        if not (a >= lo and a <= r + hi and e >= 1e-6):
            return 0, lo, hi
        nlo, nhi = max(a - np.sqrt(e), lo), min(a + np.sqrt(e), hi)
        return (1, nlo, nhi) if nhi > nlo else (0, lo, hi)
    root = np.sqrt(max(e, 0.0))
    if lo <= r + a and lo <= a + root:
        return 1, lo, min(a + root, hi)
    return 0, lo, hi


def cone(v):
    apex, axis, cs, o, d, lo, hi = v[0:3], v[3:6], v[6], v[7:10], v[10:13], v[13], v[14]
    o = o - apex
    c2 = cs * cs
    ad, oa = axis @ d, o @ axis
    if oa <= 0 and ad <= 0:
        return 0, lo, hi
    A = c2 - ad * ad
    B = c2 * (o @ d) - oa * ad
    C = c2 * (o @ o) - oa * oa
    if abs(B) < 1e-12 and abs(C) < 1e-12 and o @ o < 1e-12:
        return (1 if ad > 0 and ad * ad > c2 else 0), lo, hi
    inf = np.inf
    if abs(A) < 1e-12:
        if abs(B) < 1e-12:
            first, last = (-inf, inf) if C < 0 else (None, None)
        elif B > 0:
            first, last = -inf, -C / (2 * B)
        else:
            first, last = -C / (2 * B), inf
    else:
        disc = B * B - A * C
        if A > 0:
            if disc <= 0:
                first, last = None, None
            else:
                r = np.sqrt(disc)
                first, last = sorted(((-B - r) / A, (-B + r) / A))
                if oa + 0.5 * (first + last) * ad <= 0:
                    first, last = None, None
        else:
            if disc <= 0:
                first, last = -inf, inf
            else:
                r = np.sqrt(disc)
                r1, r2 = sorted(((-B - r) / A, (-B + r) / A))
                first, last = (r2, inf) if ad > 0 else (-inf, r1)
    if first is None:
        return 0, lo, hi
    # The forward nappe only.
    if ad > 0:
        first = max(first, -oa / ad)
    elif ad < 0:
        last = min(last, -oa / ad)
    elif oa <= 0:
        return 0, lo, hi
    if not last > first:
        return 0, lo, hi
    inside = oa > 0 and oa * oa > c2 * (o @ o)
    nlo = lo if inside else max(first, lo)
    nhi = min(last, hi)
    return (1, nlo, nhi) if nhi > nlo else (0, lo, hi)


def cylinder(v):
    p, axis, r, o, d, lo, hi = v[0:3], v[3:6], v[6], v[7:10], v[10:13], v[13], v[14]
    w = o - p
    wp = w - (w @ axis) * axis
    dp = d - (d @ axis) * axis
    if abs(d @ axis) > 0.9999619230641713:
        return (1 if wp @ wp < r * r and hi > lo else 0), lo, hi
    A, B, C = dp @ dp, wp @ dp, wp @ wp - r * r
    disc = B * B - A * C
    if disc <= 0:
        return 0, lo, hi
    nlo = max((-B - np.sqrt(disc)) / A, lo)
    nhi = min((-B + np.sqrt(disc)) / A, hi)
    return (1, nlo, nhi) if nhi > nlo else (0, lo, hi)


def omni(v):
    light, colour, scatter, k, o, d, t0, t1 = v[0:3], v[3:6], v[6:9], v[9], v[10:13], v[13:16], v[16], v[17]

    def f(t):
        return np.exp(-k * (np.linalg.norm(o + t * d - light) + t))

    integral, _ = quad(f, t0, t1, epsabs=0, epsrel=1e-12, limit=500)
    return tuple(scatter * colour * integral)


def omni_density(v):
    light, colour, density, k, o, d, t0, t1 = v[0:3], v[3:6], v[6], v[7], v[8:11], v[11:14], v[14], v[15]
    base, slope = v[16:19], v[19:22]

    def f(t, channel):
        p = o + t * d
        return np.exp(-k * (np.linalg.norm(p - light) + t)) * (base[channel] + slope[channel] * p[2])

    return tuple(
        density * colour[c] * quad(f, t0, t1, args=(c,), epsabs=0, epsrel=1e-12, limit=500)[0] for c in range(3)
    )


forms = {"box": box, "sphere": sphere, "cone": cone, "cylinder": cylinder, "omni": omni, "omnidensity": omni_density}
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    answer = forms[words[0]](np.array([float(x) for x in words[1:]]))
    print(" ".join(repr(float(x)) for x in answer))
