"""Outside reference for the line renderers' tests, in numpy.

Input on stdin. The first line is the mode.

P: projection. Then "W H", the 16 numbers of the world-to-screen matrix
(row vectors, translation in the last row) and the world points; prints
the pixel position "x y" of each point.

H: hidden lines. Then "W H", the matrix, a line "T n" and n triangles (nine
numbers each, world), a line "E m" and m edges (six numbers each, world),
a line "L k" and k of the renderer's lines (x, y in pixels and screen z at
each end: six numbers each),
and a line with the folder for the images. Every edge is sampled at
quarter-pixel steps on the screen; a sample is visible when no triangle
nearer the eye by 1e-9 covers it (barycentric test with 1e-9 slack: a
side the surface goes on across covers, a side of its outline does not;
depth in screen z, which is linear across a triangle on the screen), and
only samples inside the image count. Prints, per
edge, its visible length in pixels as numpy finds it and as the
renderer's lines on that edge add up, and how often the visibility of its
samples changes along it; then "AE differing union", the
pixels ImageMagick's compare -metric AE counts between the two drawings
rasterised at 1 px and dilated by 1 px, and the union of their pixels.
With "hidden" after the folder, the hidden samples are the reference.
With "mesa=FILE" after it, FILE holds OpenGL's drawing of the same scene
(RGBA bytes as glReadPixels gives them); it is dilated likewise and
compared with the renderer's: "MESA differing union". With "other=FILE"
after it, FILE holds another drawing's lines (x0 y0 x1 y1 in pixels, one a
line), rasterised and dilated alike and compared with the renderer's:
"OTHER differing union".

M: merged visible lines. Then "W H", the matrix, "T n" with the
triangles and "E m" with the edges as for H (nothing after). Each edge's
visible stretches inside the image are found as for H, their ends then
placed exactly by halving the step between the last sample one way and
the first the other way; the stretches longer than a thousandth of a pixel, in pixels, are united with
shapely (unary_union) and joined where exactly two meet (linemerge).
Prints "N count length ends" (ends: how many lines the stretches make
joined only at their ends, repeats left out) and then each merged line's
points, "x y ...".
"""
import subprocess
import sys

import numpy as np


def project(m, points):
    h = np.hstack([points, np.ones((len(points), 1))]) @ m
    return h[:, :3] / h[:, 3:4]


def covering(st):
    """The screen triangles that can hide, with the slack of each side."""
    a, b, c = st[:, 0], st[:, 1], st[:, 2]
    det = (b[:, 1] - c[:, 1]) * (a[:, 0] - c[:, 0]) + (c[:, 0] - b[:, 0]) * (a[:, 1] - c[:, 1])
    return a, b, c, det


