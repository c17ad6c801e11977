# Produces the expected cameras of SessionViewMouseTest's drag table with
# numpy: each drag's angle from the pixels moved (x over the view's width
# times 180 degrees, y over its height times 90, the sign from the mouse
# option bit), then the eye, target or up vector turned by Rodrigues'
# rotation about the axis the operation turns about: orbit about the up
# vector through the target, then about the right vector; pan the same
# about the eye; roll about the view direction (eye to target). Run with
# /usr/bin/python3 (python3-numpy); paste the output into the test.
import numpy as np

width, height = 200.0, 100.0
eye = np.array([3.0, -8.0, 2.0])
target = np.array([0.0, 0.0, 0.5])
up = np.array([0.0, 0.0, 1.0])


def rotation(axis, degrees):
    k = axis / np.linalg.norm(axis)
    a = np.radians(degrees)
    K = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])
    return np.eye(3) + np.sin(a) * K + (1 - np.cos(a)) * K @ K


def sign(options, bit):
    return 1.0 if options & bit else -1.0


direction = (target - eye) / np.linalg.norm(target - eye)
right = np.cross(direction, up)
right /= np.linalg.norm(right)

# (operation, options, press x, press y, dx, dy)
cases = [
    (1, 0x00, 100, 50, 20, 0),
    (1, 0x01, 100, 50, 20, 0),
    (1, 0x00, 100, 50, 0, 10),
    (4, 0x00, 100, 50, 20, 0),
    (4, 0x04, 100, 50, 0, -10),
    (7, 0x00, 150, 50, 0, 10),
    (7, 0x08, 150, 50, 0, 10),
    (7, 0x00, 100, 20, 30, 0),
]
for op, options, px, py, dx, dy in cases:
    X = -dx / width
    Y = dy / height
    e, t, u = eye.copy(), target.copy(), up.copy()
    if op == 1:
        s = sign(options, 0x01)
        a, b = s * X * 180, s * Y * 90
        e = t + rotation(right, -b) @ rotation(up, a) @ (e - t)
    elif op == 4:
        s = sign(options, 0x04)
        a, b = s * X * 180, s * Y * 90
        t = e + rotation(right, b) @ rotation(up, -a) @ (t - e)
    elif op == 7:
        r = np.hypot(X, Y)
        if (height / 2 - py) * dx - (width / 2 - px) * dy >= 0:
            r = -r
        u = rotation(direction, sign(options, 0x08) * r * 180) @ u
    print('{%d, 0x%02X, %d, %d, %d, %d, {%.17g, %.17g, %.17g}, {%.17g, %.17g, %.17g}, {%.17g, %.17g, %.17g}},'
          % (op, options, px, py, dx, dy, *e, *t, *u))
