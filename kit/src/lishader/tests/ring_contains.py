# Reads rings and points, one case a line: the ring's vertex count, its
# (s, t) pairs, then the point's (s, t); answers per line whether the ring
# contains the point (1 or 0) and the point's distance from the ring's
# edges, through shapely.
import sys

from shapely.geometry import Point, Polygon

for line in sys.stdin:
    values = [float(v) for v in line.split()]
    if not values:
        continue
    count = int(values[0])
    ring = [(values[1 + 2 * i], values[2 + 2 * i]) for i in range(count)]
    point = Point(values[1 + 2 * count], values[2 + 2 * count])
    polygon = Polygon(ring)
    print(1 if polygon.contains(point) else 0, repr(polygon.exterior.distance(point)))
