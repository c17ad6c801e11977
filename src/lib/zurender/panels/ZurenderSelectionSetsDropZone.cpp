// The drop zone over the selection-sets bar's list.
#include "panels/ZurenderSelectionSetsDropZone.h"

#include "frame/LcOmFrame.h"
#include "lists/LcOmListCtrl.h"
#include "sets/LcOmSelectionSetBar.h"

#include "selection/LcOpSelection.h"
#include "selection/LcOpSelectionSet.h"
#include "selection/LcOpSelectionSetList.h"

#include <QApplication>

#include <algorithm>

namespace
{
LcOmFrame *MainFrame()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *frame = dynamic_cast<LcOmFrame *>(widget))
            return frame;
    return nullptr;
}
} // namespace

ZurenderSelectionSetsDropZone::ZurenderSelectionSetsDropZone(ZurenderStateFacade *facade)
    : ZurenderModelDropZone(facade)
{
    Place();
}

ZurenderSelectionSetsDropZone::ZurenderSelectionSetsDropZone(ZurenderStateFacade *facade,
                                                             LcOmSelectionSetBar *bar)
    : ZurenderModelDropZone(facade), m_bar(bar), m_barGiven(true)
{
    Place();
}

LcOmSelectionSetBar *ZurenderSelectionSetsDropZone::GetBar() const
{
    if (m_barGiven)
        return m_bar;
    LcOmFrame *frame = MainFrame();
    return frame ? frame->GetSelectionSetsBar() : nullptr;
}

LcOmListCtrl *ZurenderSelectionSetsDropZone::GetList() const
{
    LcOmSelectionSetBar *bar = GetBar();
    return bar ? bar->GetList() : nullptr;
}

void ZurenderSelectionSetsDropZone::Place()
{
    LcOmListCtrl *list = GetList();
    QObject *viewport = list ? list->viewport() : nullptr;
    if (viewport != GetWatched())
        Watch(viewport);
}

void ZurenderSelectionSetsDropZone::SaveSelection()
{
    if (m_rows)
        return;
    if (LcOmListCtrl *list = GetList())
        m_rows = std::make_unique<std::vector<int>>(list->GetSelectedItems());
    // The review's selection too: the marks' union, written back as it was.
    ZurenderModelDropZone::SaveSelection();
}

void ZurenderSelectionSetsDropZone::ForgetSelection()
{
    m_rows.reset();
    ZurenderModelDropZone::ForgetSelection();
}

void ZurenderSelectionSetsDropZone::RestoreSelection(int forget)
{
    // The review's selection first (no undo step); the bar, which unmarks
    // its sets when the selection is made elsewhere, then shows the saved
    // marks again without writing the review.
    ZurenderModelDropZone::RestoreSelection(0);
    LcOmSelectionSetBar *bar = GetBar();
    if (m_rows && bar)
        bar->MarkItems(*m_rows, 1);
    if (forget)
        ForgetSelection();
}

bool ZurenderSelectionSetsDropZone::MakeCurrent(int row)
{
    LcOmSelectionSetBar *bar = GetBar();
    const LcOpSelectionSetList *sets = bar ? bar->GetCurrentSetList() : nullptr;
    LcOpState *state = GetState();
    if (!sets || !state || row < 0 || row >= sets->Size())
        return false;
    // The set's items (a search set's found anew) become the selection
    // without an undo step: hovering is no edit.
    LcOpSelectionSet *set = const_cast<LcOpSelectionSet *>((*sets)[row]);
    const LcOpSelection items = set->m_content.GetSelection(state);
    WriteSelection(items);
    bar->MarkItems({row}, 1);
    return true;
}

int ZurenderSelectionSetsDropZone::TrackTarget(int x, int y)
{
    LcOmListCtrl *list = GetList();
    const int row = list ? list->HitTest(QPoint(x, y)) : -1;
    if (row < 0) {
        m_overItem = 0;
        return m_overItem;
    }
    const std::vector<int> selected = list->GetSelectedItems();
    if (std::find(selected.begin(), selected.end(), row) == selected.end()) {
        const bool inSaved = m_rows && std::find(m_rows->begin(), m_rows->end(), row) != m_rows->end();
        if (m_rows && m_rows->size() > 1 && inSaved)
            RestoreSelection(0);
        else
            MakeCurrent(row);
    }
    m_overItem = 1;
    // Near an edge the list scrolls one set further.
    const int height = list->viewport()->height();
    if (y <= height / 15 && row > 0)
        list->EnsureVisible(row - 1);
    else if (y >= height - height / 15 && row + 1 < list->GetItemCount())
        list->EnsureVisible(row + 1);
    return m_overItem;
}
