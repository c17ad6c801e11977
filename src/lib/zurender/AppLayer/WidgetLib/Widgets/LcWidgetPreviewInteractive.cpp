/*
 * Sets up a preview for picking and redirects its mouse input: depending on the select mode, a
 * button release goes to the base preview or becomes a click action on the session view.
 */
#include "Widgets/LcWidgetPreviewInteractive.h"

#include "Api/LfRouting.h"

#include "lisesman.h"
#include "sn_api.h"

unsigned LcWidgetPreviewInteractive::Create(void *parent, const char *name, unsigned long long style)
{
    unsigned result = LcWidget::Create(parent, name, style);
    if (result & 2)
        return result;
    // Each result overwrites the one before, so a failure in the first four settings is not
    // reported and does not stop the later ones.
    result = SetPreviewObject(253);
    result = EnableActiveUpdate(1);
    result = UseModelView(0);
    result = SetSessionViewStyle(0x40800344);
    result = SetMouseAction(0);
    return result;
}

unsigned LcWidgetPreviewInteractive::OnLButtonUp(int x, int y)
{
    if (!m_selectMode)
        return LcWidgetPreview::OnLButtonUp(x, y);
    // Without a session view the release is dropped, and the base preview does not see it either.
    if (_LtEntity *view = GetSessionView()) {
        LtData arguments[3] = {RlDataNat32(static_cast<LtNat32>(x)), RlDataNat32(static_cast<LtNat32>(y)),
                               RlDataNat32(kPickFlag, LtTypeBitfield)};
        LiEntityAction(view, kClickAction, arguments);
    }
    return 0;
}

unsigned LcWidgetPreviewInteractive::OnPostMouseAction(unsigned code)
{
    // Only code 0 notifies the parent; other codes are ignored.
    if (code == 0)
        if (QWidget *window = GetWindow())
            LfSendGenMsgToParent(window, 0xC0004, nullptr, nullptr, nullptr, 0);
    return 0;
}
