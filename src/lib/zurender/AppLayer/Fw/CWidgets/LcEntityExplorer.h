#pragma once
// LcEntityExplorer: a container of an entity tree and an entity list, side
// by side or one above the other. Selecting an entity in the tree lists it
// in the list; the explorer keeps the directory the list shows, so that
// opening that directory's own entry (or its ".." item) in the list moves
// the list up to the directory's parent.
#include "CWidgets/LcCWndContainer.h"

class LcWidgetListCtrl;
class LcWidgetTreeCtrl;

class LcEntityExplorer : public LcCWndContainer
{
public:
    static constexpr unsigned kVerticalControl = 0xF0000, kTreeValue = 3, kListValue = 4;
    static constexpr double kListFraction = 0.35;

    explicit LcEntityExplorer(unsigned long long style, QWidget *parent = nullptr);
    ~LcEntityExplorer() override;

    // Makes the tree and the list inside the window: 0 when either cannot
    // be made, else 1.
    int Create();
    unsigned CalcSize(int resize);

    LcWidgetTreeCtrl *Tree() const { return m_tree; }
    LcWidgetListCtrl *List() const { return m_list; }
    bool IsVertical() const { return m_vertical != 0; }
    _LtEntity *Directory() const { return m_directory; }

    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int redraw) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int redraw) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_ParentNotify(unsigned kind) override;
    unsigned LFM_GetValue(unsigned id, LtData *value) override;

    // The creator of widget type 15.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

private:
    // Gives the list an entity it may not take by itself.
    void FeedList(_LtEntityRef *chain, _LtEntity *entity);
    bool FromList(void *window) const;

    LcWidgetTreeCtrl *m_tree = nullptr;
    LcWidgetListCtrl *m_list = nullptr;
    int m_vertical = 0;
    int m_settingGuard = 0;
    _LtEntity *m_directory = nullptr;
};
