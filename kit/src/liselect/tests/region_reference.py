#!/usr/bin/python3
"""shapely's answers for the selection module's region test.

Arguments: file of quads (one a line: eight numbers, the corners' x and y),
the region x0 y0 x1 y1. Prints, one a line for each quad, "contains
intersects" as 0 or 1 for the region box against the quad.
"""
import sys

from shapely.geometry import Polygon, box

region = box(*[float(v) for v in sys.argv[2:6]])
with open(sys.argv[1]) as f:
    for line in f:
        v = [float(x) for x in line.split()]
        quad = Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])])
        print(int(region.contains(quad)), int(region.intersects(quad)))
