#pragma once
// LcWidgetSceneryEditorBasic2 (widget type 77): the scenery chooser, a list
// of the session's sceneries above a scaling window; choosing one gives the
// session's current scenery its kind.
#include "Widgets/LcWidgetCWndContainer.h"

class LcWidgetSceneryEditorBasic2 : public LcWidgetCWndContainer
{
public:
    static constexpr unsigned short kType = 77;
    static constexpr unsigned long long kStockBit = 0x80000000ull;

    LcWidgetSceneryEditorBasic2() { SetType(kType); }
    ~LcWidgetSceneryEditorBasic2() override = default;
    LcWidgetSceneryEditorBasic2(const LcWidgetSceneryEditorBasic2 &) = default;
    LcWidgetSceneryEditorBasic2 &operator=(const LcWidgetSceneryEditorBasic2 &) = default;

    // Adds the stock sceneries (none, box, cyclorama, spherical) to the
    // session's scenery folder, each once.
    unsigned AddDefaultScenery(int on) { return LfWidgetFlag(*this, kStockBit, on); }
};
