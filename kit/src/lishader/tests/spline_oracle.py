#!/usr/bin/python3
"""Splines through knots, evaluated with scipy's CubicHermiteSpline.

Each input line is "N X K0 ... K(N-1)"; the answer line is the value of
the curve from knot 1 (x = 0) to knot N - 2 (x = 1), whose segment i
joins knots i + 1 and i + 2 with tangents K(i+2) - K(i) and
K(i+3) - K(i+1), written with 17 significant digits.
"""
import sys

from scipy.interpolate import CubicHermiteSpline


def main():
    out = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        n, x = int(f[0]), float(f[1])
        k = [float(v) for v in f[2:2 + n]]
        position = (n - 3) * x
        i = int(position)
        frac = position - i
        if frac <= 1e-6:
            value = k[i + 1]
        else:
            p0, p1, p2, p3 = k[i:i + 4]
            curve = CubicHermiteSpline([0.0, 1.0], [p1, p2], [p2 - p0, p3 - p1])
            value = float(curve(frac))
        out.append("%.17g" % value)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
