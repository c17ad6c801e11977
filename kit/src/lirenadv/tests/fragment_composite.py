#!/usr/bin/python3
"""Front-to-back compositing of a pixel's fragment list, written again from
its description, as the tests' outside check.

One case per input line:
  max0 max3 min3 ambient_r ambient_g ambient_b edge n
  then n fragments in list order, each:
    mask least greatest primitive unprepared r g b tr tg tb alpha
Answer line: r g b coverage alpha (%.12g each).
"""
import sys

import numpy as np


def area(mask):
    return bin(mask & 0xFFFFFFFF).count('1') / 32.0


class Fragment:
    def __init__(self, words):
        self.mask = int(words[0], 16)
        self.least = int(words[1])
        self.greatest = int(words[2])
        self.primitive = int(words[3])
        self.unprepared = words[4] == '1'
        self.colour = np.array([float(w) for w in words[5:8]])
        self.transparency = np.array([float(w) for w in words[8:11]])
        self.alpha = float(words[11])


def over(x, behind):
    out = x.colour + x.transparency * behind
    if x.alpha < 1.0:
        out = out + (1.0 - x.alpha) * behind
    return out


def run_case(words):
    max0, max3 = int(words[0]), int(words[1])
    min3 = float(words[2])
    ambient = np.array([float(w) for w in words[3:6]])
    edge = words[6] == '1'
    n = int(words[7])
    frags = [Fragment(words[8 + 12 * i:20 + 12 * i]) for i in range(n)]

    def opacity(f):
        return (1.0 - max(f.transparency)) * f.alpha

    # i: the fragment; nxt: index of the fragment after it, or None.
    def comp(i, nxt, m, a, depth, w):
        f = frags[i]
        t = max(f.transparency)
        o = opacity(f)
        opaque = o >= 0.99
        wb = (t * f.alpha + 1.0 - f.alpha) * w
        if depth >= max0 or depth >= max3:
            return ambient.copy(), a + area(m & ~f.mask), o * a
        if wb <= min3 and not opaque:
            return over(f, ambient), a + area(m & ~f.mask), o * a
        if nxt is None:
            return f.colour.copy(), a, o * a
        nn = nxt + 1 if nxt + 1 < n else None
        g = frags[nxt]
        if f.unprepared:
            m_in, m_out = 0, m
        else:
            m_in, m_out = m & f.mask, m & ~f.mask & 0xFFFFFFFF
        if m_out:
            co, ao, alo = comp(nxt, nn, m_out, area(m_out & g.mask), depth, w)
            co = co * ao / area(m_out)
        else:
            co, ao, alo = np.zeros(3), 0.0, 0.0
        if m_in:
            d = depth + 1
            if g.least < f.least or g.greatest < f.greatest:
                fo = m_in & ~g.mask & 0xFFFFFFFF
                fa = area(fo)
                if not fo or opaque:
                    cf, alf = f.colour.copy(), fa * o
                else:
                    cb, ab, alb = comp(nxt, nn, fo, 0.0, d, wb)
                    cf = f.colour + (over(f, cb) - f.colour) * ab / fa
                    alf = fa * o + (1.0 - o) * alb
                bo = m_in & g.mask
                j = area(bo)
                cbo, albo = np.zeros(3), 0.0
                if bo:
                    if f.primitive == g.primitive:
                        cs, as_, als = comp(i, nn, bo, j, d, w)
                        cbo = cs * as_ / j
                        albo = als + (j - als) * o
                    else:
                        cx, ax, alx = comp(nxt, nn, bo, j, d, w)
                        cy, ay, aly = comp(i, nn, bo, j, d, w)
                        cx = cx * ax / j
                        cy = cy * ay / j
                        o1 = over(f, cx)
                        o2 = over(g, cy)
                        spread = (g.greatest - g.least) + (f.greatest - f.least)
                        r = (g.greatest - f.least) / spread if spread > 0 else 0.5
                        r = min(max(r, 0.0), 1.0)
                        cbo = r * o1 + (1.0 - r) * o2
                        albo = r * (alx + (j - alx) * o) + (1.0 - r) * (aly + (j - aly) * opacity(g))
                a_in = j + fa
                c_in = (j * cbo + fa * cf) / a_in if a_in > 0 else np.zeros(3)
                al_in = albo + alf
            elif opaque:
                c_in, a_in, al_in = f.colour.copy(), a, o * a
            else:
                cb, ab, alb = comp(nxt, nn, m_in, area(m_in & g.mask), d, wb)
                c_in = f.colour + (over(f, cb) - f.colour) * ab / area(m_in)
                a_in = ab
                al_in = alb + (a - alb) * o
        else:
            c_in, a_in, al_in = f.colour.copy(), 0.0, 0.0
        total = a_in + ao
        alpha = al_in + alo
        if total < 1e-5:
            return np.zeros(3), 0.0, alpha
        c = c_in * a + co * area(m_out)
        if total < 1.0:
            c = c / total
        return c, total, alpha

    head_area = area(frags[0].mask) if edge else 1.0
    c, cov, alpha = comp(0, 1 if n > 1 else None, 0xFFFFFFFF, head_area, 0, 1.0)
    return '%.12g %.12g %.12g %.12g %.12g' % (c[0], c[1], c[2], cov, alpha)


def main():
    for line in sys.stdin:
        words = line.split()
        if words:
            print(run_case(words))


if __name__ == '__main__':
    main()
