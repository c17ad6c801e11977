// One clip plane: comparison, transform, stream and XML forms.
#include "clip/LcOaClipPlane.h"

#include "clip/LcOaClipPlaneSet.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcNvXMLEnum.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Holds a clip plane as plain values and moves them between memory, the binary stream and XML.
// SerialiseXML serves both directions: the stream either takes the members or fills them through
// the pointers it gets, and alignmentCallback maps the alignment to a name and back. The stream
// operators carry no field names, so the two must keep the same field order.
constexpr LcUWideLiteral kClipPlane(u"clipplane");
constexpr LcUWideLiteral kEnabled(u"enabled");
constexpr LcUWideLiteral kDistance(u"distance");
constexpr LcUWideLiteral kAlignment(u"alignment");
constexpr LcUWideLiteral kPlane(u"plane");

// Pairs each Alignment value with its XML name. Both calls in alignmentCallback pass the row count
// as a literal 8, so a new row needs those changed too.
const LcNvXMLEnum::Entry kAlignmentNames[] = {{0, "none"}, {1, "view"},  {2, "back"}, {3, "front"},
                                              {4, "left"}, {5, "right"}, {6, "top"},  {7, "bottom"}};

} // namespace

// ---------------------------------------------------------------------------
// LcOaClipPlane
// ---------------------------------------------------------------------------

LcOaClipPlane::LcOaClipPlane()
    : m_enabled(0), m_alignment(eNONE), m_plane(LcLUnitVec3f(0.0, 1.0, 0.0), 0.0), m_distance(0.0)
{}

// Compares exactly, with no tolerance: planes that differ only by rounding are unequal.
bool LcOaClipPlane::operator==(const LcOaClipPlane &o) const
{
    const LcLUnitVec3f &a = m_plane.GetNormal();
    const LcLUnitVec3f &b = o.m_plane.GetNormal();
    return m_enabled == o.m_enabled && m_alignment == o.m_alignment && a[0] == b[0] && a[1] == b[1] &&
           a[2] == b[2] && m_plane.GetDistance() == o.m_plane.GetDistance() && m_distance == o.m_distance;
}

void LcOaClipPlane::Transform(const LcLTransform3f &transform)
{
    m_plane.Transform(transform);
}

void LcOaClipPlane::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kClipPlane);
    stream->ValueInt32(kEnabled, &m_enabled);
    stream->ValueDouble(kDistance, &m_distance);
    stream->ValueCallback(kAlignment, alignmentCallback, this);
    stream->ChildElement(kPlane, LcLPlane3f::elementCallback, &m_plane);
    stream->EndElement();
}

void LcOaClipPlane::alignmentCallback(LcUXMLStream *stream, const unsigned short *name, void *data)
{
    LcOaClipPlane *plane = static_cast<LcOaClipPlane *>(data);
    if (stream->IsWriting()) {
        // The value can lie outside the table because operator>> casts whatever number it reads,
        // so a failed write is reported with that number.
        if (!LcNvXMLEnum::Write(stream, name, kAlignmentNames, 8, plane->m_alignment))
            LcUError::Post(LcUError::eWARNING, LcOaClipPlaneSet::GetReportComponent(),
                           "Invalid alignment value: %d", static_cast<int>(plane->m_alignment));
        return;
    }
    unsigned value = 0;
    LcUStringBuffer text;
    // The sign selects the outcome: positive stores the value, negative warns with the text and
    // falls back to eNONE, and zero leaves the alignment as it was.
    int found = LcNvXMLEnum::Read(stream, name, kAlignmentNames, 8, &value, &text);
    if (found > 0) {
        plane->m_alignment = static_cast<Alignment>(value);
    } else if (found < 0) {
        LcUError::Post(LcUError::eWARNING, LcOaClipPlaneSet::GetReportComponent(),
                       "Invalid alignment value: %s", text.GetString() ? text.GetString() : "");
        plane->m_alignment = eNONE;
    }
}

LcUWriteStream &operator<<(LcUWriteStream &stream, const LcOaClipPlane &plane)
{
    stream.WriteBoolean(plane.m_enabled);
    stream.WriteEnum(plane.m_alignment);
    stream.WriteFloat(plane.m_plane.GetDistance());
    stream.WriteFloatArray(plane.m_plane.GetNormal().GetValue(), 3);
    stream.WriteFloat(plane.m_distance);
    return stream;
}

LcUReadStream &operator>>(LcUReadStream &stream, LcOaClipPlane &plane)
{
    plane.m_enabled = stream.ReadBoolean();
    plane.m_alignment = static_cast<LcOaClipPlane::Alignment>(stream.ReadEnum());
    // Held in a local because the stream has d before the normal, while SetValue takes both
    // together.
    double d = stream.ReadFloat();
    const LcLUnitVec3f &old = plane.m_plane.GetNormal();
    // Starts from the current normal, so elements that the read leaves untouched keep their old
    // values.
    double normal[3] = {old[0], old[1], old[2]};
    stream.ReadFloatArray(normal, 3);
    // Stored as written: a document's normal is not normalised again, so that
    // a plane reads back exactly.
    LcLUnitVec3f n;
    n.SetUnitValue(normal[0], normal[1], normal[2]);
    plane.m_plane.SetValue(n, d);
    plane.m_distance = stream.ReadFloat();
    return stream;
}
