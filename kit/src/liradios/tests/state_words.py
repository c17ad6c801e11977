#!/usr/bin/env python3
# Reads the 67 state words of a saved radiosity solution from a file of
# little-endian 32-bit words, independently of the module, and prints
# each field as "index value": words as signed integers, doubles (two
# words, low word first) with 17 significant digits.
import struct
import sys

DOUBLES = [34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 63]

data = open(sys.argv[1], "rb").read()
if len(data) != 67 * 4:
    sys.exit("expected 67 words, got %d bytes" % len(data))
words = struct.unpack("<67i", data)
taken = set()
for at in DOUBLES:
    low, high = struct.unpack("<II", data[4 * at:4 * at + 8])
    value = struct.unpack("<d", struct.pack("<Q", low | (high << 32)))[0]
    print("%d %.17g" % (at, value))
    taken.update((at, at + 1))
for at, word in enumerate(words):
    if at not in taken:
        print("%d %d" % (at, word))
