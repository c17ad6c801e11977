// LcOaEarlyGeometry: the geometry of a core shape as documents before
// archive version 23 store it: the geometry reference in the drawing layer's
// old node layout, under the old class name of its geometry. Documents
// before version 20 can hold only triangle strip sets addressing their
// vertices directly (from version 9 also line and point sets); any other
// geometry is written as a substitute reference made once per reference and
// stream, whose triangles are strips of that kind and which keeps the
// original's box, offset, priority scale and checksum.
#pragma once

class LcUWriteStream;
class ZuglGeomRef;
class ZuglGeometry;

class LcOaEarlyGeometry
{
public:
    // The first archive version whose core shapes store the geometry
    // reference in its current node layout.
    static constexpr int kNodeLayoutVersion = 23;
    // The first version whose strip sets carry strip indices.
    static constexpr int kStripIndicesVersion = 20;
    // The first version that holds line and point sets.
    static constexpr int kLineSetVersion = 9;

    // Whether a document of the version holds the geometry as it is.
    static int CanHold(const ZuglGeometry *geometry, int version);
    // Writes ref for a stream of a version before kNodeLayoutVersion; a
    // geometry that cannot be read sets the stream's error.
    static void Write(LcUWriteStream *stream, ZuglGeomRef *ref);
};
