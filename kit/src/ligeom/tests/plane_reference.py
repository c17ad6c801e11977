#!/usr/bin/env python3
"""Writes data/polygon-planes.txt: numpy's SVD plane of each of the planar
polygons that PolygonPlaneTest builds, facing as each ring winds.

The polygons come from one integer recipe that the test repeats exactly
(xorshift32 from seed 2463534242, integer coordinates, so both sides build
the same points bit for bit):
  normal n = three values in -5..5, not all zero;
  u = n x (the axis where |n| is smallest), v = n x u;
  corner p0 = three values in -50..50, scale s in 1..5;
  k = 3..8 corners of the strictly convex octagon OCTAGON (in (u, v)
  steps), taken in ring order from a random start, skipping at random,
  reversed when a draw is odd; point = p0 + s * (i * u + j * v).
The plane of the points is the singular vector of the smallest singular
value of the centred points; it faces the side from which the ring turns
counter-clockwise (the sign of the ring's area in the other two singular
vectors, times the handedness of the three). Each line: a b c d.
"""
import os
import numpy as np

OCTAGON = [(3, 0), (2, 2), (0, 3), (-2, 2), (-3, 0), (-2, -2), (0, -3), (2, -2)]
COUNT = 1000


class XorShift:
    def __init__(self, seed):
        self.state = seed

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def range(self, lo, hi):
        return lo + self.next() % (hi - lo + 1)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def polygons():
    r = XorShift(2463534242)
    for _ in range(COUNT):
        while True:
            n = (r.range(-5, 5), r.range(-5, 5), r.range(-5, 5))
            if any(n):
                break
        axis = min(range(3), key=lambda i: abs(n[i]))
        e = tuple(1 if i == axis else 0 for i in range(3))
        u = cross(n, e)
        v = cross(n, u)
        p0 = (r.range(-50, 50), r.range(-50, 50), r.range(-50, 50))
        s = r.range(1, 5)
        k = r.range(3, 8)
        start = r.range(0, 7)
        ring = [OCTAGON[(start + i) % 8] for i in range(8)]
        while len(ring) > k:
            del ring[r.range(0, len(ring) - 1)]
        if r.next() & 1:
            ring.reverse()
        yield [tuple(p0[c] + s * (i * u[c] + j * v[c]) for c in range(3)) for i, j in ring]


def plane(points):
    p = np.array(points, dtype=float)
    c = p.mean(axis=0)
    _, _, vt = np.linalg.svd(p - c)
    e1, e2, n = vt
    x, y = (p - c) @ e1, (p - c) @ e2
    area = np.sum(x * np.roll(y, -1) - np.roll(x, -1) * y)
    n = n * np.sign(area) * np.sign(np.linalg.det(vt))
    return (*n, -n @ c)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "polygon-planes.txt")
    with open(out, "w") as f:
        f.write("# numpy SVD planes of the polygons of plane_reference.py (a b c d)\n")
        for points in polygons():
            f.write(" ".join(f"{x:.12g}" for x in plane(points)) + "\n")


if __name__ == "__main__":
    main()
