# Reads a mesh file from its published layout alone: header, property
# descriptions, then per primitive its counts, ids, records and polygon
# index lists. Prints a summary; with --swap OUT writes the binary file
# with every integer and data element byte-reversed; with --corners, each
# polygon's corner positions follow the summary, one polygon a line.
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0
        self.text = data[3:4] == b"A"
        self.order = "<"
        self.out = bytearray()

    def raw(self, n):
        b = self.data[self.at:self.at + n]
        if len(b) != n:
            raise ValueError("truncated")
        self.at += n
        return b

    def skip_blanks(self):
        while self.at < len(self.data) and self.data[self.at] in b" \n":
            self.at += 1

    def token(self):
        self.skip_blanks()
        start = self.at
        while self.at < len(self.data) and self.data[self.at] not in b" \n":
            self.at += 1
        t = self.data[start:self.at]
        self.skip_blanks()
        return t

    def int(self):
        if self.text:
            return int(self.token())
        b = self.raw(4)
        self.out += b[::-1]
        return struct.unpack(self.order + "i", b)[0]

    def block(self, n, element):
        if self.text:
            return bytes.fromhex(self.raw(2 * n).decode())
        b = self.raw(n)
        for i in range(0, n, element):
            self.out += b[i:i + element][::-1]
        return b

    def name(self):
        if self.text:
            return self.token().decode()
        end = self.data.index(b"\0", self.at)
        name = self.data[self.at:end]
        self.out += self.data[self.at:end + 1]
        self.at = end + 1
        return name.decode()


POINTER_LIKE = set(range(11, 21)) | {22, 29, 35, 36, 40, 46, 50, 51, 52}


def main():
    data = open(sys.argv[1], "rb").read()
    r = Reader(data)
    magic = r.raw(4)
    r.out += magic
    assert magic in (b"RLMB", b"RLMA"), magic
    version = r.int()
    assert version == 2, version
    double_size, word_size, p, n, table, reserved = [r.int() for _ in range(6)]
    assert (double_size, word_size, reserved) == (8, 4, 0)
    props = {}
    total = 0
    for _ in range(p):
        pid = r.int()
        name = r.name()
        ptype, count, size = r.int(), r.int(), r.int()
        props[pid] = (name, ptype, count, size)
        total += 16 + len(name) + 1
    assert total == table, (total, table)
    lines, corners = [], []
    for _ in range(n):
        zero, v, e, q, j = [r.int() for _ in range(5)]
        assert zero == 0
        ids = [r.int() for _ in range(j)]

        def record(k):
            values = {}
            for pid in ids:
                if pid >> 8 != k:
                    continue
                if pid == 258:
                    values[pid] = r.int()
                    continue
                name, ptype, count, size = props[pid]
                if ptype in POINTER_LIKE:
                    values[pid] = [r.int() for _ in range(count)]
                else:
                    values[pid] = r.block(size, size // count if count else size)
            return values

        prim = record(1)
        verts = [record(4) for _ in range(v)]
        for _ in range(e):
            record(3)
        polys, terminators, sizes = [], 0, {}
        for _ in range(q):
            record(2)
            indices = []
            while True:
                i = r.int()
                if i == -1:
                    terminators += 1
                    break
                assert 0 <= i < v, i
                indices.append(i)
            sizes[len(indices)] = sizes.get(len(indices), 0) + 1
            polys.append(indices)
            corners.append(" ".join(",".join("%g" % x for x in struct.unpack("<3d", verts[i][1025]))
                                    for i in indices if 1025 in verts[i]))
        first = struct.unpack("<3d", verts[0][1025]) if v and 1025 in verts[0] else ()
        last = struct.unpack("<3d", verts[-1][1025]) if v and 1025 in verts[-1] else ()
        lines.append("V=%d E=%d Q=%d terminators=%d sizes=%s indexsum=%d first=%s last=%s flags=%s" % (
            v, e, q, terminators, sorted(sizes.items()), sum(map(sum, polys)),
            ",".join("%g" % x for x in first), ",".join("%g" % x for x in last), prim.get(258)))
    assert r.at == len(data), (r.at, len(data))
    print("\n".join(lines))
    if "--corners" in sys.argv[2:]:
        print("\n".join(corners))
    if len(sys.argv) > 3 and sys.argv[2] == "--swap":
        open(sys.argv[3], "wb").write(bytes(r.out))


main()
