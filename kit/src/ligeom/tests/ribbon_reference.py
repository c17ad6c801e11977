# Corners of ribbon quadrilaterals for the ribbon tests: the test view maps
# world x and y from -10..10 to screen 0..1 (z kept, w = 1) on an image of
# 1000 x 500 pixels, the eye at (0, 0, -100) looking along +z. Prints each
# case's four corners in world space, in the ribbon's corner order.
import numpy as np

W, H = 1000, 500
eye = np.array([0.0, 0.0, -100.0])
direction = np.array([0.0, 0.0, 1.0])


def screen(p):
    return np.array([(p[0] + 10) / 20, (p[1] + 10) / 20, p[2], 1.0])


def world(s):
    return np.array([s[0] * 20 - 10, s[1] * 20 - 10, s[2]])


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
