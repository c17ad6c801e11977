#pragma once
// LcWidgetPreviewInteractive: the preview of the interactive entity
// locator. In select mode a left-button release asks the session view for
// a pick at the point (the kit answers with notification 508) instead of
// doing the preview's mouse action; a finished mouse action tells the
// parent that the widget changed (0xC0004).
#include "Widgets/LcWidgetPreview.h"
#include "lisystem.h"

class LcWidgetPreviewInteractive : public LcWidgetPreview
{
public:
    // The session view's programmatic click, and its flag that makes the
    // click a pick.
    static constexpr LtNat32 kClickAction = 0xB08005, kPickFlag = 0x10000;

    LcWidgetPreviewInteractive() = default;
    ~LcWidgetPreviewInteractive() override = default;

    // Creates the preview and sets it up for the locator: the preview
    // object 253, active update, no model view, session-view style
    // 0x40800344, mouse action 0; the last result.
    unsigned Create(void *parent, const char *name, unsigned long long style) override;
    void SetSelectMode(int mode) { m_selectMode = mode; }
    int GetSelectMode() const { return m_selectMode; }

    unsigned OnLButtonUp(int x, int y) override;
    unsigned OnPostMouseAction(unsigned code) override;

private:
    int m_selectMode = 0;
};
