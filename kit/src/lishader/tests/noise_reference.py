#!/usr/bin/python3
"""An independent model of the shading module's three noise families.

Draws the tables from its own model of the kit's 48-bit generator (the
drand48 step, X >> 17 times 4.656612873e-10 rounded to a float), then
evaluates noise and turbulence with numpy at random points and writes one
line per evaluation:

    family kind octaves impulses x y z value

family 0 classic, 1 gradient (Perlin), 2 sparse convolution; kind 1..3
noise in that many dimensions, 4..6 turbulence in 1..3 dimensions. Values
are written with 17 significant digits.

usage: noise_reference.py OUTPUT [POINTS]
"""
import math
import sys

import numpy as np


class Generator:
    def __init__(self, seed):
        self.x = (seed << 16) | 0x330E

    def draw(self):
        self.x = (0x5DEECE66D * self.x + 0xB) & 0xFFFFFFFFFFFF
        return float(np.float32((self.x >> 17) * 4.656612873e-10))


def shuffle(rng, n, scale, offset):
    perm = list(range(n))
    for j in range(n):
        k = int(rng.draw() * scale + offset)
        perm[j], perm[k] = perm[k], perm[j]
    return np.array(perm, dtype=np.int64)


def tables():
    rng = Generator(1)
    classic = []
    for _ in range(512):
        a, b, c, d = rng.draw(), rng.draw(), rng.draw(), rng.draw()
        length = math.sqrt(a * a + b * b + c * c)
        if length > 0:
            a, b, c = a / length, b / length, c / length
        classic += [a, b, c, d]
    classic_perm = shuffle(rng, 512, 511, 0)
    rng = Generator(0)
    grads = []
    for _ in range(256):
        z0 = rng.draw()
        r = rng.draw()
        z = 1 - 2 * z0
        angle = 2 * math.pi * r
        s = math.sqrt(1 - z * z)
        grads.append([math.cos(angle) * s, math.sin(angle) * s, z])
    perlin_perm = shuffle(rng, 256, 255, 0.5)
    impulses = [[rng.draw() for _ in range(4)] for _ in range(1001)]
    sparse_perm = shuffle(rng, 256, 255, 0.5)
    kernel = [(math.cos(math.pi * math.sqrt(i * 0.01)) + 1) / 2 for i in range(100)] + [0.0]
    weights = [1.0] + [2.0 ** (n - 1) / (2.0 ** n - 1) for n in range(1, 11)]
    return dict(classic=np.array(classic), classic_perm=classic_perm, grads=np.array(grads),
                perlin_perm=perlin_perm, impulses=np.array(impulses), sparse_perm=sparse_perm,
                kernel=np.array(kernel), weights=np.array(weights))


T = tables()


def classic(axes, x, y, z):
    p, g = T['classic_perm'], T['classic']
    x = np.where(x < 0, np.fmod(x, 512) + 512, x)
    y = np.where(y < 0, np.fmod(y, 512) + 512, y) if axes > 1 else np.zeros_like(x)
    z = np.where(z < 0, np.fmod(z, 512) + 512, z) if axes > 2 else np.zeros_like(x)
    fx, fy, fz = np.floor(x), np.floor(y), np.floor(z)
    total = np.zeros_like(x)

    def w(d):
        a = np.abs(d)
        return np.where(a < 1, 2 * a ** 3 - 3 * a ** 2 + 1, 0.0)

    for k in range(2 if axes > 2 else 1):
        for j in range(2 if axes > 1 else 1):
            for i in range(2):
                cx, cy, cz = fx + i, fy + j, fz + k
                dx, dy, dz = x - cx, y - cy, z - cz
                X = cx.astype(np.int64) % 512
                Y = cy.astype(np.int64) % 512
                Z = cz.astype(np.int64) % 512
                if axes == 1:
                    h = p[X]
                elif axes == 2:
                    h = p[(X + p[Y]) % 512]
                else:
                    h = p[(X + p[(Y + p[Z]) % 512]) % 512]
                value = (dx + 1) * g[h]
                weight = w(dx)
                if axes > 1:
                    value = value + dy * g[h + 1]
                    weight = weight * w(dy)
                if axes > 2:
                    value = value + dz * g[h + 2]
                    weight = weight * w(dz)
                total = total + value * weight
    return total


