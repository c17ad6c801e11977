"""Reference for the shadow tests: whether the segment from each point to
the light passes through an axis-aligned box (slab test in numpy).

stdin: the light (x y z), the box (min x y z max x y z), then one point
(x y z) a line. stdout: one line a point, 1 lit or 0 shadowed.
"""
import sys

import numpy as np

rows = [list(map(float, line.split())) for line in sys.stdin if line.strip()]
light = np.array(rows[0])
lo, hi = np.array(rows[1][:3]), np.array(rows[1][3:])
points = np.array(rows[2:])
d = light - points
with np.errstate(divide="ignore", invalid="ignore"):
    t0 = (lo - points) / d
    t1 = (hi - points) / d
near = np.nanmax(np.minimum(t0, t1), axis=1)
far = np.nanmin(np.maximum(t0, t1), axis=1)
blocked = (near <= far) & (far > 0) & (near < 1)
for b in blocked:
    print(0 if b else 1)
