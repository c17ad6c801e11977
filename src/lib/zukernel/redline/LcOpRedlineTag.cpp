/*
 * Stores, compares and streams numbered tags. The binary form has a fixed field order in which
 * validity flags precede the model point and box, and the box depends on the format version. XML
 * has no such flags: a valid point or box is written as a child element, and finding that child on
 * reading sets the flag. The label box is left out of every form, as drawing the number renews it.
 */
#include "redline/LcOpRedlineTag.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Tags carry their model box above this format version.
constexpr int kBoxVersion = 50;
// Exchange versions below this one give every tag the status "new".
constexpr int kXMLNoStatusVersion = 52;

constexpr LcUWideLiteral kTag(u"rltag");
constexpr LcUWideLiteral kId(u"id");
constexpr LcUWideLiteral kStatus(u"status");
constexpr LcUWideLiteral kNew(u"new");
constexpr LcUWideLiteral kPos1(u"pos1");
constexpr LcUWideLiteral kPos2(u"pos2");
constexpr LcUWideLiteral kPos3d(u"pos3d");
constexpr LcUWideLiteral kBounds(u"bounds");

} // namespace

LcOpRedlineTag::LcOpRedlineTag(std::uint64_t id, const LcLPos2f &a, const LcLPos2f &b, int pos3dValid,
                               const LcLPos3f &pos3d, int boxValid, const LcLBox3f &box)
    : m_id(id), m_a(a), m_b(b), m_pos3d_valid(pos3dValid), m_pos3d(pos3d), m_box_valid(boxValid), m_box(box)
{}

void LcOpRedlineTag::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteNat64(m_id);
    // Holds a place in the layout; ReadContents reads and drops it, so neither side can omit it
    // alone.
    stream->WriteNat32(0);
    stream->WriteFloatArray(m_a.GetValue(), 2);
    stream->WriteFloatArray(m_b.GetValue(), 2);
    stream->WriteBoolean(m_pos3d_valid);
    stream->WriteFloatArray(m_pos3d.GetValue(), 3);
    WriteBase(stream);
    // The box comes after the base fields and only above the limit: version 50 ends before it,
    // version 51 includes it.
    if (stream->GetFormatVersion() > kBoxVersion) {
        stream->WriteBoolean(m_box_valid);
        stream->WriteFloatArray(m_box.GetMin().GetValue(), 3);
        stream->WriteFloatArray(m_box.GetMax().GetValue(), 3);
    }
}

void LcOpRedlineTag::ReadContents(LcUReadStream *stream)
{
    m_id = stream->ReadNat64();
    stream->ReadNat32();
    stream->ReadFloatArray(m_a.GetValue(), 2);
    stream->ReadFloatArray(m_b.GetValue(), 2);
    m_pos3d_valid = stream->ReadBoolean();
    stream->ReadFloatArray(m_pos3d.GetValue(), 3);
    ReadBase(stream);
    // Cleared first so that reading an older version into a used object does not leave an earlier
    // box marked valid.
    m_box_valid = 0;
    if (stream->GetCurrentReadVersion() > kBoxVersion) {
        m_box_valid = stream->ReadBoolean();
        stream->ReadFloatArray(m_box.EditMin().GetValue(), 3);
        stream->ReadFloatArray(m_box.EditMax().GetValue(), 3);
    }
}

int LcOpRedlineTag::Equals(const LcOpRedline *other) const
{
    if (!EqualsBase(other))
        return 0;
    const LcOpRedlineTag *o = static_cast<const LcOpRedlineTag *>(other);
    if (m_id != o->m_id || m_a[0] != o->m_a[0] || m_a[1] != o->m_a[1] || m_b[0] != o->m_b[0] ||
        m_b[1] != o->m_b[1])
        return 0;
    // Compared as truth values, so two different non-zero flags both count as set.
    if ((m_pos3d_valid != 0) != (o->m_pos3d_valid != 0))
        return 0;
    if (m_pos3d_valid &&
        (m_pos3d[0] != o->m_pos3d[0] || m_pos3d[1] != o->m_pos3d[1] || m_pos3d[2] != o->m_pos3d[2]))
        return 0;
    return m_box_valid == o->m_box_valid;
}

void LcOpRedlineTag::SerialiseXML(LcUXMLStream *stream)
{
    SerialiseElementXML(stream, kTag);
}

void LcOpRedlineTag::SerialiseAttributesXML(LcUXMLStream *stream)
{
    LcOpRedline::SerialiseAttributesXML(stream);
    stream->ValueNat64(kId, &m_id);
    // Written for version 51 but not for 52. The name is copied to a local string because
    // ValueWideString takes a pointer to one.
    if (stream->IsWriting() && stream->GetVersion() < kXMLNoStatusVersion) {
        LcUWideString status(kNew.Get());
        stream->ValueWideString(kStatus, &status);
    }
}

void LcOpRedlineTag::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpRedline::SerialiseContentsXML(stream);
    // The two plain points are handed over directly, while pos3dCallback and boundsCallback get
    // the whole tag because they also set its flags.
    stream->ChildElement(kPos1, pointCallback, &m_a);
    stream->ChildElement(kPos2, pointCallback, &m_b);
    // While reading, the handler is registered whatever the flag says, since only the document
    // tells whether the child exists.
    if (!stream->IsWriting() || m_pos3d_valid)
        stream->ChildElement(kPos3d, pos3dCallback, this);
    if (!stream->IsWriting() || m_box_valid)
        stream->ChildElement(kBounds, boundsCallback, this);
}

void LcOpRedlineTag::pos3dCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpRedlineTag *tag = static_cast<LcOpRedlineTag *>(data);
    stream->BeginElement(kPos3d);
    tag->m_pos3d.SerialiseXML(stream);
    stream->EndElement();
    // Set on reading only; writing leaves the tag unchanged.
    if (!stream->IsWriting())
        tag->m_pos3d_valid = 1;
}

void LcOpRedlineTag::boundsCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpRedlineTag *tag = static_cast<LcOpRedlineTag *>(data);
    stream->BeginElement(kBounds);
    tag->m_box.SerialiseXML(stream);
    stream->EndElement();
    // As with the model point, the presence of the element is what marks the box valid.
    if (!stream->IsWriting())
        tag->m_box_valid = 1;
}
