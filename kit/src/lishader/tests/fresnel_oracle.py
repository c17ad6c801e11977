# Reads one case a line and answers it, worked independently with numpy from
# Snell's law and the Fresnel equations (the normal is +z, the incident
# direction lies in the x-z plane at the given angle from the normal):
#   dielectric n degrees front|back -> tir, reflectance (Rs + Rp) / 2, the
#     refracted direction and the reflected direction; "front" comes from
#     outside (index 1) into index n, "back" leaves index n into 1.
#   conductor n k degrees -> reflectance of the complex index n + ik,
#     (|rs|^2 + |rp|^2) / 2 with complex Snell cosines.
import sys

import numpy as np

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "dielectric":
        n, theta, side = float(words[1]), np.radians(float(words[2])), words[3]
        n1, n2 = (1.0, n) if side == "front" else (n, 1.0)
        # Towards the surface from above on the front, from below on the back.
        down = -1.0 if side == "front" else 1.0
        incident = np.array([np.sin(theta), 0.0, down * np.cos(theta)])
        reflected = np.array([incident[0], 0.0, -incident[2]])
        sin_t = n1 / n2 * np.sin(theta)
        if sin_t > 1:
            print(1, 1.0, 0, 0, 0, *reflected)
            continue
        cos_i, cos_t = np.cos(theta), np.sqrt(1 - sin_t * sin_t)
        rs = (n1 * cos_i - n2 * cos_t) / (n1 * cos_i + n2 * cos_t)
        rp = (n1 * cos_t - n2 * cos_i) / (n1 * cos_t + n2 * cos_i)
        refracted = np.array([sin_t, 0.0, down * cos_t])
        print(0, (rs * rs + rp * rp) / 2, *refracted, *reflected)
    elif words[0] == "conductor":
        m = complex(float(words[1]), float(words[2]))
        theta = np.radians(float(words[3]))
        cos_i = np.cos(theta)
        cos_t = np.sqrt(1 - (np.sin(theta) / m) ** 2)
        rs = (cos_i - m * cos_t) / (cos_i + m * cos_t)
        rp = (m * cos_i - cos_t) / (m * cos_i + cos_t)
        print((abs(rs) ** 2 + abs(rp) ** 2) / 2)
