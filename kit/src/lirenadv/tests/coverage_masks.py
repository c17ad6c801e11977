#!/usr/bin/python3
"""Coverage masks written again from their description, as the tests' outside
check: the 45 x 45 edge-mask table (numpy, all pairs at once), a polygon's
mask and depth range in one pixel from its segments, the covered area, the
sample point and the sample runs.

Input lines:
  T                       -> the whole table, 2025 hex words on one line
  M col row parity sx sy n  then n segments of
        ex exr ey ed  xx xxr xy xd  zero
                          -> mask least greatest
  S mask                  -> sample point x y, runs (8 numbers or 'none'), area
"""
import sys

import numpy as np


def build_table():
    k = np.arange(45) % 9
    j = np.arange(45) // 9
    # Sixteenths of a pixel: lattice x = 2k, y = 4j; samples at 1 + 2c, 2 + 4r.
    ka, kb = np.meshgrid(k, k, indexing='ij')
    ja, jb = np.meshgrid(j, j, indexing='ij')
    upper = ja < jb
    xa = np.where(upper, 2 * ka, 2 * kb)
    ya = np.where(upper, 4 * ja, 4 * jb)
    xb = np.where(upper, 2 * kb, 2 * ka)
    yb = np.where(upper, 4 * jb, 4 * ja)
    table = np.zeros((45, 45), dtype=np.uint64)
    for r in range(4):
        y = 2 + 4 * r
        spans = (ya <= y) & (y < yb) & (ja != jb)
        count = np.zeros((45, 45), dtype=np.int64)
        going = np.ones((45, 45), dtype=bool)
        for c in range(8):
            x = 1 + 2 * c
            e = (x - xa) * (ya - yb) + (y - ya) * (xb - xa)
            going &= e >= 0
            count += going
        byte = np.where(spans, np.right_shift(0xFF, count), 0).astype(np.uint64)
        table = (table << np.uint64(8)) | byte
    return table


TABLE = build_table()


def lattice(x, y):
    x = min(max(x, 0), 256)
    y = min(max(y, 0), 256)
    return 9 * ((y + 32) // 64) + (x + 16) // 32


def entry(p1, p2):
    return int(TABLE[p1, p2])


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def mask_compute(col, row, parity, sx, sy, segments):
    left, top = col * 256, row * 256
    mask = 0
    lo, hi = None, None
    lefts = []
    counts = {'left': 0, 'top': 0, 'bottom': 0}

    def widen(d):
        nonlocal lo, hi
        lo = d if lo is None else min(lo, d)
        hi = d if hi is None else max(hi, d)

    def rel(v, o):
        return min(max(v - o, -256), 512)

    def add_left(y):
        counts['left'] += 1
        lefts.append(y)

    for (ex, exr, ey, ed, xx, xxr, xy, xd, zero) in segments:
        widen(ed)
        widen(xd)
        rex, rey, rxx, rxy = rel(ex, left), rel(ey, top), rel(xx, left), rel(xy, top)
        if zero:
            if rey == 256:
                counts['bottom'] += 1
                add_left(rey)
            continue
        m = entry(lattice(rxx, rxy), lattice(rex, rey))
        mask ^= m
        eleft = rex == 0 and exr == 0
        xleft = rxx == 0 and xxr == 0
        if eleft and not xleft and rey not in (0, 256):
            add_left(rey)
        if xleft:
            if eleft:
                if rxy not in (0, 256):
                    mask ^= m
            elif rxy not in (0, 256):
                add_left(rxy)
        for y in (rey, rxy):
            if y == 0:
                counts['top'] += 1
            elif y == 256:
                counts['bottom'] += 1
    ex, ey, ed = segments[-1][0], segments[-1][2], segments[-1][3]
    bl = parity
    br = bl ^ (counts['bottom'] & 1)
    tl = bl ^ (counts['left'] & 1)
    tr = tl ^ (counts['top'] & 1)
    dbl = ed + trunc_div((top + 256 - ey) * sy, 256) + trunc_div((left - ex) * sx, 256)
    dtl = dbl - sy
    for inside, d in ((bl, dbl), (tl, dtl), (br, dbl + sx), (tr, dtl + sx)):
        if inside:
            widen(d)
    lefts.sort()
    if not lefts:
        if bl:
            mask ^= entry(lattice(0, 0), lattice(0, 256))
    else:
        inside = tl
        frm = 0
        for y in lefts:
            if inside:
                mask ^= entry(lattice(0, frm), lattice(0, y))
            inside = not inside
            frm = y
        if inside:
            mask ^= entry(lattice(0, frm), lattice(0, 256))
    return mask, lo, hi


def row_byte(mask, r):
    return (mask >> (24 - 8 * r)) & 0xFF


def sample_point(mask):
    blocks = [(0x18, 0.375, 3), (0x30, 0.25, 4), (0x0C, 0.5, 2), (0x60, 0.125, 5), (0x06, 0.625, 1),
              (0xC0, 0.0, 6), (0x03, 0.75, 0)]
    offsets = {1: (0.1875, 0.375), 2: (0.0625, 0.375), 3: (0.125, 0.375), 4: (0.1875, 0.125),
               5: (0.1875, 0.25), 8: (0.0625, 0.125), 10: (0.0625, 0.25), 12: (0.125, 0.125)}
    for upper, offset in ((1, 0.25), (0, 0.0), (2, 0.5)):
        u, l = row_byte(mask, upper), row_byte(mask, upper + 1)
        if not (u | l):
            continue
        for bits, lx, shift in blocks:
            pattern = (((u & bits) >> shift) << 2) | ((l & bits) >> shift)
            if pattern:
                dx, dy = offsets.get(pattern, (0.125, 0.25))
                return lx + dx, offset + dy
    return 0.5, 0.5


def sample_runs(mask):
    if not mask:
        return None

    def run(r):
        b = row_byte(mask, r)
        cols = [c for c in range(8) if b & (0x80 >> c)]
        c0 = cols[0]
        c1 = c0
        while c1 + 1 < 8 and b & (0x80 >> (c1 + 1)):
            c1 += 1
        y = 0.125 + 0.25 * r
        return [0.0625 + 0.125 * c0, y, 0.0625 + 0.125 * c1, y]

    first = next(r for r in range(4) if row_byte(mask, r))
    second = next((r for r in (3, 2, 1) if r > first and row_byte(mask, r)), None)
    a = run(first)
    return a + (run(second) if second is not None else a)


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == 'T':
            print(' '.join('%x' % int(v) for v in TABLE.flatten()))
        elif words[0] == 'M':
            col, row, parity, sx, sy, n = (int(w) for w in words[1:7])
            vals = [int(w) for w in words[7:]]
            segs = [tuple(vals[9 * i:9 * i + 9]) for i in range(n)]
            mask, lo, hi = mask_compute(col, row, parity, sx, sy, segs)
            print('%x %d %d' % (mask, lo, hi))
        elif words[0] == 'S':
            mask = int(words[1], 16)
            x, y = sample_point(mask)
            runs = sample_runs(mask)
            area = bin(mask).count('1') / 32.0
            print('%.6f %.6f %s %.6f' % (x, y, 'none' if runs is None else ' '.join('%.6f' % v for v in runs),
                                         area))


if __name__ == '__main__':
    main()
