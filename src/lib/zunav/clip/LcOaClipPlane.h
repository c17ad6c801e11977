#pragma once
// LcOaClipPlane: one plane that cuts the view (geometry on its negative side
// is neither drawn nor picked), with an enabled flag, an alignment that the
// editing tools interpret and a distance they keep beside the plane.
//
// It lives beside the navigation classes because the viewer, the view
// settings and the review data all carry clip planes with their viewpoints,
// and this library is the lowest one that they all share.

#include "plane/LcLPlane3f.h"
#include "transform/LcLTransform3f.h"

class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOaClipPlane
{
public:
    // Stored as unsigned; values read from a document may lie outside.
    enum Alignment : unsigned
    {
        eNONE = 0,
        eVIEW = 1,
        eBACK = 2,
        eFRONT = 3,
        eLEFT = 4,
        eRIGHT = 5,
        eTOP = 6,
        eBOTTOM = 7
    };

    LcOaClipPlane();

    bool operator==(const LcOaClipPlane &other) const;
    bool operator!=(const LcOaClipPlane &other) const { return !(*this == other); }

    // The plane moves; alignment and distance stay.
    void Transform(const LcLTransform3f &transform);

    // The element "clipplane": enabled, distance, alignment and the child "plane".
    void SerialiseXML(LcUXMLStream *stream);
    static void alignmentCallback(LcUXMLStream *stream, const unsigned short *name, void *plane);

    int m_enabled;
    Alignment m_alignment;
    LcLPlane3f m_plane;
    double m_distance;
};

// Stream form: enabled, alignment, plane d, plane normal, distance.
LcUWriteStream &operator<<(LcUWriteStream &stream, const LcOaClipPlane &plane);
LcUReadStream &operator>>(LcUReadStream &stream, LcOaClipPlane &plane);
