#pragma once
// LcOmFindTreeSheet: the sheet of model trees in the find-items bar, where
// the user chooses the items to search in. Its trees edit the sheet's own
// selection and locator, not the review's selection. When the user changes
// the scope while the bar's specification has conditions, the scope is
// written into the review's find specification as an edit of its own, so
// it is kept with the conditions.

#include "find/LcOpFindSelectionLocator.h"
#include "seltree/LcOmSelectionTreePropertySheet.h"

class LcOmFindObject;

class LcOmFindTreeSheet : public LcOmSelectionTreePropertySheet
{
public:
    // The sheet's name, also the settings section of its last tab.
    static constexpr const char *kName = "Find Tree Sheet";
    // The undo text of a scope written into the find specification.
    static constexpr unsigned kUndoScope = 13250;

    explicit LcOmFindTreeSheet(LcOmFindObject *owner);
    ~LcOmFindTreeSheet() override;

    // A tree changed the scope.
    void PostUpdate() override;

    LcOpFindSelectionLocator &GetLocator() { return m_locator; }

private:
    LcOmFindObject *m_owner;
    LcOpFindSelectionLocator m_locator;
};
