#pragma once
// LcWidgetArchiveManager (widget type 78): the archive manager, a
// container with a tree and a list of the archives' entities and a tool
// bar whose buttons it hands to its window.
// Every option acts on the created window and answers 0x40000082 before.
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LfWidgetChannels.h"

class LcToolBar;
class LcWidgetListCtrl;
class LcWidgetTreeCtrl;

class LcWidgetArchiveManager : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 78;

    LcWidgetArchiveManager() { SetType(kType); }
    ~LcWidgetArchiveManager() override = default;

    unsigned SetArchiveType(unsigned value) { return LfWidgetCodeWord(*this, 0x4E0000, value); }
    unsigned SetLevel(unsigned value) { return LfWidgetCodeWord(*this, 0x4E0001, value); }
    unsigned SetToolbarConfiguration(unsigned value) { return LfWidgetCodeWord(*this, 0x4E0002, value); }
    unsigned AddEntityAsReadOnlyReference(_LtEntity *entity) { return LfWidgetCode(*this, 0x4E0004, entity); }
    unsigned SetEntityFilter(_LtEntityMask *mask) { return LfWidgetCode(*this, 0x10002, mask); }
    // The first tree (type 6) or list (type 5) inside the window, or null.
    LcWidgetTreeCtrl *GetTreeCtrl() const;
    LcWidgetListCtrl *GetListCtrl() const;
    // Hands the tool bar's button to the window (its LFM_ButtonPress); 0.
    unsigned OnButtonPress(LcToolBar &bar, unsigned button) override;
    // The tree and list the container makes: plain framework ones (null
    // when memory runs out).
    virtual LcWidgetTreeCtrl *NewTreeCtrl();
    virtual LcWidgetListCtrl *NewListCtrl();
};
