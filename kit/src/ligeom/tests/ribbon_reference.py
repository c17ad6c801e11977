# Corners of ribbon quadrilaterals for the ribbon tests. The test view
# (ParallelTestView.h) is a parallel view from (0, 0, -100) towards the
# origin, up (0, -1, 0), 20 units across, clipping 100 to 101, on an image of
# 1000 x 500 pixels whose pixel aspect (0.5) makes the image's aspect 1.
# Its world-to-screen matrix is built here from that camera: row vectors,
# the near-plane point moved to the origin, the camera frame (right, down,
# normal), then the scale to the window (x and y about 0.5) and the depth
# range. Prints each case's four corners in world space, in the ribbon's
# corner order.
import numpy as np

W, H = 1000, 500
eye = np.array([0.0, 0.0, -100.0])
target = np.array([0.0, 0.0, 0.0])
up = np.array([0.0, -1.0, 0.0])
size, near, far, pixel_aspect = 20.0, 100.0, 101.0, 0.5
direction = (target - eye) / np.linalg.norm(target - eye)


def world_to_screen():
    normal = direction
    right = np.cross(normal, up)
    right /= np.linalg.norm(right)
    down = np.cross(normal, right)
    translate = np.identity(4)
    translate[3, :3] = -(eye + near * direction)
    rotate = np.identity(4)
    rotate[:3, 0], rotate[:3, 1], rotate[:3, 2] = right, down, normal
    aspect = W * pixel_aspect / H
    sx, sy = (1 / (size * aspect), 1 / size) if aspect >= 1 else (1 / size, aspect / size)
    scale = np.diag([sx, sy, 1 / (far - near), 1.0])
    scale[3, :2] = 0.5
    return translate @ rotate @ scale


M = world_to_screen()
M_inverse = np.linalg.inv(M)


def screen(p):
    return np.append(np.asarray(p, float), 1.0) @ M


def world(s):
    h = np.asarray(s, float) @ M_inverse
    return h[:3] / h[3]


def corners(a, b, width, normal=None):
    sa, sb = screen(a), screen(b)
    if sa[1] > sb[1]:
        P, Q = sa, sb
    elif sb[1] - sa[1] >= 1e-5:
        P, Q = sb, sa
    elif sa[0] > sb[0]:
        P, Q = sa, sb
    else:
        P, Q = sb, sa
    d = P[:2] - Q[:2]
    L = np.hypot(*d)
    ax, ay = abs(d[0]), abs(d[1])
    h = width * 0.50005 + 0.207 * (min(ax, ay) / max(ax, ay))
    n = np.array([-d[1] * h / W / L, d[0] * h / H / L, 0, 0])
    out = [world(Q + n), world(P + n), world(P - n), world(Q - n)]
    if normal is not None:
        u = (b - a) / np.linalg.norm(b - a)
        m = normal - normal.dot(u) * u
        m /= np.linalg.norm(m)
        d0 = -m.dot((a + b) / 2)
        if (m > 0).any() and abs(m.dot(direction)) >= 0.3:
            laid = []
            for c in out:
                r = c - eye
                t = -(m.dot(eye) + d0) / m.dot(r)
                laid.append(eye + t * r)
            out = laid
    return h, out


cases = {
    "horizontal": (np.array([-5.0, 0, 0]), np.array([5.0, 0, 0]), 2, None),
    "diagonal": (np.array([-5.0, -5, 0]), np.array([5.0, 5, 0]), 2, None),
    "tilted plane": (np.array([-5.0, 0, 0]), np.array([5.0, 0, 0]), 2, np.array([0.3, -0.6, 0.8])),
}
for name, (a, b, w, normal) in cases.items():
    h, cs = corners(a, b, w, normal)
    print(name, "h = %.17g" % h)
    for c in cs:
        print("  {%.17g, %.17g, %.17g}," % tuple(c))
