# Reads one texture-space case a line and answers what the space writes,
# worked independently with numpy from the spaces' definitions:
#   line: space, its argument values (per space below), then
#         P(3) N(3) u v du dv dPdu(3) dPdv(3) s t ds dt
#   answer: s t ds dt dPds(3) dPdt(3)
# Lengths and components below 0.001 count as degenerate throughout.
import sys

import numpy as np

SMALL = 0.001


def unit(v):
    return v / np.linalg.norm(v)


def perpendicular(a):
    if abs(a[0]) >= SMALL or abs(a[1]) >= SMALL:
        return np.array([-a[1], a[0], 0.0])
    return np.array([-a[2], 0.0, a[0]])


def axis_direction(a):
    return np.array([0.0, 0.0, 1.0]) if np.linalg.norm(a) < SMALL else unit(a)


def plane(axis, negative, q, scale):
    r = 1.0 if scale == 0 else 1.0 / scale
    d = 1.0 if scale == 0 else scale
    x, y, z = q
    if axis == 'x':
        s, t = (-y if negative else y) * r, -z * r
        dps, dpt = [0, -1 if negative else 1, 0], [0, 0, -1]
    elif axis == 'y':
        s, t = (x if negative else -x) * r, -z * r
        dps, dpt = [1 if negative else -1, 0, 0], [0, 0, -1]
    else:
        s, t = x * r, (y if negative else -y) * r
        dps, dpt = [1, 0, 0], [0, 1 if negative else -1, 0]
    return s, t, d, d, np.array(dps, float), np.array(dpt, float)


def facing(n):
    x, y, z = np.abs(n)
    if x > y and x > z:
        return 'x', n[0] < 0
    if x <= y and y > z:
        return 'y', n[1] < 0
    return 'z', n[2] < 0


def around(c, at_one):
    if c >= 1:
        return at_one
    if c <= -1:
        return np.pi
    return float(np.arccos(c))


def spherical(args, P):
    lat, lon = args[0], args[1]
    centre, origin, axis = args[2:5], args[5:8], args[8:11]
    turn = 2 * np.pi * (1e-6 if lat < 1e-6 else lat)
    half = np.pi * (1e-6 if lon < 1e-6 else lon)
    a = axis_direction(axis)
    r = origin - centre
    if np.linalg.norm(r) < SMALL:
        r = perpendicular(a)
    r = unit(r)
    q = np.cross(a, r)
    if np.linalg.norm(q) < SMALL:
        q = perpendicular(a)
    q = unit(q)
    pole = unit(np.cross(r, q))
    d = P - centre
    h = d @ pole
    p = d - h * pole
    l = np.linalg.norm(p)
    m = SMALL if l < SMALL else l
    phi = around((p / m) @ r, 0.0)
    s = (phi if d @ q > 0 else 2 * np.pi - phi) / turn
    D = np.linalg.norm(d)
    theta = SMALL if D < SMALL else around(-h / D, SMALL)
    t = -theta / half
    if l >= SMALL:
        dps = unit(np.cross(pole, d))
        return s, t, l * turn, D * half, dps, unit(np.cross(dps, d))
    return s, t, 1.0, 1.0, q, pole


def cylindrical(args, P):
    around_scale, along = args[0], args[1]
    centre, axis, origin = args[2:5], args[5:8], args[8:11]
    turn = 2 * np.pi * (1e-6 if abs(around_scale) < 1e-6 else around_scale)
    along = 1.0 if along == 0 else along
    a = axis_direction(axis)
    foot = centre + ((origin - centre) @ a) * a
    r = origin - foot
    if np.linalg.norm(r) < SMALL:
        r = perpendicular(a)
    r = unit(r)
    q = unit(np.cross(a, r))
    d = P - foot
    h = d @ a
    p = d - h * a
    l = np.linalg.norm(p)
    m = SMALL if l < SMALL else l
    phi = around((p / m) @ r, SMALL)
    s = (phi if d @ q > 0 else 2 * np.pi - phi) / turn
    dps = unit(np.cross(a, p / m)) if l >= SMALL else q
    return s, -h / along, m * turn, along, dps, -a


def arbitrary(args, P):
    scale, aspect = args[0], args[1]
    origin, normal, up = args[2:5], args[5:8], args[8:11]
    if abs(aspect) < SMALL:
        aspect = 1.0
    if scale == 0:
        rs = rt = ls = lt = 1.0
    else:
        rs, rt, ls, lt = 1 / scale, 1 / (aspect * scale), scale, aspect * scale
    n = np.array([0.0, 0.0, 1.0]) if np.linalg.norm(normal) < SMALL else normal
    S = np.cross(up, n)
    if np.linalg.norm(S) < SMALL:
        S = perpendicular(n)
    S = unit(S)
    T = unit(np.cross(S, n))
    d = P - origin
    return (d @ S) * rs, (d @ T) * rt, ls, lt, S, T


def layout(args, st):
    # The coordinates go through the inverse of the placement: scale,
    # then rotate about +z, then offset.
    rotation, ss, ts, so, to = args
    a = np.radians(rotation)
    c, s = np.cos(a), np.sin(a)
    x, y = st[0] - so, st[1] - to
    x, y = c * x + s * y, -s * x + c * y
    return x / ss, y / ts


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    space = words[0].replace('_', ' ')
    v = np.array([float(w) for w in words[1:]])
    count = {'z plane': 1, 'y plane': 1, 'x plane': 1, 'auto axis': 1, 'uv': 2,
             'spherical': 11, 'cylindrical': 11, 'arbitrary plane': 11, 'layout': 5}[space]
    args, g = v[:count], v[count:]
    P, N = g[0:3], g[3:6]
    u, vv, du, dv = g[6:10]
    dPdu, dPdv = g[10:13], g[13:16]
    st = g[16:20]
    if space.endswith('plane') and space != 'arbitrary plane':
        out = plane(space[0], False, P, args[0])
    elif space == 'auto axis':
        axis, negative = facing(N)
        out = plane(axis, negative, P, args[0])
    elif space == 'uv':
        us, vs = args
        out = (u * (1 if us == 0 else 1 / us), (1 - vv) * (1 if vs == 0 else 1 / vs),
               (1 if us == 0 else us) * du, (1 if vs == 0 else vs) * dv, dPdu, -dPdv)
    elif space == 'spherical':
        out = spherical(args, P)
    elif space == 'cylindrical':
        out = cylindrical(args, P)
    elif space == 'arbitrary plane':
        out = arbitrary(args, P)
    else:
        s, t = layout(args, st)
        out = (s, t, st[2], st[3], np.zeros(3), np.zeros(3))
    s, t, ds, dt, dps, dpt = out
    values = [s, t, ds, dt] + list(dps) + list(dpt)
    print(' '.join(repr(float(x)) for x in values))
