// The redline element: the redlines on show with their owner mark and the
// camera they were drawn in. Documents and copies never carry it (the
// redlines a user keeps live in saved views); undo records it whole, so
// that every redline edit is a step the user can take back and redo.
#include "standard/LcOpRedlineElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Undo recording, undo and redo carry the contents; documents, records and
// stream copies carry nothing, as they always have.
int CarriesContents(const LcOpElementRWContext *context)
{
    if (!context)
        return 0;
    switch (context->GetAction()) {
    case LcOpElementRWContext::eACTION_DO:
    case LcOpElementRWContext::eACTION_UNDO:
    case LcOpElementRWContext::eACTION_REDO:
        return 1;
    default:
        return 0;
    }
}

} // namespace

const unsigned short *LcOpRedlineElement::ClassUserName()
{
    static constexpr LcUWideLiteral kUserName(u"LcOpRedlineElement");
    return kUserName;
}

void LcOpRedlineElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    if (!CarriesContents(context))
        return;
    LcUWriteStream *stream = context->GetStream();
    m_redlines.WriteContents(stream);
    stream->WriteWideString(m_text.GetString());
    stream->WriteInt32(m_value);
    m_camera.Write(stream);
    stream->WriteInt32(m_value2);
}

void LcOpRedlineElement::ReadContents(LcOpElementReadContext *context, void *)
{
    if (!CarriesContents(context))
        return;
    LcUReadStream *stream = context->GetStream();
    LcOpRedlineList redlines;
    redlines.ReadContents(stream);
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    const int value = stream->ReadInt32();
    LcNvCamera camera;
    camera.Read(stream);
    const int value2 = stream->ReadInt32();
    // A damaged record leaves the element as it was rather than half read.
    if (stream->IsError())
        return;
    m_redlines = redlines;
    m_text = text.GetString();
    m_value = value;
    m_camera = camera;
    m_value2 = value2;
}
