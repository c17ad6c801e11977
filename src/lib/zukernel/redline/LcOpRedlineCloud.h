// LcOpRedlineCloud: a revision cloud: outline points, each followed by the
// control point of the arc that leaves it, off the chord by the chord's
// own length.
#pragma once

#include <vector>

#include "redline/LcOpRedline.h"
#include "vector/LcLPos2f.h"

class LcOpRedlineCloud : public LcOpRedline
{
public:
    LcOpRedlineCloud() = default;
    // The outline points; the control points are computed.
    explicit LcOpRedlineCloud(const std::vector<LcLPos2f> &outline);

    Type GetType() const override { return eRL_CLOUD; }
    // Int32 the number of entries (outline and control points), each as
    // FloatArray 2, then the line thickness and colour.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Thickness, colour and every entry exactly equal.
    int Equals(const LcOpRedline *other) const override;
    // The element "rlcloud"; its child "points" holds one "pos2f" per
    // entry, outline and control points alike.
    void SerialiseXML(LcUXMLStream *stream) override;
    void SerialiseContentsXML(LcUXMLStream *stream) override;
    static void pointsCallback(LcUXMLStream *stream, const unsigned short *name, void *cloud);
    static void newpointCallback(LcUXMLStream *stream, const unsigned short *name, void *cloud);

    // One quadratic arc from each outline point through its control point
    // to the next, the last closing the cloud; nothing below two points.
    void OnOpenGLDraw(LcOpRedlineTool *tool) const override;
    // Every outline point inside (control points are not tested).
    int HitTest(double tolerance, const LcLPos2f *a, const LcLPos2f *b) const override;

    const std::vector<LcLPos2f> &GetPoints() const { return m_points; }

    // Entries read from one "points" element at most; the rest of a larger
    // list is skipped with a warning, so that a document cannot make the
    // reader allocate without bound.
    static constexpr int kMaxXMLPoints = 1 << 20;

private:
    std::vector<LcLPos2f> m_points;
};
