#pragma once
// ZurenderRenderPage: the render page of the module's sheet: the render
// manager's tree and list, and under them the automatic-exposure box
// (control 15185), whose clicks the manager turns into one kernel edit
// each.
#include "panels/ZurenderPage.h"

class QCheckBox;
class ZurenderRenderManager;

class ZurenderRenderPage : public ZurenderPage
{
public:
    static constexpr int kTemplate = 915;
    static constexpr unsigned kExposureBox = 15185;
    // The text key of the box.
    static constexpr const char *kExposureTextKey = "zurender_render_auto_exposure";

    ZurenderRenderPage(LcOpState *state, ZurenderRenderManager *manager, QWidget *parent = nullptr);
    ~ZurenderRenderPage() override;

    int OnInitDialog() override;
    QCheckBox *ExposureBox() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();
    ZurenderRenderManager *m_renderManager;
    QCheckBox *m_box = nullptr;
};
