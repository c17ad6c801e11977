# Texture sampling worked independently with numpy. Reads one request a
# line and answers each with one line of reals:
#   texture W H CH b|f texels...  the texture the next requests read (row 0
#                                 first, channels interleaved); no answer
#   bordered E CH b|f texels...   a square texture of edge E whose coarser
#                                 levels each take the mean of the 2 x 2
#                                 blocks of the next finer (a last odd row
#                                 and column dropped); no answer
#   nearest s t                   the wrapped nearest texel, 3 values
#   mipfoot d bias s t            the pyramid filtered for footprint d:
#                                 the 1 x 1 level up to d = 1, else the
#                                 trilinear lookup at log2(d) + bias
#   mipctx bias k boxes...        the pyramid context filter over k boxes
#                                 (s0 s1 t0 t1 each)
#   box double|fixed n s0 s1 t0 t1  the rectangle integrated through the
#                                 area table (split at 1): 3 sums, area
#   integral s0 s1 t0 t1          the texels' true integral over the
#                                 wrapped rectangle: 3 sums, area
#   footprint M(16) P(3) Us(3) Ut(3) a b size width height
#                                 the screen footprint along s and t of the
#                                 point P with unit derivatives Us, Ut under
#                                 the row-major projection M; needs no
#                                 texture
# Values are scaled to 0..1 for byte textures; sums are not.
import math
import sys

import numpy as np

EPS = 1e-6


def wrap(v):
    if not math.isfinite(v):
        return 0.0
    v = math.fmod(v, 1.0)
    if v < 0:
        v += 1
    if abs(v - 1) < (abs(v) + 2) * EPS or v >= 1:
        v = 0.0
    return v


