/*
 * Holds a selection together with the locator text that tells how a find produced it, and keeps
 * the two in step. Changing the selection without giving a locator empties the old one. The stream
 * carries the selection first and the locator second, so reading must follow that order.
 */
#include "standard/LcOpSelectionElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

LcOpSelection *LcOpSelectionElement::Edit()
{
    m_locator.Clear();
    return &m_selection;
}

void LcOpSelectionElement::Set(const LcOpSelection &selection)
{
    m_locator.Clear();
    m_selection = selection;
}

void LcOpSelectionElement::Set(const LcOpSelection &selection, const LcOpFindSelectionLocator &locator)
{
    m_selection = selection;
    m_locator = locator;
}

void LcOpSelectionElement::CopyFrom(const LcOpElement *other)
{
    if (other && other != this && other->GetTypeData() == GetTypeData())
        *this = *static_cast<const LcOpSelectionElement *>(other);
}

void LcOpSelectionElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    m_selection.WriteContents(stream);
    LcUWideStringBuffer text;
    m_locator.WriteContents(&text);
    stream->WriteWideString(text);
}

void LcOpSelectionElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    m_selection.ReadContents(stream, 0);
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    // After a failed read the text is not parsed. The locator is emptied instead, so that the one
    // held before does not stay beside a selection it does not describe.
    if (stream->IsError()) {
        m_locator.Clear();
        return;
    }
    if (!m_locator.ReadContents(text))
        stream->SetError(LcUStream::ePARSE_ERROR);
}

void LcOpSelectionElement::UpdateModel(LcOpModelAction *action)
{
    m_selection.UpdateModel(action);
}
