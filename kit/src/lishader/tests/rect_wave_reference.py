"""Integrals of the unit-period rectangular wave, by scipy's quad.

Reads lines "x0 x1 duty" on stdin and writes one integral per line: the
wave is 1 where x - floor(x) < duty and 0 elsewhere. The interval is cut at
every jump of the wave (whole numbers and whole numbers plus duty) and each
piece integrated by quad, so no piece holds a discontinuity.
"""
import math
import sys

from scipy import integrate


def wave(duty):
    return lambda x: 1.0 if x - math.floor(x) < duty else 0.0


def integral(x0, x1, duty):
    f = wave(duty)
    cuts = {x0, x1}
    for k in range(math.floor(x0) - 1, math.floor(x1) + 2):
        for c in (k, k + duty):
            if x0 < c < x1:
                cuts.add(c)
    cuts = sorted(cuts)
    total = 0.0
    for a, b in zip(cuts, cuts[1:]):
        value, _ = integrate.quad(f, a, b, epsabs=1e-13, epsrel=1e-13)
        total += value
    return total


for line in sys.stdin:
    x0, x1, duty = (float(v) for v in line.split())
    print(repr(integral(x0, x1, duty)))
