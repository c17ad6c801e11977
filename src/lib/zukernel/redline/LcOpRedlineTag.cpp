#include "redline/LcOpRedlineTag.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Tags carry their model box above this format version.
constexpr int kBoxVersion = 50;

} // namespace

LcOpRedlineTag::LcOpRedlineTag(std::uint64_t id, const LcLPos2f &a, const LcLPos2f &b, int pos3dValid,
                               const LcLPos3f &pos3d, int boxValid, const LcLBox3f &box)
    : m_id(id), m_a(a), m_b(b), m_pos3d_valid(pos3dValid), m_pos3d(pos3d), m_box_valid(boxValid), m_box(box)
{}

void LcOpRedlineTag::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteNat64(m_id);
    stream->WriteNat32(0);
    stream->WriteFloatArray(m_a.GetValue(), 2);
    stream->WriteFloatArray(m_b.GetValue(), 2);
    stream->WriteBoolean(m_pos3d_valid);
    stream->WriteFloatArray(m_pos3d.GetValue(), 3);
    WriteBase(stream);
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
    m_box_valid = 0;
    if (stream->GetCurrentReadVersion() > kBoxVersion) {
        m_box_valid = stream->ReadBoolean();
        stream->ReadFloatArray(m_box.EditMin().GetValue(), 3);
        stream->ReadFloatArray(m_box.EditMax().GetValue(), 3);
    }
}