def merged(m, width, height, scale, tris, edges):
    from shapely.geometry import LineString
    from shapely.ops import linemerge, unary_union

    st = project(m, tris.reshape(-1, 3)).reshape(-1, 3, 3) * scale
    a, b, c, det = covering(st)
    good = np.abs(det) > 1e-12
    # The sides a surface goes on across cover what lies on them, as for H.
    sides = {}
    for t in np.nonzero(good)[0]:
        for k in range(3):
            i, j = (k + 1) % 3, (k + 2) % 3
            if tuple(tris[t, j]) < tuple(tris[t, i]):
                i, j = j, i
            sp, sq, r = st[t, i], st[t, j], st[t, k]
            turn = (sq[0] - sp[0]) * (r[1] - sp[1]) - (sq[1] - sp[1]) * (r[0] - sp[0])
            sides.setdefault((tuple(tris[t, i]), tuple(tris[t, j])), []).append((t, k, turn))
    through = np.zeros((len(tris), 3), dtype=bool)
    for shared in sides.values():
        for t, k, turn in shared:
            through[t, k] = any(turn * other < 0 for u, _, other in shared if u != t)
    slack = np.where(through, -1e-9, 1e-9)[good]
    a, b, c, det = a[good], b[good], c[good], det[good]

    def shown(s):
        dx, dy = s[None, :, 0] - c[:, None, 0], s[None, :, 1] - c[:, None, 1]
        l1 = ((b[:, None, 1] - c[:, None, 1]) * dx + (c[:, None, 0] - b[:, None, 0]) * dy) / det[:, None]
        l2 = ((c[:, None, 1] - a[:, None, 1]) * dx + (a[:, None, 0] - c[:, None, 0]) * dy) / det[:, None]
        l3 = 1 - l1 - l2
        inside = (l1 > slack[:, None, 0]) & (l2 > slack[:, None, 1]) & (l3 > slack[:, None, 2])
        z = l1 * a[:, None, 2] + l2 * b[:, None, 2] + l3 * c[:, None, 2]
        vis = ~(inside & (z < s[None, :, 2] - 1e-9)).any(axis=0)
        return vis & (s[:, 0] >= 0) & (s[:, 0] <= width) & (s[:, 1] >= 0) & (s[:, 1] <= height)

    pieces = []
    for e in project(m, edges.reshape(-1, 3)).reshape(-1, 2, 3) * scale:
        p0, p1 = e[0], e[1]
        at = lambda t: p0[None, :] * (1 - t[:, None]) + p1[None, :] * t[:, None]
        count = max(int(np.ceil(float(np.hypot(*(p1[:2] - p0[:2]))) * 4)), 1)
        t = np.concatenate([[0.0], (np.arange(count) + 0.5) / count, [1.0]])
        keep = shown(at(t))

        def boundary(lo, hi):
            # keep(lo) differs from keep(hi): halve until they meet.
            want = shown(at(np.array([lo])))[0]
            for _ in range(60):
                mid = (lo + hi) / 2
                if shown(at(np.array([mid])))[0] == want:
                    lo = mid
                else:
                    hi = mid
            return lo if want else hi

        stretches, start = [], (0.0 if keep[0] else None)
        for i in range(1, len(t)):
            if keep[i] != keep[i - 1]:
                cut = boundary(t[i - 1], t[i])
                if keep[i]:
                    start = cut
                else:
                    stretches.append((start, cut))
                    start = None
        if start is not None:
            stretches.append((start, 1.0))
        for u, v in stretches:
            q = at(np.array([u, v]))[:, :2]
            # A stretch of a thousandth of a pixel is a point where an edge
            # touches the outline of what hides it (the renderer leaves out
            # segments that short).
            if np.hypot(*(q[1] - q[0])) > 1e-3:
                pieces.append(LineString(q))
    joined = linemerge(unary_union(pieces))
    lines = list(joined.geoms) if hasattr(joined, "geoms") else [joined]
    # Joined at their ends only: the union also cuts a line where another
    # ends on it (an edge going behind a face), which the pieces alone,
    # repeats left out, are not.
    unique = {}
    for q in pieces:
        a, b = (tuple(np.round(c, 6)) for c in q.coords)
        unique.setdefault(tuple(sorted((a, b))), q)
    from shapely.geometry import MultiLineString
    ends = linemerge(MultiLineString(list(unique.values())))
    at_ends = len(ends.geoms) if hasattr(ends, "geoms") else 1
    print("N %d %.17g %d" % (len(lines), sum(g.length for g in lines), at_ends))
    for g in lines:
        print(" ".join("%.17g %.17g" % (x, y) for x, y in g.coords))


