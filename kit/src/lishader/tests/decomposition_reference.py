# Reads one footprint a line and answers the boxes that cover it, worked
# independently from the rules of the box decomposition:
#   ax at bx bt s t mode threshold clamp count sharpness minHalfS minHalfT
# (axis A and axis B are the half-axes in s-t, (s, t) the centre, mode 1
# rectangles and anything else squares, clamp 0 or 1, count the most boxes
# allowed, sharpness 1 meaning none). Prints the number of boxes and then
# s minimum, s maximum, t minimum, t maximum of each, in order.
import math
import sys

MOST_CLAMPED = 0.4999
LEAST_SLOPE = 1e-6


def finish(h, sharp, clamp, least):
    if sharp != 1.0:
        h *= sharp
    if clamp:
        if h < least:
            h = least
        elif h > MOST_CLAMPED:
            h = MOST_CLAMPED
    return h


def geometry(A, B):
    e1 = (-(A[0] + B[0]), -(A[1] + B[1]))
    e2 = (B[0] - A[0], B[1] - A[1])
    area = abs(e2[1] * e1[0] - e2[0] * e1[1])
    if e2[0] ** 2 + e2[1] ** 2 > e1[0] ** 2 + e1[1] ** 2:
        L, S = list(e2), list(e1)
    else:
        L, S = list(e1), list(e2)
    major = 0 if abs(L[0]) > abs(L[1]) else 1
    minor = 1 - major
    r = L[minor] / L[major] if L[major] != 0 else 0.0
    if L[major] < 0:
        L = [-L[0], -L[1]]
    length = abs(L[major]) + abs(S[major])
    return area, L, S, major, minor, r, abs(r), length


def div(x, y):
    # IEEE division, as the kit's arithmetic does it.
    if y != 0:
        return x / y
    if x == 0 or math.isnan(x):
        return math.nan
    return math.copysign(math.inf, x) * math.copysign(1.0, y)


def count_of(q, allowed):
    if math.isnan(q):
        return 1
    n = math.floor(q + 0.9) if math.isfinite(q) else allowed
    return max(1, min(allowed, n))


def row(centre, L, major, n, span, hs, ht):
    k = span / abs(L[major])
    lp = (L[0] * k, L[1] * k)
    out = []
    for i in range(n):
        w = i / (n - 1) - 0.5
        cs, ct = centre[0] + w * lp[0], centre[1] + w * lp[1]
        out.append((cs - hs, cs + hs, ct - ht, ct + ht))
    return out


def rectangles(A, B, centre, a, b, allowed, sharp, clamp, mins):
    area, L, S, major, minor, r, slope, length = geometry(A, B)
    if b >= 0.5:
        es = max(abs(A[0]), abs(B[0]))
        et = max(abs(A[1]), abs(B[1]))
        if 4 * es * et < (a + 1) * area:
            hs, ht = finish(es, sharp, clamp, mins[0]), finish(et, sharp, clamp, mins[1])
            return [(centre[0] - hs, centre[0] + hs, centre[1] - ht, centre[1] + ht)]
    width = abs(S[minor] - r * S[major])
    if slope >= LEAST_SLOPE:
        n = count_of(div(length, min(length, a * width / slope)), allowed)
        step = length / n
    else:
        n, step = 1, length
    across = width + b * slope * step
    if sharp != 1.0:
        across *= sharp
        step *= sharp
    along = finish(step / 2, 1.0, clamp, mins[major])
    side = finish(across / 2, 1.0, clamp, mins[minor])
    hs, ht = (along, side) if major == 0 else (side, along)
    if n > 1 and abs(L[major]) >= step:
        return row(centre, L, major, n, length - step, hs, ht)
    return [(centre[0] - hs, centre[0] + hs, centre[1] - ht, centre[1] + ht)]


def squares(A, B, centre, a, b, allowed, sharp):
    area, L, S, major, minor, r, slope, length = geometry(A, B)
    if b >= 0.5:
        m = max(abs(A[0]), abs(A[1]), abs(B[0]), abs(B[1]))
        if (a + 1) * area > 4 * m * m:
            h = m * sharp if sharp != 1.0 else m
            return [(centre[0] - h, centre[0] + h, centre[1] - h, centre[1] + h)]
    norm = math.hypot(L[0], L[1])
    width = area / norm if norm > 0 else 0.0
    if slope >= LEAST_SLOPE:
        U = a * width / slope
        R = width + b * slope * U
        side = min(U, length, R)
    else:
        R = side = width
    n = count_of(div(length, side), allowed)
    if sharp != 1.0:
        R *= sharp
    h = R / 2
    if n > 1 and R <= abs(L[major]):
        return row(centre, L, major, n, length - R, h, h)
    return [(centre[0] - h, centre[0] + h, centre[1] - h, centre[1] + h)]


for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    A = (float(w[0]), float(w[1]))
    B = (float(w[2]), float(w[3]))
    centre = (float(w[4]), float(w[5]))
    mode, a, clamp, allowed = int(w[6]), float(w[7]), int(w[8]), int(w[9])
    sharp, mins = float(w[10]), (float(w[11]), float(w[12]))
    allowed = max(1, allowed)
    if allowed == 1:
        hs = finish(max(abs(A[0]), abs(B[0])), sharp, clamp, mins[0])
        ht = finish(max(abs(A[1]), abs(B[1])), sharp, clamp, mins[1])
        boxes = [(centre[0] - hs, centre[0] + hs, centre[1] - ht, centre[1] + ht)]
    elif mode == 1:
        boxes = rectangles(A, B, centre, a, 0.5, allowed, sharp, clamp, mins)
    else:
        boxes = squares(A, B, centre, a, 0.2, allowed, sharp)
    print(len(boxes), " ".join("%.17g" % v for box in boxes for v in box))
