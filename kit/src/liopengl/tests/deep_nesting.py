#!/usr/bin/python3
# Writes data/deep_nesting.txt: a chain of 200 transforms (a rotation about
# a random axis, a scale near 1 on each axis and a small translation, as
# 4 x 4 matrices applied to row vectors with the translation in the last
# row, outermost first), three corners of a triangle in the innermost
# level's space, and where those corners land: the corner times the
# product of the matrices from the innermost out.
import numpy as np

rng = np.random.default_rng(105)
levels = 200
matrices = []
for _ in range(levels):
    axis = rng.normal(size=3)
    axis /= np.linalg.norm(axis)
    angle = rng.uniform(-0.3, 0.3)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    rotation = np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k
    scale = np.diag(rng.uniform(0.995, 1.005, size=3))
    m = np.eye(4)
    m[:3, :3] = scale @ rotation
    m[3, :3] = rng.uniform(-0.001, 0.001, size=3)
    matrices.append(m)
corners = np.array([[0.3, 0.0, 0.0], [0.0, 0.3, 0.0], [-0.2, -0.2, 0.1]])
# A row vector goes through the innermost matrix first.
product = np.eye(4)
for m in reversed(matrices):
    product = product @ m
landed = np.hstack([corners, np.ones((3, 1))]) @ product
landed = landed[:, :3] / landed[:, 3:4]
with open("data/deep_nesting.txt", "w") as out:
    for m in matrices:
        out.write("m " + " ".join("%.17g" % v for v in m.flatten()) + "\n")
    for c in corners:
        out.write("c " + " ".join("%.17g" % v for v in c) + "\n")
    for p in landed:
        out.write("p " + " ".join("%.17g" % v for v in p) + "\n")
