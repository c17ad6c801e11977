#pragma once
// LcSceneryEditorBasic2: the container window of widget type 77. A list of
// the sceneries in the session's scenery folder sits above a scaling
// window (type 53) on the session's current scenery. Choosing a scenery in
// the list copies only its kind into the current scenery, which keeps its
// own parts, materials and size; choosing the kind it has already does
// nothing. The stock sceneries (one of each kind) are added on request,
// each found by name first so that none is added twice.
#include "CWidgets/LcCWndContainer.h"

#include <memory>

class LcWidget;
class LcWidgetListCtrl;
class LcWidgetSceneryScaling;

class LcSceneryEditorBasic2 : public LcCWndContainer
{
public:
    static constexpr unsigned long long kContainerStyle = 0x10261, kStockBit = 0x80000000ull;
    static constexpr unsigned kSceneryDirectory = 0xC08409, kCurrentScenery = 0xC08809;

    explicit LcSceneryEditorBasic2(QWidget *parent = nullptr);
    ~LcSceneryEditorBasic2() override;

    // Makes the list and the scaling window: 0, or the failure. A session
    // without a scenery folder gives an empty container.
    unsigned Create();
    void AddStockSceneries();
    // A scenery reported by the list.
    void Choose(_LtEntity *entity);

    _LtEntity *Directory() const;
    LcWidgetListCtrl *List() const { return m_list.get(); }
    LcWidgetSceneryScaling *Scaling() const { return m_scaling.get(); }
    bool AddsStock() const { return m_stock != 0; }

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override;

    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    int m_stock = 0;
    std::unique_ptr<LcWidgetListCtrl> m_list;
    std::unique_ptr<LcWidgetSceneryScaling> m_scaling;
};
