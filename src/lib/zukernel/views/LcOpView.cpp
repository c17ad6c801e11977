/*
 * Adds to a saved-view node the viewpoint part inherited from LcOpAnonView, the redlines and the
 * element records, and carries them through merging, storage and model changes. Its overrides call
 * each base explicitly and then handle their own members, and the binary read follows the order of
 * the write. It also owns the component under which saved-view warnings are posted, whose
 * Initialise and Terminate calls are meant to be paired.
 */
#include "views/LcOpView.h"

#include "action/LcOpModelAction.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUString.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "views/LcOpViewPhotographer.h"
#include "xml/LcUXMLStream.h"

namespace
{

// Every node holds pointers or 64-bit reals.
constexpr unsigned kAlignment = 8;

// Views of older documents carry neither redlines nor records.
constexpr int kRedlinesVersion = 3;

LcUComponent s_component;

constexpr LcUWideLiteral kView(u"view");
constexpr LcUWideLiteral kHref(u"href");
constexpr LcUWideLiteral kRedlines(u"redlines");

} // namespace

void LcOpView::Merge(LcOpSavedView *other, const unsigned short *suffix)
{
    LcOpSavedView::Merge(other, suffix);
    // The kind test makes the cast below valid; a node of another kind contributes only its
    // comments.
    if (!other || other == this || other->GetType() != eVIEW)
        return;
    LcOpView *from = static_cast<LcOpView *>(other);
    LcOpAnonView::operator=(*from);
    m_redlines.Merge(&from->m_redlines);
    // Records are replaced as a whole, not combined, and an empty list in the other view leaves
    // the present ones in place.
    if (from->m_records.Size() > 0)
        m_records = from->m_records;
}

void LcOpView::WriteContents(LcUWriteStream *stream) const
{
    LcOpSavedView::WriteContents(stream);
    *stream << static_cast<const LcOpAnonView &>(*this);
    m_redlines.WriteContents(stream);
    m_records.WriteContentsImplicit(stream);
}

void LcOpView::ReadContents(LcUReadStream *stream, LcOaPartition *partition)
{
    LcOpSavedView::ReadContents(stream, partition);
    *stream >> static_cast<LcOpAnonView &>(*this);
    // Both lists are emptied before the version test, so a node that is read into again keeps
    // nothing old: data of version 2 leaves them empty, and an error in the redlines leaves the
    // records empty.
    m_redlines.Clear();
    m_records.Clear();
    if (stream->GetCurrentReadVersion() >= kRedlinesVersion && !stream->IsError()) {
        m_redlines.ReadContents(stream);
        if (!stream->IsError())
            m_records.ReadContentsImplicit(stream);
    }
}

void LcOpView::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    // Only a world-space update moves the viewpoint, but the records are given the action whatever
    // its type.
    if (action->GetType() == LcOpModelAction::eUPDATE_WORLD_SPACE)
        Transform(action->UpdateWorldSpace());
    m_records.UpdateModel(action);
}

void LcOpView::SerialiseXML(LcUXMLStream *stream)
{
    SerialiseElementXML(stream, kView);
}

void LcOpView::SerialiseAttributesXML(LcUXMLStream *stream)
{
    LcOpSavedView::SerialiseAttributesXML(stream);
    // The picture reference exists only in the output: reading stops here and does not look for
    // it. When writing, it is added only if Photograph returns 1.
    if (!stream->IsWriting())
        return;
    LcOpViewPhotographer *photographer = LcOpViewPhotographer::GetFromXMLStream(stream);
    if (!photographer)
        return;
    LcUWideString href(LcUWideLiteral(u"").Get());
    if (photographer->Photograph(*this, &href, &m_redlines) == 1)
        stream->ValueWideString(kHref, &href);
}

void LcOpView::SerialiseContentsXML(LcUXMLStream *stream)
{
    // The qualified names bypass virtual dispatch; an unqualified call would come straight back to
    // this override.
    LcOpAnonView::SerialiseContentsXML(stream);
    LcOpSavedView::SerialiseContentsXML(stream);
    stream->ChildElement(kRedlines, LcOpRedlineList::elementCallback, &m_redlines);
}

int LcOpView::Initialise()
{
    // Only the call that actually starts the component starts the others; later calls just add to
    // its count.
    if (s_component.Initialise("LcOpView", "zukernel views/LcOpView.cpp")) {
        LcUError::Initialise();
        LcUString::Initialise();
        LcOpRedline::Initialise();
        LcOpElementRecord::Initialise();
    }
    return 1;
}

int LcOpView::Terminate()
{
    if (s_component.Terminate()) {
        // The components are stopped in the reverse of their starting order, so error reporting,
        // started first, outlasts the rest.
        LcOpElementRecord::Terminate();
        LcOpRedline::Terminate();
        LcUString::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOpView::IsInitialised()
{
    return s_component.IsInitialised();
}

const LcUComponent *LcOpView::GetComponent()
{
    return &s_component;
}

// With an operator new in each base, the lookup for this class would be ambiguous without its own.
// A null result is passed on to the caller of new, since the function is noexcept.
void *LcOpView::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc((unsigned)size, kAlignment);
}

void LcOpView::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}
