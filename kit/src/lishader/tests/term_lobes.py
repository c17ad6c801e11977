# Reads one case a line: the normal N, the unit incident direction I, the
# light direction L and an exponent e; answers per line the specular and the
# Phong factor of one white light sample, worked independently with numpy.
import sys

import numpy as np

for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if not values:
        continue
    n, i, l, e = np.array(values[0:3]), np.array(values[3:6]), np.array(values[6:9]), values[9]
    h = l - i
    nh = float(np.dot(n, h))
    specular = (nh / np.linalg.norm(h)) ** e if nh > 0 else 0.0
    r = i - 2 * np.dot(n, i) * n
    rl = float(np.dot(r, l))
    phong = (rl / np.linalg.norm(r)) ** e if rl > 0 else 0.0
    print(repr(specular), repr(phong))