def perlin(x, y, z):
    p, g = T['perlin_perm'], T['grads']
    cells = [np.floor(x), np.floor(y), np.floor(z)]
    f = [x - cells[0], y - cells[1], z - cells[2]]
    base = [c.astype(np.int64) % 256 for c in cells]
    corner = {}
    for k in range(2):
        for j in range(2):
            for i in range(2):
                X, Y, Z = (base[0] + i) % 256, (base[1] + j) % 256, (base[2] + k) % 256
                gr = g[p[(X + p[(Y + p[Z]) % 256]) % 256]]
                corner[i, j, k] = gr[:, 0] * (f[0] - i) + gr[:, 1] * (f[1] - j) + gr[:, 2] * (f[2] - k)
    s = [t * t * (3 - 2 * t) for t in f]

    def lerp(t, a, b):
        return a + t * (b - a)

    planes = []
    for k in range(2):
        rows = [lerp(s[0], corner[0, j, k], corner[1, j, k]) for j in range(2)]
        planes.append(lerp(s[1], rows[0], rows[1]))
    return (lerp(s[2], planes[0], planes[1]) + 0.6) * 0.85


def sparse(x, y, z, impulses):
    if impulses == 0:
        return np.zeros_like(x)
    p, imp, K = T['sparse_perm'], T['impulses'], T['kernel']
    cells = [np.floor(x), np.floor(y), np.floor(z)]
    f = [x - cells[0], y - cells[1], z - cells[2]]
    base = [c.astype(np.int64) for c in cells]
    total = np.zeros_like(x)
    for i in (-1, 0, 1):
        for j in (-1, 0, 1):
            for k in (-1, 0, 1):
                h = p[(base[0] + i + p[(base[1] + j + p[(base[2] + k) % 256]) % 256]) % 256]
                for n in range(impulses):
                    e = imp[(h + n) % 1001]
                    q = (f[0] - (i + e[:, 0])) ** 2 + (f[1] - (j + e[:, 1])) ** 2 + (f[2] - (k + e[:, 2])) ** 2
                    inside = q < 1
                    qs = np.where(inside, 100 * q, 0.0)
                    m = np.trunc(qs).astype(np.int64)
                    kv = K[m] + (K[m + 1] - K[m]) * (qs - m)
                    total = total + np.where(inside, kv * e[:, 3], 0.0)
    return total / impulses


def noise(family, dims, x, y, z, impulses):
    zero = np.zeros_like(x)
    y = y if dims > 1 else zero
    z = z if dims > 2 else zero
    if family == 0:
        return classic(dims, x, y, z)
    if family == 1:
        return perlin(x, y, z)
    return sparse(x, y, z, impulses)


def turbulence(family, dims, x, y, z, octaves, impulses):
    n = np.where((octaves < 0) | (octaves > 9), 10, octaves)
    amplitude = T['weights'][n]
    total = np.zeros_like(x)
    for level in range(int(n.max(initial=0))):
        term = np.abs(amplitude * noise(family, dims, x, y, z, impulses))
        total = total + np.where(level < n, term, 0.0)
        x, y, z = 2 * x, 2 * y, 2 * z
        amplitude = amplitude / 2
    return total


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    rng = np.random.default_rng(98)
    lines = []
    for family in (0, 1, 2):
        for impulses in ((1,) if family != 2 else (1, 3)):
            # Wide and narrow spreads, both sides of zero.
            spread = np.where(rng.random(count) < 0.5, 40.0, 700.0)
            pts = (rng.random((3, count)) * 2 - 1) * spread
            x, y, z = pts
            octaves = rng.integers(-2, 16, count)
            for dims in (1, 2, 3):
                v = noise(family, dims, x, y, z, impulses)
                lines += [(family, dims, 0, impulses, x[i], y[i], z[i], v[i]) for i in range(count)]
                t = turbulence(family, dims, x, y, z, octaves, impulses)
                lines += [(family, dims + 3, octaves[i], impulses, x[i], y[i], z[i], t[i]) for i in range(count)]
    # Runs of impulses long enough to wrap from the last impulse to the
    # first, at fewer points.
    few = max(count // 50, 1)
    pts = (rng.random((3, few)) * 2 - 1) * 30.0
    x, y, z = pts
    octaves = rng.integers(0, 3, few)
    for impulses in (1000, 777):
        v = noise(2, 3, x, y, z, impulses)
        lines += [(2, 3, 0, impulses, x[i], y[i], z[i], v[i]) for i in range(few)]
        t = turbulence(2, 3, x, y, z, octaves, impulses)
        lines += [(2, 6, octaves[i], impulses, x[i], y[i], z[i], t[i]) for i in range(few)]
    with open(out, 'w') as f:
        for fam, kind, octv, imp, x, y, z, v in lines:
            f.write('%d %d %d %d %.17g %.17g %.17g %.17g\n' % (fam, kind, octv, imp, x, y, z, v))


if __name__ == '__main__':
    main()
