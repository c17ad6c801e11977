#!/usr/bin/env python3
"""Depth record of a tilted plane seen by the output renderer's test view.

The view: the eye at (0, 0, EYE) looking down -z, the image WIDTH x HEIGHT
pixels spanning 20 units of height at z = 0, pixel (c, r)'s centre ray
through ((c + 0.5 - WIDTH / 2) * 20 / HEIGHT, (HEIGHT / 2 - r - 0.5) * 20 /
HEIGHT, 0). The plane z = SLOPE * x. Each pixel's ray is intersected with
the plane; the hit's distance along the view axis past the near plane, in
units of (far - near) / 4294967294, is printed, one row a line.

usage: tilted_depths.py WIDTH HEIGHT EYE SLOPE NEAR FAR
"""
import sys

import numpy as np


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    eye, slope, near, far = (float(v) for v in sys.argv[3:7])
    span = 20.0 / height
    columns = (np.arange(width) + 0.5 - width / 2.0) * span
    rows = (height / 2.0 - np.arange(height) - 0.5) * span
    x, y = np.meshgrid(columns, rows)
    origin = np.array([0.0, 0.0, eye])
    directions = np.stack([x, y, np.zeros_like(x)], axis=-1) - origin
    # The plane's normal and the ray parameter of each hit.
    normal = np.array([-slope, 0.0, 1.0])
    t = -(origin @ normal) / (directions @ normal)
    hits = origin + t[..., None] * directions
    axis = np.array([0.0, 0.0, -1.0])
    along = (hits - origin) @ axis
    depth = (along - near) * (4294967294.0 / (far - near))
    for row in depth:
        print(" ".join("%.6f" % v for v in row))


if __name__ == "__main__":
    main()
