#!/usr/bin/python3
"""The empty Cornell box (data/cornell-box.txt) under a point light, by a
dense solve of H = E + F diag(rho) H over 8 x 8 patches a wall, per colour
channel. The walls' reflectances are the measured spectra reduced to linear
sRGB with colormath (CIE 1931 2-degree observer under D65, a flat spectrum
giving (1, 1, 1)); lengths in metres. E is each patch's exact mean direct
irradiance (the light's intensity times the patch's solid angle over its
area), F[i, j] the point-to-polygon contour integral averaged over patch i
at 4 x 4 Gauss points. Prints the walls' reflectances, then one line a
wall: its name, its mean irradiance per channel and its mean direct
irradiance."""
import os

import numpy as np
from colormath.color_conversions import convert_color
from colormath.color_objects import SpectralColor, XYZColor, sRGBColor

HERE = os.path.dirname(os.path.abspath(__file__))
LIGHT = np.array([0.278, 0.45, 0.28])
INTENSITY = 1.0
N = 8
WALLS = ["floor", "ceiling", "back", "right", "left"]


def read_fixture(path):
    quads, material, spectra = {}, {}, {}
    current = None
    reading = False
    for line in open(path):
        line = line.split("#")[0].split()
        if not line:
            continue
        if line[0] == "surface":
            current = line[1]
            material[current] = line[2]
            quads[current] = []
        elif line[0] == "reflectance":
            reading = True
        elif reading:
            nm, w, g, r = float(line[0]), *map(float, line[1:4])
            spectra.setdefault("white", []).append((nm, w))
            spectra.setdefault("green", []).append((nm, g))
            spectra.setdefault("red", []).append((nm, r))
        elif line[0] in ("camera", "light", "emission"):
            continue
        elif current:
            values = list(map(float, line))
            quads[current].append(np.array(values).reshape(4, 3) / 1000.0)
    return quads, material, spectra


def linear_srgb(samples):
    """The reflectance spectrum (nm, value pairs) as linear sRGB: resampled
    to colormath's 10 nm steps, held flat outside the measured range."""
    nm = np.array([s[0] for s in samples])
    value = np.array([s[1] for s in samples])

    def xyz(values_at):
        args = {"spec_%dnm" % w: values_at(w) for w in range(340, 840, 10)}
        spectral = SpectralColor(observer="2", illuminant="d65", **args)
        c = convert_color(spectral, XYZColor)
        return np.array([c.xyz_x, c.xyz_y, c.xyz_z])

    m = np.array(sRGBColor.conversion_matrices["xyz_to_rgb"])
    white = m @ xyz(lambda w: 1.0)
    return (m @ xyz(lambda w: float(np.interp(w, nm, value)))) / white


def solid_angle_triangle(p, a, b, c):
    ra, rb, rc = a - p, b - p, c - p
    la, lb, lc = np.linalg.norm(ra), np.linalg.norm(rb), np.linalg.norm(rc)
    num = np.dot(ra, np.cross(rb, rc))
    den = la * lb * lc + np.dot(ra, rb) * lc + np.dot(ra, rc) * lb + np.dot(rb, rc) * la
    return abs(2 * np.arctan2(num, den))


quads, material, spectra = read_fixture(os.path.join(HERE, "data", "cornell-box.txt"))
rgb = {name: linear_srgb(samples) for name, samples in spectra.items()}
for name in ("white", "green", "red"):
    print(name, " ".join("%.6f" % c for c in rgb[name]))

g, gw = np.polynomial.legendre.leggauss(4)
g = (g + 1) / 2
gw = gw / 2
patches = []  # (wall, corners[4], normal, area, points[16], weights[16], rho[3])
for w, name in enumerate(WALLS):
    q = quads[name][0]

    def at(s, t):
        return (1 - s) * (1 - t) * q[0] + s * (1 - t) * q[1] + s * t * q[2] + (1 - s) * t * q[3]

    for i in range(N):
        for j in range(N):
            c = [at(i / N, j / N), at((i + 1) / N, j / N), at((i + 1) / N, (j + 1) / N), at(i / N, (j + 1) / N)]
            n = np.cross(c[2] - c[0], c[3] - c[1])
            n /= np.linalg.norm(n)
            points, weights = [], []
            for s, ws in zip(g, gw):
                for t, wt in zip(g, gw):
                    ds = at((i + s + 1e-6) / N, (j + t) / N) - at((i + s - 1e-6) / N, (j + t) / N)
                    dt = at((i + s) / N, (j + t + 1e-6) / N) - at((i + s) / N, (j + t - 1e-6) / N)
                    points.append(at((i + s) / N, (j + t) / N))
                    weights.append(ws * wt * np.linalg.norm(np.cross(ds, dt)) / 4e-12)
            weights = np.array(weights)
            area = weights.sum()
            patches.append((w, c, n, area, np.array(points), weights / area, rgb[material[name]]))

M = len(patches)
E = np.zeros(M)
for k, (w, c, n, area, *_rest) in enumerate(patches):
    omega = solid_angle_triangle(LIGHT, c[0], c[1], c[2]) + solid_angle_triangle(LIGHT, c[0], c[2], c[3])
    E[k] = INTENSITY * omega / area

normals = np.array([p[2] for p in patches])
corners = np.array([p[1] for p in patches])
wall = np.array([p[0] for p in patches])
F = np.zeros((M, M))
for i in range(M):
    P = patches[i][4][:, None, None, :]
    R = corners[None, :, :, :] - P
    Rn = R / np.linalg.norm(R, axis=-1, keepdims=True)
    R2 = np.roll(Rn, -1, axis=2)
    cross = np.cross(Rn, R2)
    sin = np.linalg.norm(cross, axis=-1)
    cos = np.sum(Rn * R2, axis=-1)
    angle = np.arctan2(sin, cos)
    unit = cross / np.maximum(sin, 1e-300)[..., None]
    f = np.sum(angle * np.einsum("pmkx,x->pmk", unit, normals[i]), axis=2) / (2 * np.pi)
    f = np.abs(f) * (wall[None, :] != wall[i])
    F[i] = patches[i][5] @ f

areas = np.array([p[3] for p in patches])
rho = np.array([p[6] for p in patches])
H = np.stack([np.linalg.solve(np.eye(M) - F * rho[None, :, ch], E) for ch in range(3)], axis=1)
for w, name in enumerate(WALLS):
    m = wall == w
    mean = (H[m] * areas[m, None]).sum(axis=0) / areas[m].sum()
    direct = np.sum(E[m] * areas[m]) / areas[m].sum()
    print(name, " ".join("%.6f" % v for v in mean), "%.6f" % direct)
print("row sums", F.sum(axis=1).min(), F.sum(axis=1).max())
