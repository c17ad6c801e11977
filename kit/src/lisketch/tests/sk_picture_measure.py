#!/usr/bin/python3
# Measures a rendered picture for the sketch tests. The picture is a file of
# W x H RGBA pixels, row by row, as native doubles.
#   period W H FILE  the period in pixels of the dark grid lines along x and
#                    along y: the strongest frequency of each direction's
#                    dark-pixel profile by FFT (zero-padded for resolution)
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
    else:
        sys.exit(2)


main()
