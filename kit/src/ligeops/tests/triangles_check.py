"""Checks triangulations of polygons with holes against shapely.

Reads the polygons holes_reference.py wrote and, for each, the triangles a
triangulation made ("t" then nine coordinates a line, "e" after each
polygon). In the polygon's own plane (its outer loop's Newell normal) the
union of the triangles must equal the polygon, the symmetric difference
below 1e-9 of its area, and every triangle must wind as the outer loop does
with an area above 1e-12 of the polygon's. Prints each failure; exits 1 on
any. Usage: triangles_check.py <polygons> <triangles>
"""
import sys

from shapely.geometry import Polygon
from shapely.ops import unary_union


def read_polygons(path):
    shapes = []
    with open(path) as f:
        words = f.read().split()
    i = 0
    while i < len(words):
        if words[i] == "p":
            loops = []
            count = int(words[i + 1])
            i += 2
            for _ in range(count):
                n = int(words[i])
                pts = [tuple(float(w) for w in words[i + 1 + 3 * k:i + 4 + 3 * k]) for k in range(n)]
                loops.append(pts)
                i += 1 + 3 * n
            shapes.append(loops)
        else:
            i += 2
    return shapes


def read_triangles(path):
    groups, current = [], []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts[0] == "e":
                groups.append(current)
                current = []
            else:
                c = [float(w) for w in parts[1:]]
                current.append([tuple(c[0:3]), tuple(c[3:6]), tuple(c[6:9])])
    return groups


def frame(loop):
    n = [0.0, 0.0, 0.0]
    for i in range(len(loop)):
        a, b = loop[i], loop[(i + 1) % len(loop)]
        n[0] += (a[1] - b[1]) * (a[2] + b[2])
        n[1] += (a[2] - b[2]) * (a[0] + b[0])
        n[2] += (a[0] - b[0]) * (a[1] + b[1])
    length = sum(c * c for c in n) ** 0.5
    n = [c / length for c in n]
    e = [1.0, 0.0, 0.0] if abs(n[0]) < 0.6 else [0.0, 1.0, 0.0]
    u = [n[1] * e[2] - n[2] * e[1], n[2] * e[0] - n[0] * e[2], n[0] * e[1] - n[1] * e[0]]
    ul = sum(c * c for c in u) ** 0.5
    u = [c / ul for c in u]
    v = [n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]]
    return u, v


def project(p, u, v):
    return (sum(p[k] * u[k] for k in range(3)), sum(p[k] * v[k] for k in range(3)))


def main():
    shapes = read_polygons(sys.argv[1])
    groups = read_triangles(sys.argv[2])
    failures = 0
    if len(shapes) != len(groups):
        print("polygons %d, triangle groups %d" % (len(shapes), len(groups)))
        sys.exit(1)
    for index, (loops, triangles) in enumerate(zip(shapes, groups)):
        u, v = frame(loops[0])
        flat = [[project(p, u, v) for p in loop] for loop in loops]
        polygon = Polygon(flat[0], flat[1:])
        pieces = []
        for t in triangles:
            tri = [project(p, u, v) for p in t]
            signed = 0.5 * ((tri[1][0] - tri[0][0]) * (tri[2][1] - tri[0][1]) -
                            (tri[2][0] - tri[0][0]) * (tri[1][1] - tri[0][1]))
            if signed <= 1e-12 * polygon.area:
                print("polygon %d: triangle of area %g" % (index, signed))
                failures += 1
            pieces.append(Polygon(tri))
        union = unary_union(pieces)
        difference = union.symmetric_difference(polygon).area
        if difference > 1e-9 * polygon.area:
            print("polygon %d: symmetric difference %g of area %g" % (index, difference, polygon.area))
            failures += 1
    print("checked %d polygons, %d failures" % (len(shapes), failures))
    sys.exit(1 if failures else 0)


main()
