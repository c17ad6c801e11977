"""Writes a triangle mesh as an OBJ file: a 50 by 100 grid of quads over a
height field, each quad split into two triangles (10,000 triangles), the
diagonal chosen at random. Usage: obj_mesh.py <output> <seed>
"""
import math
import random
import sys


def main():
    out, seed = sys.argv[1], int(sys.argv[2])
    rng = random.Random(seed)
    nx, ny = 51, 101
    with open(out, "w") as f:
        f.write("# height field\n")
        for j in range(ny):
            for i in range(nx):
                x, y = i * 0.1 + rng.uniform(-0.02, 0.02), j * 0.1 + rng.uniform(-0.02, 0.02)
                f.write("v %.17g %.17g %.17g\n" % (x, y, 0.3 * math.sin(x) * math.cos(y)))
        for j in range(ny - 1):
            for i in range(nx - 1):
                a, b = j * nx + i + 1, j * nx + i + 2
                c, d = a + nx, b + nx
                if rng.random() < 0.5:
                    f.write("f %d %d %d\nf %d %d %d\n" % (a, b, d, a, d, c))
                else:
                    f.write("f %d %d %d\nf %d %d %d\n" % (a, b, c, b, d, c))


main()
