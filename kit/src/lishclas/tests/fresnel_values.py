# Exact Fresnel reflectance of unpolarised light from air onto a medium of
# complex index n + ik, for the cases read one a line as "n k degrees";
# prints one reflectance a line.
import cmath
import math
import sys

for line in sys.stdin:
    n, k, degrees = (float(x) for x in line.split())
    m = complex(n, k)
    ci = math.cos(math.radians(degrees))
    si = math.sin(math.radians(degrees))
    ct = cmath.sqrt(1 - (si / m) ** 2)
    rs = (ci - m * ct) / (ci + m * ct)
    rp = (m * ci - ct) / (m * ci + ct)
    print("%.17g" % ((abs(rs) ** 2 + abs(rp) ** 2) / 2))
