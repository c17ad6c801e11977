"""Reference answers for the colour utilities' tests.

hue FILE: each line of FILE holds r g b; prints h l s h s v per line from
Python's colorsys (hues in [0, 1), as colorsys gives them).
planck T...: prints x y per temperature, the chromaticity of a black body
sampled at 10 nm through colormath's spectral colour (illuminant 'e').
"""
import colorsys
import math
import sys


def hue(path):
    out = []
    with open(path) as f:
        for line in f:
            r, g, b = (float(v) for v in line.split())
            h, l, s = colorsys.rgb_to_hls(r, g, b)
            h2, s2, v2 = colorsys.rgb_to_hsv(r, g, b)
            out.append(" ".join(repr(x) for x in (h, l, s, h2, s2, v2)))
    print("\n".join(out))


def planck(temperatures):
    from colormath.color_conversions import convert_color
    from colormath.color_objects import SpectralColor, XYZColor

    for t in temperatures:
        samples = {}
        for nm in range(340, 840, 10):
            m = 0.0
            if 380 <= nm <= 780:
                m = 3.74183e-16 / (nm ** 5 * (math.exp(14387690.0 / (nm * t)) - 1))
            # colormath works in plain numbers; the scale cancels.
            samples["spec_%dnm" % nm] = m * 1e30
        xyz = convert_color(SpectralColor(observer="2", illuminant="e", **samples), XYZColor)
        total = xyz.xyz_x + xyz.xyz_y + xyz.xyz_z
        print(repr(xyz.xyz_x / total), repr(xyz.xyz_y / total))


if __name__ == "__main__":
    if sys.argv[1] == "hue":
        hue(sys.argv[2])
    else:
        planck([float(t) for t in sys.argv[2:]])