def main():
    data = sys.stdin.read().split("\n")
    mode = data[0].strip()
    width, height = (int(v) for v in data[1].split())
    m = np.array([float(v) for v in data[2].split()]).reshape(4, 4)
    scale = np.array([width, height, 1.0])
    if mode == "P":
        points = np.array([float(v) for v in data[3].split()]).reshape(-1, 3)
        for p in project(m, points) * scale:
            print("%.17g %.17g" % (p[0], p[1]))
        return
    row = 3
    n = int(data[row].split()[1])
    tris = np.array([float(v) for v in " ".join(data[row + 1:row + 1 + n]).split()]).reshape(-1, 3, 3)
    row += 1 + n
    k = int(data[row].split()[1])
    edges = np.array([float(v) for v in " ".join(data[row + 1:row + 1 + k]).split()]).reshape(-1, 2, 3)
    row += 1 + k
    if mode == "M":
        merged(m, width, height, scale, tris, edges)
        return
    q = int(data[row].split()[1])
    mine = np.array([float(v) for v in " ".join(data[row + 1:row + 1 + q]).split()]).reshape(-1, 6)
    row += 1 + q
    words = data[row].split()
    folder = words[0]
    hidden = "hidden" in words[1:]
    mesa = [w[5:] for w in words[1:] if w.startswith("mesa=")]
    other = [w[6:] for w in words[1:] if w.startswith("other=")]

    st = project(m, tris.reshape(-1, 3)).reshape(-1, 3, 3) * scale
    a, b, c = st[:, 0], st[:, 1], st[:, 2]
    det = (b[:, 1] - c[:, 1]) * (a[:, 0] - c[:, 0]) + (c[:, 0] - b[:, 0]) * (a[:, 1] - c[:, 1])
    good = np.abs(det) > 1e-12
    # A side covers what lies on it when the surface goes on across it: a
    # second triangle shares it and lies on its other side on the screen (a
    # face's diagonal, a ring of faces seen along its length). A side of
    # the surface's outline (a border, a fold, a face seen edge-on beside
    # it) does not, so an edge seen exactly along the outline of what is in
    # front is not hidden by it.
    sides = {}
    for t in np.nonzero(good)[0]:
        for k in range(3):
            i, j = (k + 1) % 3, (k + 2) % 3
            if tuple(tris[t, j]) < tuple(tris[t, i]):
                i, j = j, i
            sp, sq, r = st[t, i], st[t, j], st[t, k]
            turn = (sq[0] - sp[0]) * (r[1] - sp[1]) - (sq[1] - sp[1]) * (r[0] - sp[0])
            key = (tuple(tris[t, i]), tuple(tris[t, j]))
            sides.setdefault(key, []).append((t, k, turn))
    through = np.zeros((len(tris), 3), dtype=bool)
    for shared in sides.values():
        for t, k, turn in shared:
            through[t, k] = any(turn * other < 0 for u, _, other in shared if u != t)
    slack = np.where(through, -1e-9, 1e-9)
    a, b, c, det, slack = a[good], b[good], c[good], det[good], slack[good]
    lo = np.minimum(np.minimum(a, b), c)
    hi = np.maximum(np.maximum(a, b), c)

    ref = np.zeros((height, width), dtype=np.uint8)
    ours = np.zeros((height, width), dtype=np.uint8)

    # A line rasterised 1 px wide as OpenGL does it: one pixel for each
    # pixel centre along its longer axis that it passes, the one it crosses
    # that column or row in. Scenes put lines on whole pixel positions (a
    # cube's edge down the middle of the image), where rounding would split
    # one line between two columns: a nudge far below a pixel sends them
    # all to the lower pixel, as OpenGL sends a line between two centres.
    def raster(img, p, q):
        d = q - p
        major = 0 if abs(d[0]) >= abs(d[1]) else 1
        if d[major] == 0:
            return
        lo, hi = min(p[major], q[major]), max(p[major], q[major])
        centres = np.arange(np.ceil(lo - 0.5), np.ceil(hi - 0.5)) + 0.5
        if len(centres) == 0:
            return
        minor = p[1 - major] + (centres - p[major]) * d[1 - major] / d[major]
        a = np.floor(centres).astype(int)
        b = np.floor(minor - 1e-6).astype(int)
        xi, yi = (a, b) if major == 0 else (b, a)
        ok = (xi >= 0) & (xi < width) & (yi >= 0) & (yi < height)
        img[yi[ok], xi[ok]] = 1

    se = project(m, edges.reshape(-1, 3)).reshape(-1, 2, 3) * scale
    lengths_ref, changes = [], []
    for e in se:
        p0, p1 = e[0], e[1]
        length = float(np.hypot(*(p1[:2] - p0[:2])))
        count = max(int(np.ceil(length * 4)), 1)
        t = (np.arange(count) + 0.5) / count
        s = p0[None, :] * (1 - t[:, None]) + p1[None, :] * t[:, None]
        vis = np.ones(count, dtype=bool)
        near = (lo[:, 0] <= s[:, 0].max()) & (hi[:, 0] >= s[:, 0].min()) & \
               (lo[:, 1] <= s[:, 1].max()) & (hi[:, 1] >= s[:, 1].min())
        # Every sample against every triangle whose box reaches the edge's.
        i = np.nonzero(near)[0][:, None]
        dx, dy = s[None, :, 0] - c[i, 0], s[None, :, 1] - c[i, 1]
        l1 = ((b[i, 1] - c[i, 1]) * dx + (c[i, 0] - b[i, 0]) * dy) / det[i]
        l2 = ((c[i, 1] - a[i, 1]) * dx + (a[i, 0] - c[i, 0]) * dy) / det[i]
        l3 = 1 - l1 - l2
        inside = (l1 > slack[i, 0]) & (l2 > slack[i, 1]) & (l3 > slack[i, 2])
        z = l1 * a[i, 2] + l2 * b[i, 2] + l3 * c[i, 2]
        vis &= ~(inside & (z < s[None, :, 2] - 1e-9)).any(axis=0)
        keep = ~vis if hidden else vis
        # Only what falls inside the image is drawn.
        keep &= (s[:, 0] >= 0) & (s[:, 0] <= width) & (s[:, 1] >= 0) & (s[:, 1] <= height)
        lengths_ref.append(length * keep.sum() / count)
        changes.append(int(np.count_nonzero(keep[1:] != keep[:-1])))
        # Each run of kept samples drawn as the stretch of edge it stands for.
        edges_of_run = np.diff(np.concatenate([[0], keep.astype(np.int8), [0]]))
        for first, last in zip(np.nonzero(edges_of_run == 1)[0], np.nonzero(edges_of_run == -1)[0]):
            raster(ref, p0[:2] + (p1[:2] - p0[:2]) * first / count, p0[:2] + (p1[:2] - p0[:2]) * last / count)

    lengths_ours = np.zeros(len(se))
    e0 = se[:, 0, :2]
    d0 = se[:, 1, :2] - e0
    dl = np.hypot(d0[:, 0], d0[:, 1])
    usable = dl > 0
    covered = [[] for _ in range(len(se))]
    for x0, y0, z0, x1, y1, z1 in mine:
        seg = np.array([x1 - x0, y1 - y0])
        length = float(np.hypot(*seg))
        count = max(int(np.ceil(length * 4)), 1)
        t = (np.arange(count) + 0.5) / count
        raster(ours, np.array([x0, y0]), np.array([x1, y1]))
        # The edge the line lies on: the nearest one it runs along.
        mid = np.array([(x0 + x1) / 2, (y0 + y1) / 2])
        with np.errstate(divide="ignore", invalid="ignore"):
            u = ((mid - e0) * d0).sum(axis=1) / dl / dl
            dist = np.abs(d0[:, 0] * (mid[1] - e0[:, 1]) - d0[:, 1] * (mid[0] - e0[:, 0])) / dl
            along = np.abs(d0 @ seg) >= 0.999 * length * dl
        # Edges one behind another on the screen (a ring seen edge-on) are
        # told apart by depth.
        with np.errstate(invalid="ignore"):
            depth = np.abs(se[:, 0, 2] + u * (se[:, 1, 2] - se[:, 0, 2]) - (z0 + z1) / 2)
        ok = usable & (u > -1e-6) & (u < 1 + 1e-6) & (dist < 1e-3) & along & (depth < 1e-6)
        # Coincident edges (a box whose faces keep their own corners) each
        # take the line; what a line covers of an edge counts once.
        for j in np.nonzero(ok)[0]:
            ua = np.dot(np.array([x0, y0]) - e0[j], d0[j]) / dl[j] / dl[j]
            ub = np.dot(np.array([x1, y1]) - e0[j], d0[j]) / dl[j] / dl[j]
            covered[j].append((min(ua, ub), max(ua, ub)))
    for j, spans in enumerate(covered):
        total, reach = 0.0, -np.inf
        for a, b in sorted(spans):
            a = max(a, reach)
            if b > a:
                total += b - a
                reach = b
        lengths_ours[j] = total * dl[j]

    def dilate(img):
        out = img.copy()
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                out[max(dy, 0):height + min(dy, 0), max(dx, 0):width + min(dx, 0)] |= \
                    img[max(-dy, 0):height + min(-dy, 0), max(-dx, 0):width + min(-dx, 0)]
        return out

    ref, ours = dilate(ref), dilate(ours)
    for name, img in (("ref", ref), ("ours", ours)):
        with open("%s/%s.pgm" % (folder, name), "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            f.write((img * 255).astype(np.uint8).tobytes())
    def compare(name):
        run = subprocess.run(["compare", "-metric", "AE", "%s/%s.pgm" % (folder, name), "%s/ours.pgm" % folder,
                              "%s/diff.pgm" % folder], capture_output=True, text=True)
        return int(float(run.stderr.split()[0])) if run.stderr.split() else -1

    differing = compare("ref")
    for r, o, n in zip(lengths_ref, lengths_ours, changes):
        print("%.9g %.9g %d" % (r, o, n))
    print("AE %d %d" % (differing, int((ref | ours).sum())))
    if mesa:
        # OpenGL's pixels, rows bottom-up, any lit pixel a line's.
        with open(mesa[0], "rb") as f:
            gl = np.frombuffer(f.read(), dtype=np.uint8).reshape(height, width, 4)
        drawn = dilate((gl[::-1, :, :3].max(axis=2) > 0).astype(np.uint8))
        with open("%s/mesa.pgm" % folder, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            f.write((drawn * 255).astype(np.uint8).tobytes())
        print("MESA %d %d" % (compare("mesa"), int((drawn | ours).sum())))
    if other:
        theirs = np.zeros((height, width), dtype=np.uint8)
        with open(other[0]) as f:
            for row in f:
                v = [float(x) for x in row.split()]
                if len(v) == 4:
                    raster(theirs, np.array(v[:2]), np.array(v[2:]))
        theirs = dilate(theirs)
        with open("%s/other.pgm" % folder, "wb") as f:
            f.write(b"P5 %d %d 255\n" % (width, height))
            f.write((theirs * 255).astype(np.uint8).tobytes())
        print("OTHER %d %d" % (compare("other"), int((theirs | ours).sum())))


main()
