#pragma once
// ZurenderSceneryPage: the sheet's scenery page, the scenery manager's
// page. Its list shows the review's foreground and background, its tree
// the scenery library; made, it shows what the review holds.
#include "panels/ZurenderPage.h"

class ZurenderSceneryManager;

class ZurenderSceneryPage : public ZurenderPage
{
public:
    static constexpr int kTemplate = 911;

    // manager is not owned.
    ZurenderSceneryPage(LcOpState *state, ZurenderSceneryManager *manager, QWidget *parent = nullptr);
    ~ZurenderSceneryPage() override = default;
    ZurenderSceneryPage(const ZurenderSceneryPage &) = delete;
    ZurenderSceneryPage &operator=(const ZurenderSceneryPage &) = delete;

    // Makes the manager in the page, then puts the review's foreground and
    // background into its list without an edit: 1.
    int OnInitDialog() override;
    ZurenderSceneryManager *GetSceneryManager() const { return m_scenery_manager; }

private:
    ZurenderSceneryManager *m_scenery_manager;
};
