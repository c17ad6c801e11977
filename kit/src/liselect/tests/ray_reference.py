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
# Only triangles near a ray can be hit by it or make it ambiguous: within
# the margin of a triangle a hit lies in the field's box, so each ray is
# tested against the triangles whose xy box meets the xy box of its part
# inside the field's box (padded well past the margin). Rays go in chunks
# of neighbours, so that a chunk's triangles are few.
PAD = 0.01
lo = V.min(axis=0) - PAD
hi = V.max(axis=0) + PAD
o_all, d_all = R[:, 0:3], R[:, 3:6]
with np.errstate(divide="ignore", invalid="ignore"):
    ta = (lo[None, :] - o_all) / d_all
    tb = (hi[None, :] - o_all) / d_all
still = d_all == 0
inside = (o_all >= lo[None, :]) & (o_all <= hi[None, :])
ta = np.where(still, np.where(inside, -np.inf, np.inf), ta)
tb = np.where(still, np.where(inside, np.inf, -np.inf), tb)
t0 = np.maximum(np.max(np.minimum(ta, tb), axis=1), 0.0)
t1 = np.min(np.maximum(ta, tb), axis=1)
enters = t0 <= t1
p0 = o_all + t0[:, None] * d_all
p1 = o_all + np.where(enters, t1, t0)[:, None] * d_all
rlo = np.minimum(p0, p1)[:, 0:2] - PAD
rhi = np.maximum(p0, p1)[:, 0:2] + PAD
tlo = np.minimum(np.minimum(a, b), c)[:, 0:2]
thi = np.maximum(np.maximum(a, b), c)[:, 0:2]
size = np.max(rhi - rlo, axis=1)
centre = (rlo + rhi) / 2
key = (size > 0.2) * 10**8 + np.floor(centre[:, 0] / 0.05) * 10**4 + np.floor(centre[:, 1] / 0.05)
order = np.argsort(key, kind="stable")
order = order[enters[order]]
CHUNK = 250
for s in range(0, len(order), CHUNK):
    rays = order[s:s + CHUNK]
    clo, chi = rlo[rays].min(axis=0), rhi[rays].max(axis=0)
    tri = np.nonzero(np.all(thi >= clo[None, :], axis=1) & np.all(tlo <= chi[None, :], axis=1))[0]
    if len(tri) == 0:
        out[rays, 0] = -1
        continue
    o = o_all[rays]
    d = d_all[rays]
    Nc, e1c, e2c, e2ac, ae1c, aNc, nc = N[tri], e1[tri], e2[tri], e2a[tri], ae1[tri], aN[tri], n[tri]
    m = np.cross(o, d)
    det = -(d @ Nc.T)
    with np.errstate(divide="ignore", invalid="ignore"):
        inv = 1.0 / det
        u = (m @ e2c.T - d @ e2ac.T) * inv
        v = (-(m @ e1c.T) - d @ ae1c.T) * inv
        t = (o @ Nc.T - aNc[None, :]) * inv
    nd = np.abs(d @ nc.T)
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
    out[rays, 0] = np.where(hit, tri[best], -1)
    out[rays, 1] = np.where(hit, tbest, 0)
    out[rays, 2] = ambiguous
# Rays that never enter the field's box hit nothing.
out[~enters, 0] = -1
out.tofile(folder + "/hits.f64")
