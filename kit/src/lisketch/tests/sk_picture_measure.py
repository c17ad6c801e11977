#!/usr/bin/python3
# Measures a rendered picture for the sketch tests. The picture is a file of
# W x H RGBA pixels, row by row, as native doubles.
#   period W H FILE  the period in pixels of the dark grid lines along x and
#                    along y: the strongest frequency of each direction's
#                    dark-pixel profile by FFT (zero-padded for resolution)
#   strokes W H FILE the number of separate strokes (pixels with alpha
#                    above 0.1), their median length (greatest Feret
#                    diameter, skimage regionprops) and their orientation in
#                    degrees from the structure tensor of the stroke mask,
#                    in the picture's own axes (x along a row, y down the
#                    rows)
import sys

import numpy as np


def picture(w, h, path):
    return np.fromfile(path, dtype=np.float64).reshape(h, w, 4)


def period(profile):
    p = profile - profile.mean()
    n = 1 << 14
    spectrum = np.abs(np.fft.rfft(p * np.hanning(len(p)), n))
    freqs = np.fft.rfftfreq(n)
    # Periods from 3 pixels to half the picture.
    band = (freqs >= 2.0 / len(p)) & (freqs <= 1.0 / 3)
    return 1.0 / freqs[band][np.argmax(spectrum[band])]


def main():
    what, w, h, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rgba = picture(w, h, path)
    if what == "period":
        dark = (rgba[:, :, :3].max(axis=2) < 0.15).astype(float)
        print(period(dark.mean(axis=0)), period(dark.mean(axis=1)))
    elif what == "strokes":
        from skimage.measure import label, regionprops

        ink = rgba[:, :, 3] > 0.1
        regions = regionprops(label(ink, connectivity=2))
        lengths = [r.feret_diameter_max for r in regions if r.area >= 3]
        # The structure tensor of the mask: its gradient runs across the
        # strokes, so the strokes lie at right angles to its main axis.
        gy, gx = np.gradient(ink.astype(float))
        jxx, jyy, jxy = (gx * gx).sum(), (gy * gy).sum(), (gx * gy).sum()
        across = 0.5 * np.degrees(np.arctan2(2 * jxy, jxx - jyy))
        along = across + 90 if across < 0 else across - 90
        print(len(lengths), np.median(lengths), along)
    else:
        sys.exit(2)


main()
