# Produces the expected table of LightStudioTest's baking case with numpy:
# the studio matrix from scale, rotation (degrees about x, then y, then z)
# and translation, applied to the lights' points, and to their vectors
# renormalised. Run with /usr/bin/python3 (python3-numpy).
import numpy as np

scale = np.array([2.0, 1.0, 0.5])
rotation = np.radians([30.0, 45.0, 60.0])
translation = np.array([1.0, -2.0, 3.0])

def rx(a):
    return np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])

def ry(a):
    return np.array([[np.cos(a), 0, np.sin(a)], [0, 1, 0], [-np.sin(a), 0, np.cos(a)]])

def rz(a):
    return np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])

m = rz(rotation[2]) @ ry(rotation[1]) @ rx(rotation[0]) @ np.diag(scale)
points = {"location": [1.0, 2.0, 3.0], "to": [4.0, 5.0, 6.0]}
vectors = {"axis": [0.0, 0.0, 1.0]}
for name, p in points.items():
    q = m @ np.array(p) + translation
    print('{"%s", false, {%.17g, %.17g, %.17g}},' % (name, *q))
for name, v in vectors.items():
    w = m @ np.array(v)
    w = w / np.linalg.norm(w)
    print('{"%s", true, {%.17g, %.17g, %.17g}},' % (name, *w))
