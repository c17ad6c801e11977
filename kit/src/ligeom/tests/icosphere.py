#!/usr/bin/env python3
"""Writes data/icosphere.txt: an icosahedron subdivided three times onto the
unit sphere (642 vertices, 1280 triangles), each triangle wound
counter-clockwise seen from outside, and numpy's set of its edges (each
vertex pair once, smaller index first, sorted).

Subdivision splits each triangle into four at its edges' mid-points, the
mid-points pushed out onto the sphere; a mid-point shared by two triangles
is made once. Lines: "v x y z" (%.17g), "f i j k", "e i j".
"""
import os
import numpy as np

LEVELS = 3


def icosahedron():
    t = (1 + 5 ** 0.5) / 2
    v = np.array([[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0],
                  [0, -1, t], [0, 1, t], [0, -1, -t], [0, 1, -t],
                  [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]], dtype=float)
    f = np.array([[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11],
                  [1, 5, 9], [5, 11, 4], [11, 10, 2], [10, 7, 6], [7, 1, 8],
                  [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8], [3, 8, 9],
                  [4, 9, 5], [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]])
    return v / np.linalg.norm(v, axis=1)[:, None], f


def subdivide(v, f):
    points = list(v)
    middle = {}

    def mid(a, b):
        key = (min(a, b), max(a, b))
        if key not in middle:
            m = (points[a] + points[b]) / 2
            points.append(m / np.linalg.norm(m))
            middle[key] = len(points) - 1
        return middle[key]

    faces = []
    for a, b, c in f:
        ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
        faces += [[a, ab, ca], [b, bc, ab], [c, ca, bc], [ab, bc, ca]]
    return np.array(points), np.array(faces)


def main():
    v, f = icosahedron()
    for _ in range(LEVELS):
        v, f = subdivide(v, f)
    # Every triangle faces outwards.
    n = np.cross(v[f[:, 1]] - v[f[:, 0]], v[f[:, 2]] - v[f[:, 0]])
    assert np.all(np.einsum('ij,ij->i', n, v[f].mean(axis=1)) > 0)
    pairs = np.concatenate([f[:, [0, 1]], f[:, [1, 2]], f[:, [2, 0]]])
    edges = np.unique(np.sort(pairs, axis=1), axis=0)
    assert len(v) == 642 and len(f) == 1280 and len(edges) == 1920
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, 'data', 'icosphere.txt'), 'w') as out:
        out.write('# written by icosphere.py\n')
        for p in v:
            out.write('v %.17g %.17g %.17g\n' % tuple(p))
        for t in f:
            out.write('f %d %d %d\n' % tuple(t))
        for e in edges:
            out.write('e %d %d\n' % tuple(e))


if __name__ == '__main__':
    main()
