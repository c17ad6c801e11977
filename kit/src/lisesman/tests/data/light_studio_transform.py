# Produces the expected table of LightStudioTest's baking case: a studio
# (axis kind 3, scale mode 3) with user scale (2, 1, 0.5), rotation
# (30, 45, 60) degrees and offset (1, -2, 3), fitted to the unit box of a
# session without views, placed by the orientation of
# orientation_reference.py (python3-transforms3d and numpy), applied to the
# lights' points, and to their vectors renormalised. Run with
# /usr/bin/python3 from this folder.
import numpy as np

from orientation_reference import transform

m = transform((3, 3, 0x001F, (-0.5, 0.5, -0.5, 0.5, -0.5, 0.5), (2, 1, 0.5), (30, 45, 60), (1, -2, 3)))
points = {"location": [1.0, 2.0, 3.0], "to": [4.0, 5.0, 6.0]}
vectors = {"axis": [0.0, 0.0, 1.0]}
for name, p in points.items():
    q = np.append(p, 1.0) @ m
    print('{"%s", false, {%.17g, %.17g, %.17g}},' % (name, *q[:3]))
for name, v in vectors.items():
    w = np.array(v) @ m[:3, :3]
    w = w / np.linalg.norm(w)
    print('{"%s", true, {%.17g, %.17g, %.17g}},' % (name, *w))
