"""Random polygons with up to four holes and their areas by shapely.

Writes, for each polygon, a line "p <loops>" then one line per loop: its
corner count and x y z of each corner. The outer loop winds one way and the
holes the other, as a caller gives holes; the plane is the xy plane or, for every other polygon, a
random rotation of it. The last line of each polygon is "a <area>", the
area shapely gives for the polygon in its own plane.
Usage: holes_reference.py <output> <count> <seed>
"""
import math
import random
import sys

from shapely.geometry import Polygon


def star(rng, cx, cy, r_min, r_max, n):
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    return [(cx + r * math.cos(a), cy + r * math.sin(a))
            for a, r in ((a, rng.uniform(r_min, r_max)) for a in angles)]


def signed_area(loop):
    return 0.5 * sum(loop[i - 1][0] * loop[i][1] - loop[i][0] * loop[i - 1][1] for i in range(len(loop)))


def wound(loop, counter_clockwise):
    # A star of few corners need not enclose its centre: wind it explicitly.
    return loop if (signed_area(loop) > 0) == counter_clockwise else loop[::-1]


def rotation(rng):
    # A random rotation from a random unit quaternion.
    q = [rng.gauss(0, 1) for _ in range(4)]
    n = math.sqrt(sum(c * c for c in q))
    w, x, y, z = (c / n for c in q)
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def main():
    out, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    with open(out, "w") as f:
        made = 0
        while made < count:
            outer = wound(star(rng, 0, 0, 8, 10, rng.randint(3, 24)), True)
            holes = []
            slots = list(range(4))
            rng.shuffle(slots)
            for s in slots[:rng.randint(0, 4)]:
                a = s * math.pi / 2 + rng.uniform(-0.3, 0.3)
                hole = star(rng, 4 * math.cos(a), 4 * math.sin(a), 0.4, 1.5, rng.randint(3, 12))
                holes.append(wound(hole, False))
            shape = Polygon(outer, holes)
            if not shape.is_valid:
                continue
            if rng.random() < 0.5:
                outer = outer[::-1]
                holes = [h[::-1] for h in holes]
            m = rotation(rng) if made % 2 else [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
            shift = [rng.uniform(-50, 50) for _ in range(3)] if made % 2 else [0, 0, 0]
            f.write("p %d\n" % (1 + len(holes)))
            for loop in [outer] + holes:
                pts = []
                for x, y in loop:
                    pts.append([m[r][0] * x + m[r][1] * y + shift[r] for r in range(3)])
                f.write("%d %s\n" % (len(pts), " ".join("%.17g %.17g %.17g" % tuple(p) for p in pts)))
            f.write("a %.17g\n" % shape.area)
            made += 1


main()
