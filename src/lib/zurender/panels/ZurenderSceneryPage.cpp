// The scenery page: the scenery manager's page.
#include "panels/ZurenderSceneryPage.h"

#include "panels/ZurenderSceneryManager.h"

ZurenderSceneryPage::ZurenderSceneryPage(LcOpState *state, ZurenderSceneryManager *manager, QWidget *parent)
    : ZurenderPage(kTemplate, state, manager, parent), m_scenery_manager(manager)
{}

int ZurenderSceneryPage::OnInitDialog()
{
    // Read before the base call, which may change the answer. The list is filled only on the first
    // initialisation; a later call leaves the entries as they are.
    const int first = !IsInitialised();
    const int result = ZurenderPage::OnInitDialog();
    if (first && m_scenery_manager) {
        m_scenery_manager->RefreshForeground();
        m_scenery_manager->RefreshBackground();
    }
    return result;
}