def pairs(source, dest):
    index = np.arange(dest)
    if source == 1:
        return np.zeros(dest, dtype=int), np.zeros(dest, dtype=int)
    if source % 2 == 0:
        first = 2 * index
    else:
        first = np.where(index <= dest // 2 - 1, 2 * index, 2 * index - 1)
    return first, first + 1


def halve(level, is_float):
    h, w = level.shape[:2]
    dh, dw = (h + 1) // 2, (w + 1) // 2
    r0, r1 = pairs(h, dh)
    c0, c1 = pairs(w, dw)
    if is_float:
        total = (level[r0][:, c0].astype(np.float64) + level[r0][:, c1] + level[r1][:, c0] + level[r1][:, c1])
        return (total * 0.25).astype(np.float32)
    total = (level[r0][:, c0].astype(np.uint32) + level[r0][:, c1] + level[r1][:, c0] + level[r1][:, c1])
    return (total >> 2).astype(np.uint8)


def halve_blocks(level, is_float):
    e = level.shape[0] // 2
    a, b = level[0:2 * e:2, 0:2 * e:2], level[0:2 * e:2, 1:2 * e:2]
    c, d = level[1:2 * e:2, 0:2 * e:2], level[1:2 * e:2, 1:2 * e:2]
    if is_float:
        return ((a.astype(np.float64) + b + c + d) * 0.25).astype(np.float32)
    return ((a.astype(np.uint32) + b + c + d) >> 2).astype(np.uint8)


class Texture:
    def __init__(self, w, h, ch, is_float, values, bordered=False):
        self.w, self.h, self.ch, self.is_float = w, h, ch, is_float
        dtype = np.float32 if is_float else np.uint8
        self.texels = np.array([float(v) for v in values], dtype=np.float64).astype(dtype).reshape(h, w, ch)
        self.scale = 1.0 if is_float else 1.0 / 255
        # Levels coarsest first, the source last.
        levels = [self.texels]
        while levels[-1].shape[0] > 1 or levels[-1].shape[1] > 1:
            levels.append(halve_blocks(levels[-1], is_float) if bordered else halve(levels[-1], is_float))
        self.levels = levels[::-1]
        self.table = np.zeros((h + 1, w + 1, ch), dtype=np.float64)
        self.table[1:, 1:] = np.cumsum(np.cumsum(self.texels.astype(np.float64), axis=0), axis=1)

    def channels(self, texel):
        return [float(texel[0 if self.ch == 1 else k]) for k in range(3)]

    def nearest(self, s, t):
        s, t = wrap(s), wrap(t)
        x, y = int(s * self.w), int(t * self.h)
        x = 0 if x >= self.w else x
        y = 0 if y >= self.h else y
        return [v * self.scale for v in self.channels(self.texels[y, x])]

    def bilinear(self, level, s, t):
        s, t = wrap(s), wrap(t)
        h, w = level.shape[:2]
        fx, fy = s * w, t * h
        x0, y0 = int(fx), int(fy)
        x0 = 0 if x0 >= w else x0
        y0 = 0 if y0 >= h else y0
        x1, y1 = (x0 + 1) % w, (y0 + 1) % h
        a, b = fx - x0, fy - y0
        out = []
        for k in range(3):
            c = 0 if self.ch == 1 else k
            L = level[:, :, c].astype(np.float64)
            out.append(((1 - a) * L[y0, x0] + a * L[y0, x1]) * (1 - b) + b * ((1 - a) * L[y1, x0] + a * L[y1, x1]))
        return out

    def trilinear(self, lam, s, t):
        lam = max(lam, 0.0)
        count = len(self.levels) - 1
        i = math.floor(lam)
        if i >= count:
            return [v * self.scale for v in self.bilinear(self.levels[-1], s, t)]
        f = lam - i
        a, b = self.bilinear(self.levels[i], s, t), self.bilinear(self.levels[i + 1], s, t)
        return [(x + (y - x) * f) * self.scale for x, y in zip(a, b)]

    def mipfoot(self, d, bias, s, t):
        if d <= 1:
            return [v * self.scale for v in self.channels(self.levels[0][0, 0])]
        return self.trilinear(math.log2(d) + bias, wrap(s), wrap(t))

    def mipctx(self, bias, boxes):
        w = boxes[0][1] - boxes[0][0]
        if w >= 1:
            return [v * self.scale for v in self.channels(self.levels[0][0, 0])]
        w = max(w, 1e-5)
        lam = -math.log2(w) + bias
        samples = [self.trilinear(lam, (b[0] + b[1]) / 2, (b[2] + b[3]) / 2) for b in boxes]
        k = len(boxes)
        if k == 1:
            return samples[0]
        weights = [k / 4 + min(j, k - 1 - j) for j in range(k)]
        return [sum(wt * smp[c] for wt, smp in zip(weights, samples)) / sum(weights) for c in range(3)]

    def entry(self, r, c, k):
        return self.table[r, c, 0 if self.ch == 1 else k]

    def box_double(self, s0, s1, t0, t1, n):
        W, H = self.w, self.h
        x0, x1, y0, y1 = s0 * W, s1 * W, t0 * H, t1 * H
        c0, c1 = int(x0), min(int(x1) + 1, W)
        r0, r1 = int(y0), min(int(y1) + 1, H)
        if c1 - c0 <= n and r1 - r0 <= n:
            def B(x, y, k):
                cx, cy = min(int(x), W), min(int(y), H)
                nx, ny = min(cx + 1, W), min(cy + 1, H)
                wx, wy = x - cx, y - cy
                top = (1 - wx) * self.entry(cy, cx, k) + wx * self.entry(cy, nx, k)
                bottom = (1 - wx) * self.entry(ny, cx, k) + wx * self.entry(ny, nx, k)
                return (1 - wy) * top + wy * bottom
            sums = [B(x1, y1, k) - B(x0, y1, k) - B(x1, y0, k) + B(x0, y0, k) for k in range(3)]
            return sums, (x1 - x0) * (y1 - y0)
        sums = []
        for k in range(3):
            v = self.entry(r1, c1, k) - self.entry(r1, c0, k) - self.entry(r0, c1, k) + self.entry(r0, c0, k)
            sums.append(max(v, 0.0) if self.is_float else v)
        return sums, float((r1 - r0) * (c1 - c0))

    @staticmethod
    def span(lo, hi, size, n):
        X0, X1 = int(8 * lo * size), int(8 * hi * size)
        if X1 - X0 > 7 * n:
            c0, c1 = X0 // 8, min(X1 // 8 + 1, size)
            return [[(c0, 8)], [(c1, 8)]], (c1 - c0) * 8
        corners = []
        for X in (X0, X1):
            c = min(X // 8, size)
            f = 0 if c == size else X % 8
            corners.append([(c, 8 - f), (min(c + 1, size), f)])
        return corners, X1 - X0

    def box_fixed(self, s0, s1, t0, t1, n):
        xs, xspan = self.span(s0, s1, self.w, n)
        ys, yspan = self.span(t0, t1, self.h, n)
        sums = []
        for k in range(3):
            total = 0
            for ey in range(2):
                for ex in range(2):
                    sign = 1 if ex == ey else -1
                    for ry, wy in ys[ey]:
                        for cx, wx in xs[ex]:
                            total += sign * wx * wy * int(self.entry(ry, cx, k))
            sums.append(float(total))
        return sums, float(xspan * yspan)

    @staticmethod
    def parts(s0, s1, t0, t1):
        fs, ft = math.floor(s0), math.floor(t0)
        s0, s1, t0, t1 = s0 - fs, s1 - fs, t0 - ft, t1 - ft
        sp = [(s0, min(s1, 1.0))] + ([(0.0, min(s1 - 1, 1.0))] if s1 > 1 else [])
        tp = [(t0, min(t1, 1.0))] + ([(0.0, min(t1 - 1, 1.0))] if t1 > 1 else [])
        return [(a, b, c, d) for (c, d) in tp for (a, b) in sp]

    def box(self, form, n, s0, s1, t0, t1):
        sums, area = [0.0, 0.0, 0.0], 0.0
        for a, b, c, d in self.parts(s0, s1, t0, t1):
            a, b, c, d = max(a, 0.0), min(b, 1.0), max(c, 0.0), min(d, 1.0)
            if a > b or c > d:
                continue
            got, got_area = (self.box_double if form == "double" else self.box_fixed)(a, b, c, d, n)
            sums = [x + y for x, y in zip(sums, got)]
            area += got_area
        return sums + [area]

    def integral(self, s0, s1, t0, t1):
        sums, area = np.zeros(3), 0.0
        for a, b, c, d in self.parts(s0, s1, t0, t1):
            a, b, c, d = max(a, 0.0), min(b, 1.0), max(c, 0.0), min(d, 1.0)
            if a > b or c > d:
                continue
            x0, x1, y0, y1 = a * self.w, b * self.w, c * self.h, d * self.h
            cols = np.arange(self.w)
            rows = np.arange(self.h)
            wx = np.clip(np.minimum(x1, cols + 1) - np.maximum(x0, cols), 0, None)
            wy = np.clip(np.minimum(y1, rows + 1) - np.maximum(y0, rows), 0, None)
            weights = np.outer(wy, wx)
            for k in range(3):
                sums[k] += float(np.sum(weights * self.texels[:, :, 0 if self.ch == 1 else k]))
            area += (x1 - x0) * (y1 - y0)
        return list(sums) + [area]


def footprint(reals):
    M = np.array(reals[0:16]).reshape(4, 4)
    P, us, ut = np.array(reals[16:19]), np.array(reals[19:22]), np.array(reals[22:25])
    a, b, size, width, height = reals[25:30]

    def project(x):
        return M @ np.append(x, 1.0)

    p = project(P)
    ps = project(P + (a / size) * us)
    if ps[3] == 0:
        return [1.0, 1.0]
    vs = np.array([(ps[0] / ps[3] - p[0] / p[3]) * width * size, (ps[1] / ps[3] - p[1] / p[3]) * height * size])
    pt = project(P + (b / size) * ut)
    if pt[3] == 0:
        return [1.0, 1.0]
    vt = np.array([(pt[0] / pt[3] - p[0] / p[3]) * width * size, (pt[1] / pt[3] - p[1] / p[3]) * height * size])
    area = abs(np.cross(vs, vt))
    ls, lt = np.linalg.norm(vs), np.linalg.norm(vt)
    if not (ls > 1e-20 and lt > 1e-20):
        return [1.0, 1.0]
    return [min(ls, area / lt), min(lt, area / ls)]


texture = None
for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    kind, args = f[0], f[1:]
    if kind == "texture":
        texture = Texture(int(args[0]), int(args[1]), int(args[2]), args[3] == "f", args[4:])
        continue
    if kind == "bordered":
        texture = Texture(int(args[0]), int(args[0]), int(args[1]), args[2] == "f", args[3:], bordered=True)
        continue
    if kind == "footprint":
        print(" ".join(repr(float(v)) for v in footprint([float(a) for a in args])))
        continue
    if kind == "nearest":
        out = texture.nearest(float(args[0]), float(args[1]))
    elif kind == "mipfoot":
        out = texture.mipfoot(*[float(a) for a in args])
    elif kind == "mipctx":
        bias, k = float(args[0]), int(args[1])
        reals = [float(a) for a in args[2:]]
        out = texture.mipctx(bias, [reals[4 * j:4 * j + 4] for j in range(k)])
    elif kind == "box":
        out = texture.box(args[0], int(args[1]), *[float(a) for a in args[2:]])
    elif kind == "integral":
        out = texture.integral(*[float(a) for a in args])
    else:
        raise SystemExit("unknown request " + kind)
    print(" ".join(repr(float(v)) for v in out))
