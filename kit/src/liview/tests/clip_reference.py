"""Areas of triangles cut to a rectangle, by shapely: the outside check of
the view's polygon clipping. Reads the rectangle (left right top bottom)
on the first line and then one triangle a line (x0 y0 x1 y1 x2 y2); writes
one area a line."""
import sys

from shapely.geometry import Polygon, box


def main():
    with open(sys.argv[1]) as source:
        left, right, top, bottom = map(float, source.readline().split())
        rectangle = box(left, top, right, bottom)
        areas = []
        for line in source:
            v = list(map(float, line.split()))
            triangle = Polygon([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])])
            areas.append(triangle.intersection(rectangle).area)
    with open(sys.argv[2], 'w') as out:
        out.write('\n'.join(repr(a) for a in areas) + '\n')


main()
