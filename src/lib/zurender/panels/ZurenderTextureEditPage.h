#pragma once
// ZurenderTextureEditPage: the texture page of the material edit dialog's
// sheet, shown only while the edited material has a texture space: one
// texture edit container filling the page. An entity handed over before
// the page is initialised waits and is shown once the container exists.
#include "dialog/LcOmResizablePropertyPage.h"
#include "panels/ZurenderTextureEditManager.h"

class ZurenderMaterialEditDialog;
struct _LtEntity;

class ZurenderTextureEditPage : public LcOmResizablePropertyPage
{
public:
    static constexpr int kTemplate = 917;

    explicit ZurenderTextureEditPage(QWidget *parent = nullptr);
    ~ZurenderTextureEditPage() override;
    ZurenderTextureEditPage(const ZurenderTextureEditPage &) = delete;
    ZurenderTextureEditPage &operator=(const ZurenderTextureEditPage &) = delete;

    int OnInitDialog();
    int IsInitialised() const { return m_initialised; }
    void SetDialog(ZurenderMaterialEditDialog *dialog);
    void SetTextureSpaceEntity(_LtEntity *entity);
    _LtEntity *GetPendingEntity() const { return m_pending; }
    ZurenderTextureEditManager &GetManager() { return *m_manager; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZurenderTextureEditManager *m_manager;
    ZurenderMaterialEditDialog *m_dialog = nullptr;
    _LtEntity *m_pending = nullptr;
    int m_initialised = 0;
};
