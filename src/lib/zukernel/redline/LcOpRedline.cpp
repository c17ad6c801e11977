#include "redline/LcOpRedline.h"

#include <vector>

#include "archive/LcOaArchive.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The binary form (kind, then contents) in an in-memory archive.
std::vector<unsigned char> BinaryForm(const LcOpRedline *r)
{
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetAscii(0);
        archive.SetCompressed(0);
        if (!archive.BeginWrite(0))
            return {};
        archive.WriteEnum((unsigned)r->GetType());
        r->WriteContents(&archive);
        if (archive.IsError() || !archive.EndWrite())
            return {};
    }
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        int n = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + n);
    }
    return bytes;
}

} // namespace

int LcOpRedline::Equals(const LcOpRedline *other) const
{
    if (!other || other->GetType() != GetType() || other->m_line_thickness != m_line_thickness ||
        other->m_color[0] != m_color[0] || other->m_color[1] != m_color[1] || other->m_color[2] != m_color[2])
        return 0;
    return BinaryForm(this) == BinaryForm(other);
}

LcOpRedline *LcOpRedline::Copy() const
{
    LcUStreamBlockBuffer buffer;
    LcOaArchive archive(&buffer);
    archive.SetAscii(0);
    archive.SetCompressed(0);
    if (!archive.BeginWrite(0))
        return nullptr;
    archive.WriteEnum((unsigned)GetType());
    WriteContents(&archive);
    if (archive.IsError() || !archive.EndWrite() || !archive.BeginRead(0))
        return nullptr;
    LcUReadStream *stream = archive.GetReadStream();
    LcOpRedline *copy = CreateFromType((int)stream->ReadEnum());
    if (copy)
        copy->ReadContents(stream);
    if (!archive.EndRead(1) || stream->IsError()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void LcOpRedline::WriteBase(LcUWriteStream *stream) const
{
    stream->WriteInt32(m_line_thickness);
    for (double c : m_color)
        stream->WriteFloat(c);
}

void LcOpRedline::ReadBase(LcUReadStream *stream)
{
    m_line_thickness = stream->ReadInt32();
    for (double &c : m_color)
        c = stream->ReadFloat();
}

void LcOpRedline::GetLineColor(double *r, double *g, double *b) const
{
    *r = m_color[0];
    *g = m_color[1];
    *b = m_color[2];
}

void LcOpRedline::SetLineColor(double r, double g, double b)
{
    m_color[0] = r;
    m_color[1] = g;
    m_color[2] = b;
}

LcOpRedline *LcOpRedline::CreateFromType(int type)
{
    switch (type) {
    case eRL_LINE:
        return new LcOpRedlineLine();
    case eRL_ELLIPSE:
        return new LcOpRedlineEllipse();
    case eRL_CLOUD:
        return new LcOpRedlineCloud();
    case eRL_TAG:
        return new LcOpRedlineTag();
    case eRL_TEXT:
        return new LcOpRedlineText();
    default:
        return nullptr;
    }
}

int LcOpRedline::IsSupported(const LcOpRedline *redline, int version)
{
    if (!redline)
        return 0;
    switch (redline->GetType()) {
    case eRL_TAG:
        return version >= 47;
    case eRL_TEXT:
        return version >= 48;
    default:
        return 1;
    }
}
