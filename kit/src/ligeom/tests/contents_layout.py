#!/usr/bin/env python3
"""A model of the contents layout rule, as a second check of the kit's.

Each present property with storage falls into a group by element size:
8 bytes (doubles and records of doubles), 4 bytes, 2 bytes. The groups are
placed in that order, each property within its group in index order; the
record size is the total rounded up to the largest element size present.
Properties without storage keep offset -1. A set whose record passes 16
bits, or whose property would start beyond 32767, has no layout.

The input holds, per id set, "S", then per class "L class recordsize" and
per property of the class's mask "P index elementsize size offset" as the
kit laid it out. Exit status 0 when every layout agrees with the model.
"""
import sys


def group(element_size):
    if element_size % 8 == 0:
        return 8
    return 4 if element_size % 4 == 0 else 2


def model(properties):
    """(index, element size, size) tuples -> (offsets by index, record size)."""
    stored = sorted((p for p in properties if p[2]), key=lambda p: p[0])
    totals = {8: 0, 4: 0, 2: 0}
    largest = 0
    for index, element, size in stored:
        totals[group(element)] += size
        largest = max(largest, group(element))
    total = sum(totals.values())
    if largest and total % largest:
        total = (total // largest + 1) * largest
    start = {8: 0, 4: totals[8], 2: totals[8] + totals[4]}
    offsets = {p[0]: -1 for p in properties}
    for index, element, size in stored:
        offsets[index] = start[group(element)]
        start[group(element)] += size
    return offsets, total


def check(layout, problems):
    kind, record, props = layout
    offsets, total = model([(i, e, s) for i, e, s, _ in props])
    if total != record:
        problems.append(f"class {kind}: record {record}, model {total}")
    for index, _, _, offset in props:
        if offsets[index] != offset:
            problems.append(f"class {kind} index {index}: offset {offset}, model {offsets[index]}")


def main(path):
    problems, layouts, sets = [], [], 0
    with open(path) as f:
        for line in f:
            fields = line.split()
            if fields[0] == "S":
                sets += 1
            elif fields[0] == "L":
                layouts.append((int(fields[1]), int(fields[2]), []))
            elif fields[0] == "P":
                layouts[-1][2].append(tuple(int(x) for x in fields[1:]))
    for layout in layouts:
        check(layout, problems)
    for p in problems[:20]:
        print(p)
    print(f"{sets} sets, {len(layouts)} layouts, {len(problems)} differences")
    return 1 if problems or not sets else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
