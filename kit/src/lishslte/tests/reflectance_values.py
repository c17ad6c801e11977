# Reads one shading case a line and answers the lit colour "Co", worked
# independently with numpy from the reflectance formulas:
#   A ambient, D = sum of colour * max(N.L, 0),
#   S(e) = sum of colour * (N.H)^e for N.H > 0, H the unit half-way vector
#          between the light direction L and the view direction -I,
#   P(e) = sum of colour * (R.L)^e for R.L > 0, R the view mirrored about N.
# A line: shader ka kd ks roughness exponent sc(3) N(3) I(3) A(3) Co(3)
#         then per light: L(3) colour(3) (the direction to the light at the
#         shaded point, worked out by the caller from the light's position).
import sys

import numpy as np


def roughness_exponent(r):
    return 1.0 / r if abs(r) >= 0.001 else 1000.0


def whole(e):
    # Within 0.01 of a whole number the shading state raises to that
    # integer instead, for the first light that lights the point only.
    fraction = e - np.trunc(e)
    if fraction < 0.01:
        return int(np.trunc(e))
    if 1 - fraction < 0.01:
        return int(np.trunc(e)) + 1
    return 0


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    shader, v = words[0], np.array([float(w) for w in words[1:]])
    ka, kd, ks, rough, exponent = v[0:5]
    sc, n, i, a, co = v[5:8], v[8:11], v[11:14], v[14:17], v[17:20]
    lights = v[20:].reshape(-1, 6)
    d = np.zeros(3)
    s = np.zeros(3)
    p = np.zeros(3)
    e_spec = roughness_exponent(rough)
    e_phong = exponent if exponent > 1 else 1.0
    r = i - 2 * np.dot(n, i) * n
    r = r / np.linalg.norm(r)
    power_spec = whole(e_spec)
    power_phong = whole(e_phong)
    for light in lights:
        l, colour = light[0:3], light[3:6]
        d += colour * max(float(np.dot(n, l)), 0.0)
        h = l - i
        h = h / np.linalg.norm(h)
        nh = float(np.dot(n, h))
        if nh > 0:
            s += colour * nh ** (power_spec if power_spec else e_spec)
            power_spec = 0
        rl = float(np.dot(r, l))
        if rl > 0:
            p += colour * rl ** (power_phong if power_phong else e_phong)
            power_phong = 0
    if shader == 'plastic':
        out = (ka * a + kd * d) * co + s * ks * sc
    elif shader == 'phong':
        out = (ka * a + kd * d) * co + p * ks * sc
    elif shader == 'metal':
        out = (ka * a + ks * s) * co
    elif shader == 'matte':
        out = (ka * a + kd * d) * co
    else:
        out = co
    print(' '.join(repr(float(x)) for x in out))
