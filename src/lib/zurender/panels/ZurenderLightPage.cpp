// The light page: the light manager's page and the viewer's light glyphs.
#include "panels/ZurenderLightPage.h"

#include "custom/ZurenderCustomRender.h"
#include "panels/ZurenderLightManager.h"
#include "runtime/ZurenderRuntime.h"

// Ties the viewer's light glyphs to the page's visibility: the show and hide events call the
// activate and deactivate methods, which reach the custom render's switch through the manager's
// runtime.
ZurenderLightPage::ZurenderLightPage(int templateId, LcOpState *state, ZurenderLightManager *manager,
                                     QWidget *parent)
    : ZurenderPage(templateId, state, manager, parent), m_light_manager(manager)
{}

ZurenderRuntime *ZurenderLightPage::Runtime() const
{
    return m_light_manager ? m_light_manager->GetRuntime() : nullptr;
}

int ZurenderLightPage::OnSetActive()
{
    // Runtime and custom render are looked up on each call, so a page with no manager, or one
    // whose runtime is not there, changes nothing and still answers 1.
    if (ZurenderRuntime *runtime = Runtime())
        if (ZurenderCustomRender *custom = runtime->GetCustomRender())
            custom->SetLightPageActive(1);
    return 1;
}

int ZurenderLightPage::OnKillActive()
{
    if (ZurenderRuntime *runtime = Runtime())
        if (ZurenderCustomRender *custom = runtime->GetCustomRender())
            custom->SetLightPageActive(0);
    return 1;
}

void ZurenderLightPage::showEvent(QShowEvent *event)
{
    ZurenderPage::showEvent(event);
    OnSetActive();
}

void ZurenderLightPage::hideEvent(QHideEvent *event)
{
    OnKillActive();
    ZurenderPage::hideEvent(event);
}
