"""Boxes projected by their corners with numpy: the outside check of the
view's projected bounds. Reads the world-to-screen matrix (16 numbers, row
by row, for row vectors), the window (left right top bottom), the pixel
window (x0 x1 y0 y1) and the resolution on the first lines, then one box a
line (x min, x max, y min, y max, z min, z max). Writes per box the answer
(0 not visible, 1 partly, 2 inside) and the pixel rectangle."""
import sys

import numpy as np


def main():
    with open(sys.argv[1]) as source:
        matrix = np.array(list(map(float, source.readline().split()))).reshape(4, 4)
        left, right, top, bottom = map(float, source.readline().split())
        x0, x1, y0, y1 = map(int, source.readline().split())
        width, height = map(int, source.readline().split())
        boxes = np.array([list(map(float, line.split())) for line in source])
    out = []
    for b in boxes:
        corners = np.array([[b[i], b[2 + j], b[4 + k], 1.0] for i in (0, 1) for j in (0, 1) for k in (0, 1)])
        s = corners @ matrix
        rect = None
        outside = np.zeros(8, bool)
        sides = np.zeros((8, 6), bool)  # left right below above near far
        for n, (X, Y, Z, W) in enumerate(s):
            if W <= 0:
                outside[n] = sides[n, 4] = True
                continue
            x, y, z = X / W, Y / W, Z / W
            if x < left:
                c, sides[n, 0] = x0, True
            elif x >= right:
                c, sides[n, 1] = x1, True
            else:
                c = int(x * width)
            if y < top:
                r, sides[n, 2] = y0, True
            elif y >= bottom:
                r, sides[n, 3] = y1, True
            else:
                r = int(y * height)
            if z < 0:
                outside[n] = sides[n, 4] = True
            elif z > 1:
                outside[n] = sides[n, 5] = True
            elif sides[n, :4].any():
                outside[n] = True
            rect = [c, c, r, r] if rect is None else [min(rect[0], c), max(rect[1], c), min(rect[2], r),
                                                      max(rect[3], r)]
        whole = [x0, x1, y0, y1]
        if outside.all():
            answer, rect = (0, rect or whole) if sides.all(axis=0).any() else (1, whole)
        elif not outside.any():
            answer = 2
        else:
            answer = 1
            if sides[:, 4].any():
                rect = whole
        out.append('%d %d %d %d %d' % (answer, *rect))
    with open(sys.argv[2], 'w') as f:
        f.write('\n'.join(out) + '\n')


main()
