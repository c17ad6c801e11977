/*
 * Presents the comments attached to selection sets to the general comment code, one set at a time.
 * The plug-in supplies title, icons and change lock, and hands out an iterator over the list that
 * LcOmSelectionSetBar currently shows. The iterator's state is an index plus a cached pointer to
 * that set's comments, where null marks the end. Most queries go back to the bar, so without one
 * the iterator is at its end from the start.
 */
#include "sets/LcOmSelSetCommentPlugin.h"

#include <cstdint>

#include "box/LcLBox3f.h"
#include "comment/LcOpCommentRenumberer.h"
#include "selection/LcOpSelectionSetList.h"
#include "sets/LcOmSelectionSetBar.h"
#include "standard/LcOpSelectionSetsElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "vector/LcLPos3f.h"

LcOmSelSetCommentPlugin::LcOmSelSetCommentPlugin() : LcOmCommentPlugin(0, kName, 1) {}

const LcOmImageList *LcOmSelSetCommentPlugin::GetImageList()
{
    LcOmSelectionSetBar *bar = LcOmSelectionSetBar::GetBar();
    return bar ? &bar->GetSetIcons() : nullptr;
}

void LcOmSelSetCommentPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (!LcOmWin32BasicString::LoadResString(LcOmSelectionSetBar::kStringTitle, out))
        out->SetFromUTF8String("Selection Sets");
}

LcOpCommentIt *LcOmSelSetCommentPlugin::IBegin(LcOpState *)
{
    LcOmSelectionSetBar *bar = LcOmSelectionSetBar::GetBar();
    return new LcOmSelSetCommentIt(this, bar ? bar->GetCurrentSetList() : nullptr);
}

LcOpLock *LcOmSelSetCommentPlugin::INotifyLock(LcOpState *state, LcOpNotify *notify)
{
    const LcOpElementClass *sets = LcOpSelectionSetsElement::GetClass();
    if (!state || !sets)
        return nullptr;
    return state->Lock(sets, LcOpPluginEnum::Access(0), notify, 0u);
}

LcOmSelSetCommentIt::LcOmSelSetCommentIt(LcOmSelSetCommentPlugin *creator, const LcOpSelectionSetList *list)
    : LcOmCommentIt(creator), m_list(list)
{
    Fill();
}

// Must run after each change of m_index or m_list, because m_comments points into the list. With
// three sets, index 3 gives null.
void LcOmSelSetCommentIt::Fill()
{
    m_comments =
        m_list && m_index >= 0 && m_index < m_list->Size() ? &(*m_list)[m_index]->m_comments : nullptr;
}

void LcOmSelSetCommentIt::Next()
{
    ++m_index;
    Fill();
}

void *LcOmSelSetCommentIt::GetItem() const
{
    // The item is the selection set itself, not its comment list.
    return m_comments ? (*m_list)[m_index] : nullptr;
}

int LcOmSelSetCommentIt::GetBounds(LcLBox3f *box) const
{
    LcOmSelectionSetBar *bar = LcOmSelectionSetBar::GetBar();
    if (!m_comments || !bar || !box)
        return 0;
    // The set's content is resolved against the bar's state to get the items to measure.
    const LcOpSelection &items = (*m_list)[m_index]->m_content.GetSelection(bar->GetState());
    if (items.IsNoneSelected())
        return 0;
    // Measured into a local box, so the caller's box changes only when the answer is 1.
    LcLBox3f bounds = items.BoundingBox(0);
    if (bounds.IsEmpty())
        return 0;
    *box = bounds;
    return 1;
}

int LcOmSelSetCommentIt::GetPosition(LcLPos3f *position) const
{
    LcLBox3f box;
    if (!position || !GetBounds(&box))
        return 0;
    *position = box.GetCenter();
    return 1;
}

void LcOmSelSetCommentIt::GetText(LcUWideStringBuffer *text) const
{
    if (LcOmSelectionSetBar *bar = LcOmSelectionSetBar::GetBar())
        bar->GetViewName(m_index, text);
    else
        text->SetFromUTF8String(" ");
}

int LcOmSelSetCommentIt::GetIconMapping() const
{
    if (!m_comments)
        return 0;
    // An implicit set maps to 1 and any other to 0, which is also the answer at the end.
    return (*m_list)[m_index]->m_content.IsImplicit() ? 1 : 0;
}

// Starts at the current set and runs to the end of the list, so a call on a fresh iterator covers
// the sets from its first index on, and sets already passed keep their ids.
void LcOmSelSetCommentIt::Renumber(LcOpState *state, LcOpCommentRenumberer *renumberer)
{
    const LcOpElementClass *sets = LcOpSelectionSetsElement::GetClass();
    if (!state || !renumberer || !sets || !m_comments)
        return;
    // Held until the method returns, which covers both the edit and the refill at the end.
    LcOpAutoLock lock(sets, state, 0u);
    if (!lock.IsLocked())
        return;
    LcOpSelectionSetsElement *element = LcOpSelectionSetsElement::Edit(state, lock);
    if (!element)
        return;
    LcOpSelectionSetList *list = element->Edit();
    for (int i = m_index; i < list->Size(); ++i) {
        LcOpCommentList &comments = (*list)[i]->m_comments;
        for (int c = 0; c < comments.Size(); ++c) {
            std::uint64_t id = 0;
            // A comment the renumberer has no new id for keeps its old one.
            if (renumberer->GetNewId(comments[c]->GetId(), &id))
                comments[c]->SetId(id);
        }
    }
    // The edit may have given the element a list of its own.
    m_list = &element->Get();
    // Refreshes m_comments, which may still point into the list used before the edit.
    Fill();
}

void LcOmSelSetCommentIt::MakeCurrent(int comment)
{
    if (LcOmSelectionSetBar *bar = LcOmSelectionSetBar::GetBar())
        bar->MakeCurrent(m_index, comment);
}
