// LcOaCoreStream: the partition's runtime hierarchy in the document stream.
// Groups and leaves are written with their children; a core shape is
// written as the number under which the partition's fragment list entered
// it in the stream context, and read back from the fragment table the
// reader passes in. Reading rebuilds each node's summary (box, triangles,
// primitive kinds, scale, hide and force, pending bits) from its children,
// wraps a shape standing in a group into a leaf of its own, and refuses
// leaves holding groups, unknown child kinds, a fragment used twice and
// nesting deeper than kMaxDepth; a failed subtree is deleted whole.
#pragma once

#include <vector>

class LcOcBaseTraversable;
class LcOcTraversable;
class LcOaFragment;
class LcUReadStream;
class LcUWriteStream;

class LcOaCoreStream
{
public:
    // Child kinds of the stream.
    enum ChildKind
    {
        eNULL = 0,
        eSHAPE = 1,
        eLEAF = 2,
        eGROUP = 3
    };
    // The deepest hierarchy a document may hold.
    static constexpr int kMaxDepth = 1000;

    // Writes one child (null, shape, leaf or group).
    static void WriteChild(LcUWriteStream *stream, const LcOcBaseTraversable *child);
    // Reads the root of a hierarchy over fragments: a group or leaf, or null
    // (with the stream's error set unless the stream held no root). The
    // fragments that the hierarchy takes get it as their parent; the caller
    // keeps owning the others.
    static LcOcTraversable *ReadRoot(LcUReadStream *stream, const std::vector<LcOaFragment *> &fragments);
};
