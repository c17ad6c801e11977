#pragma once
// ZurenderPage: a page of the module's sheet that hosts one manager (the
// tree-and-list container) and keeps it sized to the page. The manager is
// created in the page's first initialisation, filling the page.
#include "dialog/LcOmResizablePropertyPage.h"

class LcOpState;
class ZurenderManager;

class ZurenderPage : public LcOmResizablePropertyPage
{
public:
    // manager is not owned.
    ZurenderPage(int templateId, LcOpState *state, ZurenderManager *manager, QWidget *parent = nullptr);
    ~ZurenderPage() override;
    ZurenderPage(const ZurenderPage &) = delete;
    ZurenderPage &operator=(const ZurenderPage &) = delete;

    // Creates the manager in the page, once: 1.
    virtual int OnInitDialog();
    int IsInitialised() const { return m_initialised; }

    LcOpState *GetState() const { return m_state; }
    ZurenderManager *GetManager() const { return m_manager; }

protected:
    void showEvent(QShowEvent *event) override;
    // The manager fills the page whatever its size.
    void resizeEvent(QResizeEvent *event) override;

private:
    LcOpState *m_state;
    ZurenderManager *m_manager;
    int m_initialised = 0;
};
