#!/usr/bin/python3
# Writes sky-luminance.txt: the luminance of the six standard skies in 40
# directions for six sun altitudes, from the published formulas, with the
# angle to the sun from the spherical law of cosines.
# Rows: type, sun altitude, sun azimuth, altitude, azimuth (degrees), luminance.
import numpy as np

T1 = [0.144, 0.14, 0.139, 0.139, 0.142, 0.148, 0.156, 0.169, 0.185, 0.206,
      0.234, 0.269, 0.314, 0.371, 0.445, 0.541, 0.664, 0.825, 1.034, 1.034]
T2 = [0.201, 0.202, 0.205, 0.209, 0.214, 0.221, 0.23, 0.241, 0.255, 0.272,
      0.292, 0.315, 0.343, 0.375, 0.413, 0.457, 0.501, 0.567, 0.637, 0.637]


def table(t, a):
    x = np.degrees(a) / 5.0
    return np.interp(x, np.arange(20), t)


def clear(al, als, g):
    zs = np.pi / 2 - als
    c = 1 - np.exp(-0.32 / np.sin(al)) if al >= 1e-4 else 1.0
    top = (0.91 + 10 * np.exp(-3 * g) + 0.45 * np.cos(g) ** 2) * c
    return top / ((0.91 + 10 * np.exp(-3 * zs) + 0.45 * np.cos(zs) ** 2) * 0.27385)


def model(kind, al, als, g):
    a899 = min(als, np.radians(89.9))
    zs = np.pi / 2 - als
    if kind == 1:
        return (15 * np.sin(als) ** 1.68 + 0.07) * 1000 * (1 + 2 * np.sin(al)) / 3
    if kind == 2:
        s = np.sin(2.6 * als + 0.316)
        top = np.exp(-0.563 * g * ((als - 0.008) * (al + 1.059) + 0.812)) * 0.43 * \
            (1.35 * s * (np.sin(3.59 * al - 0.009) + 2.31) + al + 4.799)
        bot = 0.988 * np.exp(-1.481 * (als + 0.301) * (1.571 - als)) * (s + 2.772)
        lz = ((4.47 * np.tan(a899) ** 1.13 + 0.14) * 0.47 + (15 * np.sin(a899) ** 1.68 + 0.07) * 0.66) * 1000
        return lz * top / bot
    if kind == 3:
        return (4.47 * np.tan(a899) ** 1.13 + 0.14) * 1000 * clear(al, als, g)
    if kind == 4:
        b = np.exp(-0.52 / np.sin(al)) if np.sin(al) > 1e-12 else 0.0
        return (21 * np.sin(als) + 0.3) * 409 * (0.3354 * (1 - b) + 1.453 * b)
    if kind == 5:
        d = 5 * np.exp(-1.5 * g) + 0.526
        top = d * (1 - np.exp(-0.8 / np.sin(al))) if al > 1e-12 else d
        f = top / ((5 * np.exp(-1.5 * zs) + 0.526) * 0.5507)
        return (45 * np.sin(als) + 0.3) * table(T2, als) * 1000 * f
    return (15.5 * np.sqrt(np.sin(als)) + 0.8) * table(T1, als) * 1000 * clear(al, als, g)


sun_azimuth = 30.0
altitudes = [0, 0.5, 3, 10, 20, 35, 50, 65, 80, 90]
azimuths = [0, 30, 125, 290]
with open("sky-luminance.txt", "w") as out:
    for kind in range(1, 7):
        for sun in [0, 2.5, 30, 45, 89.9, 90]:
            als = np.radians(sun)
            for alt in altitudes:
                for az in azimuths:
                    al = np.radians(alt)
                    cg = np.sin(al) * np.sin(als) + np.cos(al) * np.cos(als) * np.cos(np.radians(az - sun_azimuth))
                    g = np.arccos(np.clip(cg, -1, 1))
                    out.write("%d %.17g %.17g %.17g %.17g %.17g\n" % (kind, sun, sun_azimuth, alt, az,
                                                                       model(kind, al, als, g)))
