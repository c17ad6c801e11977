#pragma once
// ZurenderMaterialEditPage: the material page of the material edit
// dialog's sheet: one material edit container filling the page, made when
// the page is first initialised.
#include "dialog/LcOmResizablePropertyPage.h"
#include "panels/ZurenderMaterialEditManager.h"

class ZurenderMaterialEditPage : public LcOmResizablePropertyPage
{
public:
    static constexpr int kTemplate = 102;

    explicit ZurenderMaterialEditPage(QWidget *parent = nullptr);
    ~ZurenderMaterialEditPage() override;
    ZurenderMaterialEditPage(const ZurenderMaterialEditPage &) = delete;
    ZurenderMaterialEditPage &operator=(const ZurenderMaterialEditPage &) = delete;

    // Makes the container in the page once: 1.
    int OnInitDialog();
    int IsInitialised() const { return m_initialised; }
    ZurenderMaterialEditManager &GetManager() { return *m_manager; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZurenderMaterialEditManager *m_manager;
    int m_initialised = 0;
};
