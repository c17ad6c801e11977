# An independent trace of the glass sphere scene of PovRayTracedTest: a
# sphere of index 1.5 (centre (0, 1.1, 0), radius 1) over the checker floor
# at y = 0.1, seen by the test's camera at 200 x 150, under ambient light
# alone; the glass reflects and refracts by the exact Fresnel reflectance of
# unpolarised light, ten interactions deep at most. Two rules for a ray
# leaving the solid:
#   physical - its partial reflection back into the solid is traced too;
#   leaving  - only the refracted ray is traced (no mirror term), unless the
#              reflection is total.
# Prints, for each rule, "rule r g b": the mean colour over the sphere's
# pixels kept 2 pixels from its outline, each channel rounded to 8 bits
# first, as the test averages.
import math

CENTRE = (0.0, 1.1, 0.0)
RADIUS = 1.0
FLOOR = 0.1
HALF = 30.0
DEEPEST = 10
INDEX = 1.5
WIDTH, HEIGHT = 200, 150


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    return scale(a, 1 / math.sqrt(dot(a, a)))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def checker(p):
    k = math.floor(p[0] / 0.5) + math.floor(p[1] / 0.5) + math.floor(p[2] / 0.5)
    return (0.9, 0.9, 0.8) if k % 2 == 0 else (0.1, 0.3, 0.6)


# 1 the sphere, 2 the floor, 0 nothing; and the distance.
def nearest(o, d):
    t, what = 1e30, 0
    oc = sub(o, CENTRE)
    b = dot(oc, d)
    disc = b * b - (dot(oc, oc) - RADIUS * RADIUS)
    if disc >= 0:
        s = math.sqrt(disc)
        for candidate in (-b - s, -b + s):
            if 1e-7 < candidate < t:
                t, what = candidate, 1
                break
    if abs(d[1]) > 1e-12:
        s = (FLOOR - o[1]) / d[1]
        x, z = o[0] + s * d[0], o[2] + s * d[2]
        if 1e-7 < s < t and abs(x) <= HALF and abs(z) <= HALF:
            t, what = s, 2
    return what, t


# The reflectance and the transmitted angle's cosine from a side where the
# ratio of indices (far side over near side) is eta; (1, 0) when total.
def fresnel(cosine, eta):
    sine2 = (1 - cosine * cosine) / (eta * eta)
    if sine2 >= 1:
        return 1.0, 0.0
    ct = math.sqrt(1 - sine2)
    rs = (cosine - eta * ct) / (cosine + eta * ct)
    rp = (eta * cosine - ct) / (eta * cosine + ct)
    return 0.5 * (rs * rs + rp * rp), ct


def radiance(o, d, depth, rule):
    what, t = nearest(o, d)
    p = add(o, scale(d, t))
    if what == 2:
        return checker(p)
    if what != 1 or depth >= DEEPEST:
        return (0.0, 0.0, 0.0)
    n = scale(sub(p, CENTRE), 1 / RADIUS)
    inside = dot(n, d) > 0
    eta = 1 / INDEX if inside else INDEX
    if inside:
        n = scale(n, -1)
    cosine = -dot(n, d)
    kr, ct = fresnel(cosine, eta)
    out = (0.0, 0.0, 0.0)
    if rule == "physical" or not inside or kr >= 1:
        mirrored = unit(add(d, scale(n, 2 * cosine)))
        out = scale(radiance(p, mirrored, depth + 1, rule), kr)
    if kr < 1:
        refracted = unit(add(scale(d, 1 / eta), scale(n, cosine / eta - ct)))
        out = add(out, scale(radiance(p, refracted, depth + 1, rule), 1 - kr))
    return out


def main():
    location, look_at, up, angle = (0.0, 2.4, -4.5), (0.0, 0.9, 0.0), (0.0, 1.0, 0.0), 50
    f = unit(sub(look_at, location))
    width = 2 * math.tan(angle * math.pi / 360)
    right = scale(unit(cross(f, up)), width)
    upward = scale(cross(unit(cross(f, up)), f), width * HEIGHT / WIDTH)
    rays = {}
    for y in range(HEIGHT):
        for x in range(WIDTH):
            sx, sy = (x + 0.5) / WIDTH - 0.5, 0.5 - (y + 0.5) / HEIGHT
            d = unit(add(f, add(scale(right, sx), scale(upward, sy))))
            rays[(x, y)] = (nearest(location, d)[0], d)
    kept = [(x, y) for y in range(2, HEIGHT - 2) for x in range(2, WIDTH - 2)
            if all(rays[(x + dx, y + dy)][0] == 1 for dy in range(-2, 3) for dx in range(-2, 3))]
    for rule in ("physical", "leaving"):
        total = [0.0, 0.0, 0.0]
        for key in kept:
            c = radiance(location, rays[key][1], 0, rule)
            for i in range(3):
                total[i] += round(min(1.0, max(0.0, c[i])) * 255) / 255
        print(rule, " ".join("%.6f" % (v / len(kept)) for v in total))


main()
