#pragma once
// ZurenderLightPage: the sheet's light page, the light manager's page.
// While it is the front page the viewer draws the lights' glyphs and lets
// the user drag them.
#include "panels/ZurenderPage.h"

class ZurenderLightManager;
class ZurenderRuntime;

class ZurenderLightPage : public ZurenderPage
{
public:
    static constexpr int kTemplate = 910;

    // manager is not owned.
    ZurenderLightPage(int templateId, LcOpState *state, ZurenderLightManager *manager,
                      QWidget *parent = nullptr);
    ~ZurenderLightPage() override = default;
    ZurenderLightPage(const ZurenderLightPage &) = delete;
    ZurenderLightPage &operator=(const ZurenderLightPage &) = delete;

    // The custom render's light-page switch, on while the page is shown:
    // 1.
    int OnSetActive();
    int OnKillActive();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ZurenderRuntime *Runtime() const;

    ZurenderLightManager *m_light_manager;
};
