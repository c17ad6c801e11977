# The gradient bytes of a bump map: raw RGB on stdin (width and height as
# arguments), the luminance floor(0.299 R + 0.587 G + 0.114 B) summed in
# that order in doubles, the halved differences to the next column and row
# (wrapping), rounded down, around 128 and modulo 256; raw RGB on stdout.
import sys

import numpy as np

width, height = int(sys.argv[1]), int(sys.argv[2])
rgb = np.frombuffer(sys.stdin.buffer.read(), dtype=np.uint8).reshape(height, width, 3).astype(np.float64)
lum = np.floor(0.299 * rgb[:, :, 0] + 0.587 * rgb[:, :, 1] + 0.114 * rgb[:, :, 2]).astype(np.int64)
out = np.zeros((height, width, 3), dtype=np.uint8)
out[:, :, 0] = ((128 + ((np.roll(lum, -1, axis=1) - lum) >> 1)) & 0xFF).astype(np.uint8)
out[:, :, 1] = ((128 + ((np.roll(lum, -1, axis=0) - lum) >> 1)) & 0xFF).astype(np.uint8)
sys.stdout.buffer.write(out.tobytes())
