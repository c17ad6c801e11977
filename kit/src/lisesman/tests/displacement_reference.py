# The displacement pipeline's colours, computed independently with numpy.
# Input: one point a line, 17 numbers: N0 (3), N1 (3), the colour step's
# colour (3), the foreground's addition (3), the opacity colour the
# transparency step gives (3), whether a transparency is there (0 or 1) and
# its coverage.
# Output: the output colour (3) and the second colour vector (3) a line.
import sys

import numpy as np

L = np.array([-0.6124, 0.3536, 0.7071])
data = np.loadtxt(sys.argv[1], ndmin=2)
n0, n1 = data[:, 0:3], data[:, 3:6]
colour, foreground, second = data[:, 6:9], data[:, 9:12], data[:, 12:15]
has, coverage = data[:, 15] != 0, data[:, 16]

d0 = n0 @ L
r = np.where(np.abs(d0) >= 1e-5, 1.0 / np.where(d0 == 0, 1.0, d0), 1.0)
k = np.einsum("ij,ij->i", n0, n1) * (n1 @ L) * r

shaded = colour + foreground
factor = np.where(~has | (coverage >= 1), 1.0, np.where(coverage > 0, coverage, 0.0))
out = shaded * factor[:, None] * k[:, None]
second_out = np.where(~has[:, None], 0.0, second * factor[:, None])

for c, s in zip(out, second_out):
    print(" ".join(repr(float(x)) for x in np.concatenate([c, s])))
