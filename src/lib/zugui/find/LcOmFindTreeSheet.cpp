/*
 * Carries a change of scope made in the sheet's trees over to the review's find specification. The
 * trees work on the sheet's selection and on the locator handed over in the constructor, and
 * PostUpdate compares these with the scope the review keeps. A difference becomes one named edit;
 * an equal scope leaves the review untouched. During the write a flag and the grid's self-update
 * mark are up, and both must come down again at the end.
 */
#include "find/LcOmFindTreeSheet.h"

#include "find/LcOmFindObject.h"
#include "find/LcOpFindSelection.h"
#include "standard/LcOpFindSpecElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// One scope write at a time in the whole process: the write's own
// notifications must not start another.
int g_writing_scope = 0;

} // namespace

LcOmFindTreeSheet::LcOmFindTreeSheet(LcOmFindObject *owner)
    : LcOmSelectionTreePropertySheet(kName, 0), m_owner(owner)
{
    SetSelectionLocator(&m_locator);
}

LcOmFindTreeSheet::~LcOmFindTreeSheet() = default;

void LcOmFindTreeSheet::PostUpdate()
{
    LcOpState *state = m_owner ? m_owner->GetBarState() : nullptr;
    // Without conditions there is no search to keep a scope with, so the change stays in the
    // sheet.
    if (g_writing_scope || !state || m_owner->GetFindSpec().GetNumConditions() == 0)
        return;
    g_writing_scope = 1;
    LcOmFindList &grid = m_owner->GetGrid();
    grid.SetSelfUpdate(1);
    const LcOpSelection none;
    const LcOpSelection &shown = GetSelection() ? *GetSelection() : none;
    const LcOpFindSpecElement *element = LcOpFindSpecElement::Get(state);
    const LcOpFindSelection *kept = element ? &element->Get().GetSelection() : nullptr;
    bool equal = false;
    // A locator with paths takes precedence over the explicit selection, and the kept scope must
    // be of the same kind to count as equal. A kept selection of three items against a locator
    // with one path is therefore a difference.
    if (m_locator.GetNumPaths() > 0)
        equal = kept && kept->GetLocator().GetNumPaths() > 0 && kept->GetLocator() == m_locator;
    else
        equal = kept && kept->GetLocator().IsEmpty() && kept->GetExplicitSelection() == shown;
    if (!equal) {
        LcUWideStringBuffer text;
        LcOmWin32BasicString::LoadResString(kUndoScope, &text);
        state->BeginEditW(text.GetString());
        {
            // The inner block releases the lock before the edit ends. EndEdit runs even when no
            // lock was obtained, so the BeginEditW above is matched.
            LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), state, 0);
            LcOpFindSpecElement *edited = lock.IsLocked() ? LcOpFindSpecElement::Edit(state, lock) : nullptr;
            if (edited) {
                LcOpFindSelection scope;
                if (m_locator.GetNumPaths() > 0)
                    scope.SetLocator(m_locator);
                else
                    scope.SetExplicitSelection(shown);
                edited->Edit()->SetSelection(scope);
            }
        }
        state->EndEdit();
    }
    grid.SetSelfUpdate(0);
    g_writing_scope = 0;
}
