# Outside references of the sketch shaders' tests. Each input line is one
# request; each answers one line of numbers.
#   j1 x...                 scipy.special.j1 at each x.
#   lic W H L N f... c...   the line integral convolution of a W x H colour
#                           image (3 values a pixel) along the field (2 a
#                           cell), every pixel convolved: walked here cell by
#                           cell, each cell's colour weighted by the length
#                           of the path through it.
#   lowpass n fc            the ideal low-pass kernel of n x n taps by scipy:
#                           fc J1(2 pi fc r) / r, pi fc^2 at the centre, 0
#                           beyond (n - 1) / 2, divided by its sum.
#   correlate W H n k... v...  scipy.signal.correlate2d of a grey image with
#                           an n x n kernel, 'valid' part, row by row.
#   paint W H Z R G B m...   a canvas of W x H in colour (R, G, B) painted
#                           with discs, each m = cx cy r red green blue z,
#                           drawn by the midpoint circle (decision value
#                           1.25 - r) as filled spans; with Z 1 a pixel takes
#                           a disc only when its depth is not below the
#                           disc's: the canvas's colours, row by row.
#   line r0 c0 r1 c1        skimage.draw.line's pixels: rows, then columns.
import math
import sys

import numpy as np
from scipy import signal, special
from skimage.draw import line as draw_line

TINY = 0.00001


def step(p, vx, vy):
    fx, fy = p[0] - math.floor(p[0]), p[1] - math.floor(p[1])
    tx = -fx / vx if vx < -TINY else (1 - fx) / vx if vx > TINY else 1e20
    ty = -fy / vy if vy < -TINY else (1 - fy) / vy if vy > TINY else 1e20
    if tx == 1e20 and ty == 1e20:
        return 0.0
    t = min(tx, ty) + TINY
    p[0] += t * vx
    p[1] += t * vy
    return t


def lic(w, h, length, n, field, image):
    out = np.zeros((h, w, 3))
    for y in range(h):
        for x in range(w):
            pos = [[x + 0.5, y + 0.5], [x + 0.5, y + 0.5]]
            sums = [np.zeros(3), np.zeros(3)]
            weights = [0.0, 0.0]
            total = [0.0]

            def one(d):
                p = pos[d]
                cx, cy = int(p[0]), int(p[1])
                s = 1.0 if d == 0 else -1.0
                t = step(p, s * field[cy, cx, 0], s * field[cy, cx, 1])
                if t < TINY:
                    return False
                sums[d] += t * image[cy, cx]
                weights[d] += t
                total[0] += t
                return 0 <= p[0] < w and 0 <= p[1] < h

            mode = "both" if length >= 0 else "none"
            i = 0
            while i < n and mode != "none":
                if mode == "both":
                    if not one(0):
                        mode = "backward" if one(1) else "none"
                    elif not one(1):
                        mode = "forward"
                elif mode == "forward":
                    if not one(0):
                        mode = "none"
                else:
                    if not one(1):
                        mode = "none"
                i += 1
                if total[0] > length:
                    break
            ws = weights[0] + weights[1]
            out[y, x] = image[y, x] if ws < 0.001 else (sums[0] + sums[1]) / ws
    return out


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "j1":
        print(" ".join("%.17g" % special.j1(float(v)) for v in words[1:]))
    elif words[0] == "lic":
        w, h, length, n = int(words[1]), int(words[2]), float(words[3]), int(words[4])
        rest = np.array([float(v) for v in words[5:]])
        field = rest[: 2 * w * h].reshape(h, w, 2)
        image = rest[2 * w * h :].reshape(h, w, 3)
        print(" ".join("%.17g" % v for v in lic(w, h, length, n, field, image).ravel()))
    elif words[0] == "lowpass":
        n, fc = int(words[1]), float(words[2])
        hh, half, limit = n // 2, 0.5 if n % 2 == 0 else 0.0, (n - 1) / 2
        k = np.zeros((n, n))
        for g in range(n):
            for c in range(n):
                y, x = hh - g - half, hh - c - half
                r = math.hypot(x, y)
                k[g, c] = math.pi * fc * fc if r == 0 else 0.0 if r > limit else fc * special.j1(2 * math.pi * fc * r) / r
        k /= k.sum()
        print(" ".join("%.17g" % v for v in k.ravel()))
    elif words[0] == "correlate":
        w, h, n = int(words[1]), int(words[2]), int(words[3])
        rest = np.array([float(v) for v in words[4:]])
        k = rest[: n * n].reshape(n, n)
        image = rest[n * n :].reshape(h, w)
        print(" ".join("%.17g" % v for v in signal.correlate2d(image, k, mode="valid").ravel()))
    elif words[0] == "paint":
        w, h, usez = int(words[1]), int(words[2]), int(words[3]) == 1
        ground = [float(v) for v in words[4:7]]
        canvas = np.tile(np.array(ground), (h, w, 1))
        depth = np.full((h, w), 1e20)
        marks = [float(v) for v in words[7:]]
        for m in range(0, len(marks), 7):
            cx, cy, r = int(marks[m]), int(marks[m + 1]), int(marks[m + 2])
            colour, z = marks[m + 3 : m + 6], marks[m + 6]

            def span(row, a, b):
                if not 0 <= row < h:
                    return
                for x in range(max(a, 0), min(b, w - 1) + 1):
                    if usez:
                        if depth[row, x] < z:
                            continue
                        depth[row, x] = z
                    canvas[row, x] = colour

            def spans(x, y):
                span(cy - y, cx - x, cx + x)
                span(cy + y, cx - x, cx + x)
                if x != y:
                    span(cy - x, cx - y, cx + y)
                    span(cy + x, cx - y, cx + y)

            x, y, d = 0, r, 1.25 - r
            spans(x, y)
            while x < y:
                if d >= 0:
                    d += 2 * (x - y) + 5
                    y -= 1
                else:
                    d += 2 * x + 3
                x += 1
                spans(x, y)
        print(" ".join("%.17g" % v for v in canvas.ravel()))
    elif words[0] == "line":
        rr, cc = draw_line(*(int(v) for v in words[1:5]))
        print(" ".join(str(v) for v in rr))
        print(" ".join(str(v) for v in cc))
