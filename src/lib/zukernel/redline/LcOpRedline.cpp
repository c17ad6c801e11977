/*
 * Implements what all redline kinds share: line thickness and colour, comparison, copying, and the
 * binary and XML forms of the common fields. Equals and Copy know nothing of a kind's own fields;
 * they run its WriteContents into an in-memory archive, behind the type number, and compare the
 * bytes or read them into a new redline. A field that a kind leaves out of its binary form is
 * therefore neither compared nor copied here. The XML methods pass the stream pointers to the
 * fields and nest through callbacks.
 */
#include "redline/LcOpRedline.h"

#include <vector>

#include "archive/LcOaArchive.h"
#include "comment/LcOpComment.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "redline/LcOpRedlineCloud.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "vector/LcLPos2f.h"
#include "xml/LcUXMLStream.h"

namespace
{

LcUComponent s_component;

constexpr LcUWideLiteral kThickness(u"thickness");
constexpr LcUWideLiteral kColour(u"colour");
constexpr LcUWideLiteral kRed(u"red");
constexpr LcUWideLiteral kGreen(u"green");
constexpr LcUWideLiteral kBlue(u"blue");

// A child element whose content is one real number.
void RealCallback(LcUXMLStream *stream, const unsigned short *name, void *value)
{
    // The value has to point to a double, as the cast cannot check it; colourCallback passes the
    // elements of m_color.
    stream->BeginElement(name);
    stream->ContentDouble(static_cast<double *>(value));
    stream->EndElement();
}

// The binary form (kind, then contents) in an in-memory archive.
std::vector<unsigned char> BinaryForm(const LcOpRedline *r)
{
    LcUStreamBlockBuffer buffer;
    {
        // The inner block ends the archive's life before the buffer's blocks are walked. Every
        // early return gives an empty vector.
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
        // Blocks before the tail count as full, and the tail holds only its used part. Three
        // blocks with 10 bytes used in the last give 2 * eDATA_SIZE + 10 bytes.
        int n = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + n);
    }
    return bytes;
}

} // namespace

int LcOpRedline::EqualsBase(const LcOpRedline *other) const
{
    return other && other->GetType() == GetType() && other->m_line_thickness == m_line_thickness &&
           other->m_color[0] == m_color[0] && other->m_color[1] == m_color[1] &&
           other->m_color[2] == m_color[2];
}

int LcOpRedline::Equals(const LcOpRedline *other) const
{
    // EqualsBase goes first because it is cheap and turns away null, so BinaryForm is never called
    // on a null redline.
    return EqualsBase(other) && BinaryForm(this) == BinaryForm(other);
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
    // The order counts: EndWrite has to complete the data before BeginRead opens the same archive
    // for reading.
    if (archive.IsError() || !archive.EndWrite() || !archive.BeginRead(0))
        return nullptr;
    LcUReadStream *stream = archive.GetReadStream();
    // The type number written ahead of the contents selects the class to create. A type that
    // CreateFromType does not know gives null, which then becomes the result.
    LcOpRedline *copy = CreateFromType((int)stream->ReadEnum());
    if (copy)
        copy->ReadContents(stream);
    // EndRead runs in either case, and an error there or on the stream discards the copy.
    // Otherwise the caller owns it.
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
    // Has to read in the order WriteBase writes: thickness, red, green, blue. Nothing in the data
    // marks the fields, so a change to one method needs the same change in the other.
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
    // Copy depends on this switch, so a new kind needs a case here or its copies come out null.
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
    // At version 46 neither tags nor texts are supported, at 47 tags are, and at 48 both. A null
    // redline is never supported.
    switch (redline->GetType()) {
    case eRL_TAG:
        return version >= 47;
    case eRL_TEXT:
        return version >= 48;
    default:
        return 1;
    }
}

void LcOpRedline::SerialiseElementXML(LcUXMLStream *stream, const unsigned short *element)
{
    stream->BeginElement(element);
    // Attributes come before contents because XML keeps them in the start tag, ahead of any child.
    // Both calls are virtual, so a kind adds its own parts by overriding them.
    SerialiseAttributesXML(stream);
    SerialiseContentsXML(stream);
    stream->EndElement();
}

void LcOpRedline::SerialiseAttributesXML(LcUXMLStream *stream)
{
    stream->ValueInt32(kThickness, &m_line_thickness);
}

void LcOpRedline::SerialiseContentsXML(LcUXMLStream *stream)
{
    stream->ChildElement(kColour, colourCallback, this);
}

void LcOpRedline::colourCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    // The cast is valid because SerialiseContentsXML passes its this pointer as an LcOpRedline;
    // any other caller has to pass exactly that type.
    LcOpRedline *redline = static_cast<LcOpRedline *>(data);
    stream->BeginElement(kColour);
    stream->ChildElement(kRed, RealCallback, &redline->m_color[0]);
    stream->ChildElement(kGreen, RealCallback, &redline->m_color[1]);
    stream->ChildElement(kBlue, RealCallback, &redline->m_color[2]);
    stream->EndElement();
}

void LcOpRedline::pointCallback(LcUXMLStream *stream, const unsigned short *name, void *point)
{
    stream->BeginElement(name);
    static_cast<LcLPos2f *>(point)->SerialiseXML(stream);
    stream->EndElement();
}

int LcOpRedline::Initialise()
{
    // The two components this one relies on are started only when the counted call reports a first
    // start, and Terminate stops them in reverse order. Both methods return 1 in either case, so
    // the result does not tell whether anything was done.
    if (s_component.Initialise("LcOpRedline", "zukernel redline/LcOpRedline.cpp")) {
        LcUError::Initialise();
        LcOpComment::Initialise();
    }
    return 1;
}

int LcOpRedline::Terminate()
{
    if (s_component.Terminate()) {
        LcOpComment::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOpRedline::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcUComponent *LcOpRedline::GetComponent()
{
    return &s_component;
}
