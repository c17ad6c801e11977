"""Reference answers for the photometry module's tests.

planck T...: prints x y per temperature, the CIE 1931 2-degree
chromaticity of a black body from colormath's spectral colour (Planck's
law sampled every 10 nm), as the colour utilities' tests take it.
tone LD A...: prints the contrast tone map's scale factor for the display
luminance LD and each log-average luminance A, from the formula alone.
"""
import math
import sys


def planck(temperatures):
    from colormath.color_conversions import convert_color
    from colormath.color_objects import SpectralColor, XYZColor

    for t in temperatures:
        samples = {}
        for nm in range(340, 840, 10):
            m = 0.0
            if 380 <= nm <= 780:
                m = 3.74183e-16 / (nm ** 5 * (math.exp(14387690.0 / (nm * t)) - 1))
            samples["spec_%dnm" % nm] = m * 1e30
        xyz = convert_color(SpectralColor(observer="2", illuminant="e", **samples), XYZColor)
        total = xyz.xyz_x + xyz.xyz_y + xyz.xyz_z
        print(repr(xyz.xyz_x / total), repr(xyz.xyz_y / total))


def tone(ld, averages):
    for a in averages:
        e = (ld / 2) ** 0.4
        f = (10 ** (a + 0.84)) ** 0.4
        s = ((1.219 + e) / (1.219 + f)) ** 2.5 / ld
        print(repr(179.0 * s / (2 * math.pi)))


if __name__ == "__main__":
    if sys.argv[1] == "planck":
        planck([float(t) for t in sys.argv[2:]])
    else:
        tone(float(sys.argv[2]), [float(a) for a in sys.argv[3:]])
