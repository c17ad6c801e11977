# Outside references of the NPR module's tests. Each input line is one
# request; each answers one line of numbers.
#   box W H TW TH v...      Pillow's BOX resize of a W x H float image (row
#                           by row) to TW x TH: the TW x TH values.
#   area W H TW TH v...     the exact covered-area resampling of the same
#                           (numpy): every target pixel the average of the
#                           source pixels it covers, each weighted by the
#                           fraction of it covered.
#   hull x0 y0 x1 y1 ...    shapely's convex hull of the points: its
#                           perimeter.
#   period DX v...          the period of the strongest frequency (the
#                           mean left out) of a row sampled DX apart,
#                           from numpy's FFT.
#   edges D DEPTH NORMAL INK [REGION]
#                           edge maps of a depth picture (grey, near
#                           bright, background black) and a normal picture
#                           ((N + 1)/2, background black), both PPM: Sobel
#                           (numpy) depth steps over 0.05 a pixel and
#                           creases above 30 degrees, and ImageMagick's
#                           Canny (0x1+10%+30%) on the depth picture with
#                           the same creases. INK is the line render (ink
#                           brighter than mid grey). Answers, for Sobel
#                           then Canny: the fraction of ink pixels within D
#                           pixels of an edge pixel, and the fraction of
#                           edge pixels within D pixels of ink. With
#                           REGION (a PPM, bright where it holds) only the
#                           edge pixels inside it count for the second.
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from scipy import ndimage
from shapely.geometry import MultiPoint


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    words, at = [], 0
    while len(words) < 4:
        while data[at : at + 1].isspace():
            at += 1
        start = at
        while not data[at : at + 1].isspace():
            at += 1
        words.append(data[start:at])
    w, h = int(words[1]), int(words[2])
    channels = 3 if words[0] == b"P6" else 1
    pixels = np.frombuffer(data[at + 1 : at + 1 + w * h * channels], dtype=np.uint8)
    return pixels.reshape(h, w, channels).astype(np.float64) / 255.0


def sobel_magnitude(channels):
    # Per pixel, normalised so that a ramp of slope s answers s.
    total = np.zeros(channels.shape[:2])
    for c in range(channels.shape[2]):
        gx = ndimage.sobel(channels[:, :, c], axis=1, mode="nearest") / 8.0
        gy = ndimage.sobel(channels[:, :, c], axis=0, mode="nearest") / 8.0
        total += gx * gx + gy * gy
    return np.sqrt(total)


def canny(path):
    with tempfile.TemporaryDirectory() as folder:
        out = folder + "/canny.pgm"
        subprocess.run(["convert", path, "-colorspace", "Gray", "-canny", "0x1+10%+30%", "-depth", "8", out],
                       check=True)
        return read_ppm(out)[:, :, 0] > 0.5


def near(mask, target, distance):
    # The fraction of mask's pixels within distance of a target pixel.
    if not mask.any():
        return 0.0
    if not target.any():
        return 0.0
    d = ndimage.distance_transform_edt(~target)
    return float(np.mean(d[mask] <= distance))

for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "box":
        w, h, tw, th = (int(v) for v in words[1:5])
        values = np.array([float(v) for v in words[5:]], dtype=np.float32).reshape(h, w)
        out = np.asarray(Image.fromarray(values, mode="F").resize((tw, th), Image.BOX), dtype=np.float64)
        print(" ".join("%.9g" % v for v in out.ravel()))
    elif words[0] == "area":
        w, h, tw, th = (int(v) for v in words[1:5])
        values = np.array([float(v) for v in words[5:]]).reshape(h, w)

        def weights(n, m):
            # Row j: how much of target pixel j each source pixel covers.
            out = np.zeros((m, n))
            r = n / m
            for j in range(m):
                a, b = j * r, (j + 1) * r
                for i in range(int(np.floor(a)), min(n, int(np.ceil(b)))):
                    out[j, i] = max(0.0, min(b, i + 1) - max(a, i)) / r
            return out

        out = weights(h, th) @ values @ weights(w, tw).T
        print(" ".join("%.12g" % v for v in out.ravel()))
    elif words[0] == "hull":
        xy = [float(v) for v in words[1:]]
        print("%.9g" % MultiPoint(list(zip(xy[0::2], xy[1::2]))).convex_hull.length)
    elif words[0] == "period":
        dx = float(words[1])
        row = np.array([float(v) for v in words[2:]])
        spectrum = np.abs(np.fft.rfft(row - row.mean()))
        frequencies = np.fft.rfftfreq(row.size, dx)
        print("%.9g" % (1.0 / frequencies[1 + int(np.argmax(spectrum[1:]))]))
    elif words[0] == "edges":
        distance = float(words[1])
        depth = read_ppm(words[2])[:, :, :1]
        normal = read_ppm(words[3])
        ink = read_ppm(words[4]).sum(axis=2) > 3 * 128 / 255.0
        steps = sobel_magnitude(depth) > 0.05
        # Creases only between pixels of the shape: the background has no
        # normal. For a step of angle t between unit normals the Sobel
        # answer is |N1 - N2| / 2 = sin(t / 2).
        shape = (depth[:, :, 0] > 0) & (normal.sum(axis=2) > 0)
        inside = ndimage.binary_erosion(shape, np.ones((3, 3)))
        creases = inside & (sobel_magnitude(2 * normal - 1) > np.sin(np.radians(30) / 2))
        sobel = steps | creases
        cannied = canny(words[2]) | creases
        region = read_ppm(words[5]).sum(axis=2) > 1.5 if len(words) > 5 else np.ones_like(ink)
        print("%.6f %.6f %.6f %.6f" % (near(ink, sobel, distance), near(sobel & region, ink, distance),
                                       near(ink, cannied, distance), near(cannied & region, ink, distance)))
    sys.stdout.flush()
