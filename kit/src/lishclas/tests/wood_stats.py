#!/usr/bin/env python3
"""Statistics of two pictures of concentric wood rings centred in the view:
the ring period in pixels (the peak of the luminance spectrum along the
centre row, from the centre outward), the mean colour, and the
Wasserstein distance of the two luminance histograms.
Usage: wood_stats.py ours.ppm theirs.ppm
Prints: period_ours period_theirs mean_r mean_g mean_b (ours) mean_r
mean_g mean_b (theirs) wasserstein"""
import sys

import numpy as np
from scipy.stats import wasserstein_distance


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b'P6'
    w, h, top = int(parts[1]), int(parts[2]), int(parts[3])
    pixels = np.frombuffer(parts[4][:w * h * 3], dtype=np.uint8).reshape(h, w, 3)
    return pixels.astype(np.float64) / top


def luminance(p):
    return 0.2126 * p[..., 0] + 0.7152 * p[..., 1] + 0.0722 * p[..., 2]


def period(p):
    h, w = p.shape[:2]
    row = luminance(p)[h // 2, w // 2:]
    row = row - row.mean()
    n = 8 * len(row)
    spectrum = np.abs(np.fft.rfft(row * np.hanning(len(row)), n))
    spectrum[:4] = 0
    k = int(np.argmax(spectrum))
    # Parabolic refinement of the peak.
    if 0 < k < len(spectrum) - 1:
        a, b, c = spectrum[k - 1], spectrum[k], spectrum[k + 1]
        k = k + 0.5 * (a - c) / (a - 2 * b + c)
    return n / k


ours, theirs = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
values = [period(ours), period(theirs)]
values += list(ours.reshape(-1, 3).mean(axis=0)) + list(theirs.reshape(-1, 3).mean(axis=0))
values.append(wasserstein_distance(luminance(ours).ravel(), luminance(theirs).ravel()))
print(' '.join('%.6f' % v for v in values))
