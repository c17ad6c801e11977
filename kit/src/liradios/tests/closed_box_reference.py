#!/usr/bin/python3
"""Per-wall mean irradiance in a closed box of six grey walls lit by a point
light inside, by a dense solve of H = E + F diag(rho) H over N x N patches a
wall: E is each patch's exact mean direct irradiance (the light's intensity
times the patch's solid angle over its area), F[i, j] the form factor from
patch i to patch j, the point-to-rectangle contour integral averaged over
patch i at 4 x 4 Gauss points. Prints one line a wall: its name and its
mean irradiance, and the mean direct irradiance."""
import numpy as np

X, Y, Z = 1.0, 0.8, 1.2
LIGHT = np.array([0.45, 0.5, 0.7])
INTENSITY = 1.0
N = 12
# Each wall: name, corner o, sides a and b with a x b facing into the box,
# reflectance.
WALLS = [
    ("x0", (0, 0, 0), (0, Y, 0), (0, 0, Z), 0.6),
    ("x1", (X, 0, 0), (0, 0, Z), (0, Y, 0), 0.2),
    ("y0", (0, 0, 0), (0, 0, Z), (X, 0, 0), 0.5),
    ("y1", (0, Y, 0), (X, 0, 0), (0, 0, Z), 0.7),
    ("z0", (0, 0, 0), (X, 0, 0), (0, Y, 0), 0.4),
    ("z1", (0, 0, Z), (0, Y, 0), (X, 0, 0), 0.3),
]


def solid_angle_triangle(p, a, b, c):
    ra, rb, rc = a - p, b - p, c - p
    la, lb, lc = np.linalg.norm(ra), np.linalg.norm(rb), np.linalg.norm(rc)
    num = np.dot(ra, np.cross(rb, rc))
    den = la * lb * lc + np.dot(ra, rb) * lc + np.dot(ra, rc) * lb + np.dot(rb, rc) * la
    return abs(2 * np.arctan2(num, den))


patches = []  # (wall index, corners[4], centre, normal, area, rho)
for w, (name, o, a, b, rho) in enumerate(WALLS):
    o, a, b = np.array(o, float), np.array(a, float), np.array(b, float)
    n = np.cross(a, b)
    n /= np.linalg.norm(n)
    for i in range(N):
        for j in range(N):
            c0 = o + a * i / N + b * j / N
            corners = [c0, c0 + a / N, c0 + a / N + b / N, c0 + b / N]
            area = np.linalg.norm(np.cross(a / N, b / N))
            patches.append((w, corners, n, area, rho))

M = len(patches)
E = np.zeros(M)
for k, (w, c, n, area, rho) in enumerate(patches):
    omega = solid_angle_triangle(LIGHT, c[0], c[1], c[2]) + solid_angle_triangle(LIGHT, c[0], c[2], c[3])
    E[k] = INTENSITY * omega / area

# Gauss points on every patch.
g, gw = np.polynomial.legendre.leggauss(4)
g = (g + 1) / 2
gw = gw / 2
points = np.zeros((M, 16, 3))
weights = np.zeros(16)
for k, (w, c, n, area, rho) in enumerate(patches):
    u, v = c[1] - c[0], c[3] - c[0]
    q = 0
    for s in range(4):
        for t in range(4):
            points[k, q] = c[0] + u * g[s] + v * g[t]
            weights[q] = gw[s] * gw[t]
            q += 1
normals = np.array([p[2] for p in patches])
corners = np.array([p[1] for p in patches])  # M x 4 x 3
wall = np.array([p[0] for p in patches])

F = np.zeros((M, M))
for i in range(M):
    # The point-to-polygon factor from every Gauss point of patch i to every
    # patch j: (1 / 2 pi) sum over edges of the angle times n . unit(R_k x R_k+1).
    P = points[i][:, None, None, :]  # 16 x 1 x 1 x 3
    R = corners[None, :, :, :] - P  # 16 x M x 4 x 3
    Rn = R / np.linalg.norm(R, axis=-1, keepdims=True)
    R2 = np.roll(Rn, -1, axis=2)
    cross = np.cross(Rn, R2)
    sin = np.linalg.norm(cross, axis=-1)
    cos = np.sum(Rn * R2, axis=-1)
    angle = np.arctan2(sin, cos)
    unit = cross / np.maximum(sin, 1e-300)[..., None]
    f = np.sum(angle * np.einsum("pmkx,x->pmk", unit, normals[i]), axis=2) / (2 * np.pi)
    f = np.abs(f) * (wall[None, :] != wall[i])
    F[i] = weights @ f

rho = np.array([p[4] for p in patches])
H = np.linalg.solve(np.eye(M) - F * rho[None, :], E)
areas = np.array([p[3] for p in patches])
for w, (name, *_rest) in enumerate(WALLS):
    m = wall == w
    print(name, "%.6f" % (np.sum(H[m] * areas[m]) / np.sum(areas[m])),
          "%.6f" % (np.sum(E[m] * areas[m]) / np.sum(areas[m])))
print("row sums", F.sum(axis=1).min(), F.sum(axis=1).max())
