# Reads one image a line: its width, height, channel count and kind
# ("pyramid" or "table") and then its texels (row 0 first, channels
# interleaved; integers for bytes, reals for floats). Answers, worked
# independently with numpy:
#   pyramid: each coarser level of the plain pyramid, finest first, one a
#     line as width, height and texels (2 x 2 sums shifted right by 2; an
#     odd dimension reads its middle row or column twice, a dimension of 1
#     pairs with itself);
#   table: the summed-area table with its zero row and column, one line,
#     summed in doubles.
import sys

import numpy as np


def pairs(source, dest):
    # First source index of each destination index along one dimension.
    index = np.arange(dest)
    if source == 1:
        return np.zeros(dest, dtype=int), np.zeros(dest, dtype=int)
    if source % 2 == 0:
        first = 2 * index
    else:
        first = np.where(index <= dest // 2 - 1, 2 * index, 2 * index - 1)
    return first, first + 1


def halve(level):
    h, w = level.shape[:2]
    dh, dw = (h + 1) // 2, (w + 1) // 2
    r0, r1 = pairs(h, dh)
    c0, c1 = pairs(w, dw)
    total = (level[r0][:, c0].astype(np.uint32) + level[r0][:, c1] + level[r1][:, c0] + level[r1][:, c1])
    return (total >> 2).astype(np.uint8)


for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    w, h, ch, kind = int(fields[0]), int(fields[1]), int(fields[2]), fields[3]
    values = fields[4:]
    if kind == "pyramid":
        level = np.array([int(v) for v in values], dtype=np.uint8).reshape(h, w, ch)
        out = []
        while True:
            level = halve(level)
            lh, lw = level.shape[:2]
            out.append(" ".join([str(lw), str(lh)] + [str(int(v)) for v in level.reshape(-1)]))
            if lh == 1 and lw == 1:
                break
        print(len(out))
        for o in out:
            print(o)
    else:
        # Texels are 32-bit floats (or bytes, which they hold exactly).
        source = np.array(values, dtype=np.float32).astype(np.float64).reshape(h, w, ch)
        table = np.zeros((h + 1, w + 1, ch), dtype=np.float64)
        table[1:, 1:] = np.cumsum(np.cumsum(source, axis=0), axis=1)
        print(" ".join(repr(float(v)) for v in table.reshape(-1)))
