#!/usr/bin/env python3
# Independent reference of mesh improvement's decision for one interior
# edge q-r between the triangles (q, r, a) and (r, q, b), with the apexes
# of the triangles across (q, a), (a, r), (q, b) and (b, r): the
# coplanarity, convexity and brightness tests written from their
# description with numpy. Each input line holds the eight points (x y z)
# in that order, their eight luminances and the smallest shape; each
# output line is "swap" or the test that refused.
import sys

import numpy as np


def unit(v):
    length = np.linalg.norm(v)
    return v / length if length > 1e-5 else v


def normal(A, B, C):
    return unit(np.cross(A - B, C - B))


def shape(a, b, c):
    longest = max(np.dot(b - a, b - a), np.dot(c - b, c - b), np.dot(a - c, a - c))
    return np.linalg.norm(np.cross(b - a, c - a)) / longest


def decide(P, L, smallest):
    q, r, a, b = P[0], P[1], P[2], P[3]
    n1 = unit(np.cross(r - q, a - q))
    n2 = unit(np.cross(q - r, b - r))
    if np.dot(n1, n2) < 0.9999984769132877:
        return "coplanar"
    N = unit(np.cross(n1, a - b))
    if not (np.dot(N, q - b) >= 1e-6 and np.dot(N, r - b) <= -1e-6):
        return "convex"
    M = max(L)
    if abs(M) < 1e-5:
        return "black"
    L = [l / M for l in L]
    if shape(a, b, r) < smallest or shape(q, b, a) < smallest:
        return "shape"
    e = unit(r - q)
    s = np.cross(n1, e)
    H = [np.array([e @ (p - q), s @ (p - q), n1 @ (p - q) + l]) for p, l in zip(P, L)]
    Q, R, A, B = H[0], H[1], H[2], H[3]
    N1, N2, N3, N4 = normal(R, Q, A), normal(B, Q, R), normal(B, Q, A), normal(A, R, B)
    # (q, b) apex 6, (b, r) apex 7, (q, a) apex 4, (a, r) apex 5.
    outer = [(normal(H[6], Q, B), N2, N3), (normal(H[7], B, R), N2, N4),
             (normal(A, Q, H[4]), N1, N3), (normal(R, A, H[5]), N1, N4)]
    now = sorted((abs(m @ x) if np.linalg.norm(m) > 1e-5 else 0.0 for m, x, _ in outer), reverse=True)
    after = sorted((abs(m @ y) if np.linalg.norm(m) > 1e-5 else 0.0 for m, _, y in outer), reverse=True)
    if not (after[3] > now[3] + 0.05 and after[0] >= now[0]):
        return "smooth"
    g, h = np.linalg.norm(B - A), np.linalg.norm(R - Q)
    if g <= h or abs(Q[2] - R[2]) / h >= abs(B[2] - A[2]) / g:
        return "swap"
    return "slope"


for line in sys.stdin:
    w = [float(x) for x in line.split()]
    if len(w) != 33:
        continue
    points = [np.array(w[3 * i:3 * i + 3]) for i in range(8)]
    print(decide(points, w[24:32], w[32]))
