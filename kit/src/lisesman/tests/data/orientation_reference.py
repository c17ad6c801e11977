# Produces the expected matrices of OrientationTest's transform table with
# python3-transforms3d (rotations about an axis) and numpy: for each case
# the frame of its axis kind (the default view vectors up (0, 0, 1) and
# d (-1, 0, 0)), the user rotations about z, then x, then y, the box's
# extents in that frame, the scale of the scale mode, the base-aligned lift
# and the translation to the bounds' centre plus the user offset along the
# frame's axes. Matrices are printed for row vectors (x' = x . M), as the
# kit's transforms hand them out. Run with /usr/bin/python3.
import numpy as np
from transforms3d.axangles import axangle2mat

UP = np.array([0.0, 0.0, 1.0])
D = np.array([-1.0, 0.0, 0.0])
MINIMUM = 0.1


def frame(kind):
    if kind == 3:
        v = np.cross(D, UP)
        v /= np.linalg.norm(v)
        w = UP / np.linalg.norm(UP)
        u = np.cross(v, w)
    elif kind == 4:
        u = -D
        v = np.cross(UP, u)
        v /= np.linalg.norm(v)
        u = u / np.linalg.norm(u)
        w = np.cross(u, v)
    elif kind == 1:
        # Dominant axis z of up (0, 0, 1), -d = (1, 0, 0): u, v, w = x, y, z.
        u, v, w = np.eye(3)
    else:
        u, v, w = np.eye(3)
    return np.column_stack([u, v, w])


def scale(mode, s):
    s = np.array([x if abs(x) >= 1e-10 else MINIMUM for x in s])
    if mode == 0:
        return np.ones(3), 1.0
    if mode == 1:
        m = s.max()
        return np.array([m, m, m]), m
    if mode == 2:
        n = max(s[0], s[1])
        return np.array([n, n, s[2]]), s[2]
    if mode == 3:
        return s, s[2]
    return np.ones(3), 1.0


def transform(case):
    kind, mode, flags, bounds, user_scale, user_rotation, user_offset = case
    lo, hi = np.array(bounds[0::2]), np.array(bounds[1::2])
    offset, extent = (lo + hi) * 0.5, hi - lo
    f = frame(kind)
    r = np.eye(3)
    # Applied first to last: z, then x, then y, then the frame.
    for bit, axis, angle in ((0x8, [0, 0, 1], user_rotation[2]), (0x2, [1, 0, 0], user_rotation[0]),
                             (0x4, [0, 1, 0], user_rotation[1])):
        if flags & bit:
            r = axangle2mat(axis, np.radians(angle)) @ r
    r = f @ r
    e = np.abs(np.linalg.inv(r)) @ extent
    s = np.ones(3)
    lift = 0.0
    if flags & 0x0080:
        applied, b = scale(mode, e)
        s = s * applied
        h = (b - e[2]) * 0.5
        if flags & 0x0001:
            applied, c = scale(mode, user_scale)
            s = s * applied
            h += (c - 1) * b * 0.5
        if abs(h) >= 1e-10:
            lift = h
    else:
        s = s * scale(mode, e)[0]
        if flags & 0x0001:
            s = s * scale(mode, user_scale)[0]
    t = offset.copy()
    if flags & 0x0010:
        t += f @ np.array(user_offset)
    linear = r @ np.diag(s)
    translation = r @ np.array([0.0, 0.0, lift]) + t
    m = np.eye(4)
    m[:3, :3] = linear.T
    m[3, :3] = translation
    return m


CASES = [
    (0, 0, 0x0000, (0, 2, 0, 4, 0, 1), (1, 1, 1), (0, 0, 0), (0, 0, 0)),
    (0, 1, 0x0000, (0, 2, 0, 4, 0, 1), (1, 1, 1), (0, 0, 0), (0, 0, 0)),
    (0, 1, 0x0080, (0, 2, 0, 4, 0, 1), (1, 1, 1), (0, 0, 0), (0, 0, 0)),
    (3, 3, 0x001F, (-1, 3, 0, 2, -2, 2), (2, 1, 0.5), (30, 45, 60), (1, -2, 3)),
    (4, 2, 0x008B, (0, 1, 0, 3, 0, 2), (1.5, 1.5, 2), (20, 0, -35), (0, 0, 0)),
    (1, 3, 0x0014, (-2, 2, -1, 1, 0, 5), (1, 1, 1), (0, 70, 0), (0.5, 0.25, -1)),
    (2, 1, 0x0099, (0, 1e-12, 0, 2, 0, 3), (0.5, 0.5, 0.5), (10, 0, 15), (2, 0, 0)),
]

if __name__ == "__main__":
    for case in CASES:
        m = transform(case)
        print("{%s}," % ", ".join("%.17g" % x for x in m.flatten()))
