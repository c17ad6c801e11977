#!/usr/bin/env python3
"""Outside reference of the noise reliefs: given the kit's noise values at
the points each height reads, numpy sums the octaves, sharpens and scales
them, adds the casting's dents, and gives the wrapped relief's normal from
forward differences 0.01 apart (tangents (0.01, 0, dh_s) and (0, 0.01,
dh_t), N = +z).

Input: blocks of a header "kind arg ..." and sample lines of noise values,
each block closed by "end".
  wrapped: header "wrapped amplitude detail sharpness"; a sample line holds
    3 x octaves values (the octaves at (x, y), (x + 0.01, y), (x, y + 0.01)).
  rough: header "rough amplitude detail sharpness"; octaves values.
  casting: header "casting amplitude dentamplitude threshold detail"; the
    octaves values, then the dent noise.
  normal: header "normal kind arg ... step" for kind rough or casting and
    its arguments; a sample line holds three of that kind's sample lines
    one after the other: at the point, a step back along s and a step back
    along t (in the noise's space).
Output per sample: wrapped the height and the normal's three components,
normal the normal's three components in the frame (s, t, N) of the
surface, the others the height.
"""
import sys

import numpy as np


def octaves(detail):
    return int(min(max(detail, 0), 10))


def summed(values):
    total = 0.0
    weight = 1.0
    for v in values:
        total += abs(0.5 - v) * weight
        weight *= 0.5
    return total


def sharpened(total, power):
    return float(np.power(total, power)) if power >= 2 else total


def height(kind, args, v):
    if kind == "rough":
        amp, n, power = 5 * args[0], octaves(args[1]), int(args[2])
        return amp * sharpened(summed(v[:n]), power)
    amp, dent, threshold, n = args[0], args[1], min(args[2], 0.999999), octaves(args[3])
    h = amp * summed(v[:n])
    noise = v[n]
    if noise > threshold:
        h += (noise - threshold) * (dent / (1 - threshold))
    return h


def main():
    lines = iter(sys.stdin.read().splitlines())
    out = []
    for header in lines:
        a = header.split()
        kind = a[0]
        args = [] if kind == "normal" else [float(v) for v in a[1:]]
        for row in lines:
            if row == "end":
                break
            v = [float(x) for x in row.split()]
            if kind == "wrapped":
                amp, n, power = 5 * args[0], octaves(args[1]), int(args[2])
                h = [amp * sharpened(summed(v[i * n:(i + 1) * n]), power) for i in range(3)]
                ds, dt = h[1] - h[0], h[2] - h[0]
                if ds == 0 and dt == 0:
                    normal = np.array([0.0, 0.0, 1.0])
                else:
                    normal = np.cross([0.01, 0.0, ds], [0.0, 0.01, dt])
                    normal = normal / np.linalg.norm(normal)
                out.append([h[0], *normal])
            elif kind == "normal":
                solid, step = a[1], float(a[-1])
                solid_args = [float(x) for x in a[2:-1]]
                width = len(v) // 3
                h = [height(solid, solid_args, v[i * width:(i + 1) * width]) for i in range(3)]
                # The tangents a step back along s and t, each lifted by
                # its height difference along N: their cross product.
                ds, dt = (h[1] - h[0]) / step, (h[2] - h[0]) / step
                normal = np.array([ds, dt, 1.0])
                out.append(list(normal / np.linalg.norm(normal)))
            else:
                out.append([height(kind, args, v)])
    for row in out:
        print(" ".join("%.17g" % x for x in row))


if __name__ == "__main__":
    main()
