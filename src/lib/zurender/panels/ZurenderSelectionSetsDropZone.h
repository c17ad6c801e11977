#pragma once
// ZurenderSelectionSetsDropZone: the model drop zone over the list of the
// selection-sets bar. While a material is dragged over the list, the set
// under the pointer becomes the current one (the review selection its
// items), unless it is already marked or belongs to the marked sets the
// user had when the drag entered, which then stay; near the list's top or
// bottom edge the list scrolls one set. Leaving the list marks the user's
// sets again. The zone writes the selection itself, without undo steps,
// and marks the sets quietly, so a drag leaves nothing on the undo list but
// the drop's assignment.
//
// The zone finds the bar through the application's main frame; a zone made
// for a given bar uses that one.
#include "panels/ZurenderModelDropZone.h"

#include <vector>

class LcOmListCtrl;
class LcOmSelectionSetBar;

class ZurenderSelectionSetsDropZone : public ZurenderModelDropZone
{
public:
    // The bar of the main frame (none: the zone takes nothing).
    explicit ZurenderSelectionSetsDropZone(ZurenderStateFacade *facade);
    ZurenderSelectionSetsDropZone(ZurenderStateFacade *facade, LcOmSelectionSetBar *bar);

    void Place() override;
    void SaveSelection() override;
    void ForgetSelection() override;
    void RestoreSelection(int forget) override;
    int TrackTarget(int x, int y) override;

    // The rows that were marked when the drag entered, null when none are
    // saved.
    const std::vector<int> *GetSavedRows() const { return m_rows.get(); }
    int IsOverItem() const { return m_overItem; }

protected:
    ~ZurenderSelectionSetsDropZone() override = default;

private:
    LcOmSelectionSetBar *GetBar() const;
    LcOmListCtrl *GetList() const;
    // The set of the row becomes the review's selection, marked alone.
    bool MakeCurrent(int row);

    LcOmSelectionSetBar *m_bar = nullptr;
    bool m_barGiven = false;
    std::unique_ptr<std::vector<int>> m_rows;
    int m_overItem = 0;
};
