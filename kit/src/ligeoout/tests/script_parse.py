"""Reads one mesh call of a geometry script and prints what it describes.

The script language: statements separated by empty lines; a line ending in
" \\" continues on the next. A mesh statement is
    NAME = LiPrimitiveCreateMesh m [ loops... ] [ sizes... ] [ indices... ]
        k [ PROPERTY... ] [ values... ] ...
Prints the vertex count, one line of three values per vertex (world
positions, at full precision), the polygon count and, per polygon, its
corner count and indices.
"""
import sys


def statements(text):
    joined = []
    current = ""
    for line in text.split("\n"):
        if line.endswith(" \\"):
            current += line[:-2] + " "
            continue
        current += line
        if current.strip():
            joined.append(current)
        current = ""
    if current.strip():
        joined.append(current)
    return joined


def blocks(tokens, at):
    """The tokens of the bracketed block starting at tokens[at]."""
    assert tokens[at] == "[", tokens[at]
    end = tokens.index("]", at)
    return tokens[at + 1:end], end + 1


def main():
    text = open(sys.argv[1]).read()
    meshes = [s for s in statements(text) if "= LiPrimitiveCreateMesh" in s]
    assert len(meshes) == 1
    tokens = meshes[0].split()
    at = tokens.index("LiPrimitiveCreateMesh") + 1
    m = int(tokens[at])
    loops, at = blocks(tokens, at + 1)
    sizes, at = blocks(tokens, at)
    indices, at = blocks(tokens, at)
    assert len(loops) == m and all(x == "1" for x in loops)
    assert len(sizes) == m
    sizes = [int(x) for x in sizes]
    indices = [int(x) for x in indices]
    assert sum(sizes) == len(indices)
    count = int(tokens[at])
    names, at = blocks(tokens, at + 1)
    assert len(names) == count
    columns = {}
    for name in names:
        values, at = blocks(tokens, at)
        columns[name] = [float(v) for v in values]
    world = columns["LI_PROP_VERT_WORLD"]
    assert len(world) % 3 == 0
    out = [str(len(world) // 3)]
    for i in range(0, len(world), 3):
        out.append("%r %r %r" % tuple(world[i:i + 3]))
    out.append(str(m))
    k = 0
    for n in sizes:
        out.append(" ".join(str(x) for x in [n] + indices[k:k + n]))
        k += n
    print("\n".join(out))


main()
