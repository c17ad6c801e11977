"""Reads polygons, one a line as x0 y0 x1 y1 ... (integer vertices), and
prints for each the number of pixels a filled polygon covers on each row
from its top row to the row above its bottom, with shapely as the outside
geometry: row y takes the pixels x with xl <= x < xr, where [xl, xr] is
where the line at height y crosses the polygon. Also prints the polygon's
area. Output per polygon: area, then the row counts, on one line."""
import math
import sys

from shapely.geometry import LineString, Polygon

# Crossings fall on rationals with small denominators; shapely's doubles
# may sit an ulp beside an integer, which the ceiling must not see.
SNAP = 1e-7


def snapped_ceil(x):
    r = round(x)
    if abs(x - r) < SNAP:
        return int(r)
    return math.ceil(x)


def rows(points):
    poly = Polygon(points)
    ys = [p[1] for p in points]
    xs = [p[0] for p in points]
    top, bottom = min(ys), max(ys)
    out = []
    for y in range(top, bottom):
        cut = poly.intersection(LineString([(min(xs) - 1, y), (max(xs) + 1, y)]))
        if cut.is_empty or cut.length == 0:
            out.append(0)
            continue
        xl, _, xr, _ = cut.bounds
        out.append(max(0, snapped_ceil(xr) - snapped_ceil(xl)))
    return poly.area, out


def main():
    for line in sys.stdin:
        v = [int(t) for t in line.split()]
        if not v:
            continue
        area, counts = rows(list(zip(v[0::2], v[1::2])))
        print('%.6f %s' % (area, ' '.join(str(c) for c in counts)))


if __name__ == '__main__':
    main()
