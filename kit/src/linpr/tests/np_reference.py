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
import sys

import numpy as np
from PIL import Image
from shapely.geometry import MultiPoint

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
    sys.stdout.flush()
