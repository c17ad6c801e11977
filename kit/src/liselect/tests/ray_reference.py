#!/usr/bin/python3
"""Nearest ray-triangle hits by the Moller-Trumbore test, for the selection
module's random-ray test.

Arguments: folder. Reads folder/vertices.f64 (n x 3 doubles),
folder/faces.i32 (m x 3), folder/rays.f64 (r x 6: origin, direction).
Writes folder/hits.f64, r x 3: triangle index (-1 for none), t, and 1 when
the ray is ambiguous (a triangle within 5e-3 of an edge, in barycentric
terms, could be the nearest, or a ray grazes a plane at |n.d| near 1e-4),
so the comparison leaves it out. Triangles are two-sided; a hit needs
t >= 0 and |n.d| >= 1e-4 for the unit normal n.
"""
import sys

import numpy as np

folder = sys.argv[1]
V = np.fromfile(folder + "/vertices.f64", dtype=np.float64).reshape(-1, 3)
F = np.fromfile(folder + "/faces.i32", dtype=np.int32).reshape(-1, 3)
R = np.fromfile(folder + "/rays.f64", dtype=np.float64).reshape(-1, 6)

a, b, c = V[F[:, 0]], V[F[:, 1]], V[F[:, 2]]
e1, e2 = b - a, c - a
n = np.cross(e1, e2)
n /= np.linalg.norm(n, axis=1)[:, None]
# The module counts points within about 1e-5 of an edge (in coordinates)
# as inside: on triangles 0.02 across that is some 1e-3 in barycentric terms.
MARGIN = 5e-3

# The Moller-Trumbore quantities as matrix products over a chunk of rays:
# with N = e1 x e2 and m = o x d, det = -d.N, u det = e2.m - d.(e2 x a),
# v det = -e1.m - d.(a x e1), t det = (o - a).N.
N = np.cross(e1, e2)
e2a = np.cross(e2, a)
ae1 = np.cross(a, e1)
aN = np.einsum("ij,ij->i", a, N)

out = np.zeros((len(R), 3))
CHUNK = 250
for s in range(0, len(R), CHUNK):
    o = R[s:s + CHUNK, 0:3]
    d = R[s:s + CHUNK, 3:6]
    m = np.cross(o, d)
    det = -(d @ N.T)
    with np.errstate(divide="ignore", invalid="ignore"):
        inv = 1.0 / det
        u = (m @ e2.T - d @ e2a.T) * inv
        v = (-(m @ e1.T) - d @ ae1.T) * inv
        t = (o @ N.T - aN[None, :]) * inv
    nd = np.abs(d @ n.T)
    w = 1 - u - v
    margin = np.minimum(np.minimum(u, v), w)
    ok = np.isfinite(t) & (t >= 0) & (nd >= 1e-4)
    strict = ok & (margin >= 0)
    loose = ok & (margin >= -MARGIN)
    ts = np.where(strict, t, np.inf)
    tl = np.where(loose, t, np.inf)
    best = np.argmin(ts, axis=1)
    rows = np.arange(len(best))
    tbest = ts[rows, best]
    hit = np.isfinite(tbest)
    # Ambiguous: the best is near an edge, or a near-edge triangle of
    # another index comes as near (within 1e-9 relative) or nearer, or a
    # plane is grazed at the parallel limit.
    near_edge = loose & (margin < MARGIN)
    best_margin = np.where(hit, margin[rows, best], 1.0)
    tl[rows[hit], best[hit]] = np.inf
    other = np.min(np.where(near_edge, tl, np.inf), axis=1)
    rival = np.isfinite(other) & (~hit | (other <= tbest * (1 + 1e-9) + 1e-12))
    grazing = np.any((np.abs(nd - 1e-4) < 1e-6) & (margin >= -MARGIN), axis=1)
    ambiguous = (hit & (best_margin < MARGIN)) | rival | grazing
    out[s:s + CHUNK, 0] = np.where(hit, best, -1)
    out[s:s + CHUNK, 1] = np.where(hit, tbest, 0)
    out[s:s + CHUNK, 2] = ambiguous
out.tofile(folder + "/hits.f64")
