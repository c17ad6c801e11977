/*
 * Keeps what a find searches in, either as an explicit selection or as a locator that is resolved
 * into a selection on demand. Both forms share m_selection: with an empty locator it is the user's
 * data, otherwise it only holds the last resolved result. The setters therefore clear one side
 * whenever they set the other.
 */
#include "find/LcOpFindSelection.h"

#include "action/LcOpModelAction.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The first format version whose find selections carry their locator.
constexpr int kLocatorVersion = 60;

} // namespace

void LcOpFindSelection::SetLocator(const LcOpFindSelectionLocator &locator)
{
    m_selection.SelectNone();
    m_locator = locator;
}

void LcOpFindSelection::SetExplicitSelection(const LcOpSelection &selection)
{
    m_locator.Clear();
    m_selection = selection;
}

LcOpFindSelectionLocator *LcOpFindSelection::EditLocator()
{
    // The resolved result is dropped at this call only, so fetch the pointer again for edits made
    // after a later resolve.
    m_selection.SelectNone();
    return &m_locator;
}

LcOpSelection *LcOpFindSelection::EditExplicitSelection()
{
    // The selection is kept, so items resolved from the former locator become the starting point
    // of the explicit one.
    m_locator.Clear();
    return &m_selection;
}

void LcOpFindSelection::SelectAll()
{
    m_selection.SelectNone();
    m_locator.SetSelectAll();
}

void LcOpFindSelection::Clear()
{
    m_locator.Clear();
    m_selection.SelectNone();
}

bool LcOpFindSelection::operator==(const LcOpFindSelection &other) const
{
    return m_locator == other.m_locator && m_selection == other.m_selection;
}

void LcOpFindSelection::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    // An explicit selection follows every action. A resolved one is dropped on eVALIDATE, since
    // the locator can produce it again.
    if (m_locator.IsEmpty() || action->GetType() != LcOpModelAction::eVALIDATE)
        m_selection.UpdateModel(action);
    else
        m_selection.SelectNone();
}

void LcOpFindSelection::WriteContents(LcUWriteStream *stream) const
{
    // Older formats have no place for a locator, so they get the selection as it stands, without
    // resolving it first.
    if (stream->GetFormatVersion() < kLocatorVersion) {
        m_selection.WriteContents(stream);
        return;
    }
    LcUWideStringBuffer text;
    m_locator.WriteContents(&text);
    stream->WriteWideString(text);
    // The reader decides by the same test whether a selection follows the text, so both sides must
    // change together.
    if (m_locator.IsEmpty())
        m_selection.WriteContents(stream);
}

void LcOpFindSelection::ReadContents(LcUReadStream *stream, unsigned flags)
{
    m_selection.SelectNone();
    m_locator.Clear();
    if (stream->GetCurrentReadVersion() < kLocatorVersion) {
        m_selection.ReadContents(stream, flags);
        return;
    }
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    if (stream->IsError())
        return;
    if (!m_locator.ReadContents(text)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    if (m_locator.IsEmpty())
        m_selection.ReadContents(stream, 0);
}

void LcOpFindSelection::AddWritePathTK3(LcOaPathMap *map) const
{
    m_selection.AddWritePathTK3(map);
}

void LcOpFindSelection::WriteImplicitTK3(LcUWriteStream *stream, int flag, const LcOaPathMap *map) const
{
    // A locator is represented by an empty selection, so a selection record is written in either
    // case.
    if (m_locator.IsEmpty())
        m_selection.WriteImplicitTK3(stream, flag, map);
    else
        LcOpSelection().WriteImplicitTK3(stream, flag, map);
}

void LcOpFindSelection::ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned flags,
                                        const LcOaPathMap *map)
{
    m_locator.Clear();
    m_selection.ReadImplicitTK3(stream, partition, flags, map);
}

const LcOpSelection &LcOpFindSelection::GetSelection(LcOpState *state)
{
    // The outcome is not passed on here; callers that need it use ResolveSelection. The reference
    // returned is to the member, which later calls change.
    ResolveSelection(state);
    return m_selection;
}

int LcOpFindSelection::ResolveSelection(LcOpState *state)
{
    if (m_locator.IsEmpty())
        return 1;
    return m_locator.Resolve(state, &m_selection);
}
