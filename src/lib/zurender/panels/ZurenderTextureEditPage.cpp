// The material edit dialog's texture page.
#include "panels/ZurenderTextureEditPage.h"

#include "scope/ZurenderResourceScope.h"

#include <QResizeEvent>

// Hosts one texture edit container as a page and keeps it at the page's full size. The manager
// object exists from construction, but its window is made by OnInitDialog, so until then an entity
// can only be parked in m_pending.
ZurenderTextureEditPage::ZurenderTextureEditPage(QWidget *parent)
    : LcOmResizablePropertyPage(kTemplate, parent), m_manager(new ZurenderTextureEditManager)
{}

ZurenderTextureEditPage::~ZurenderTextureEditPage()
{
    // Inner parts go first: the editor, then the window around it, then the manager whose pointer
    // gives access to both.
    m_manager->DestroyWidgets();
    delete m_manager->GetWindow();
    delete m_manager;
}

void ZurenderTextureEditPage::SetDialog(ZurenderMaterialEditDialog *dialog)
{
    m_dialog = dialog;
    m_manager->SetDialog(dialog);
}

int ZurenderTextureEditPage::OnInitDialog()
{
    // A repeated call must not create a second container; it reports 1 like the first.
    if (m_initialised)
        return 1;
    {
        ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
        m_manager->Create(this, "", ZurenderTextureEditManager::kWidgetStyle);
    }
    if (QWidget *window = m_manager->GetWindow()) {
        window->setGeometry(rect());
        AddControl(window, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
                   LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR);
    }
    m_initialised = 1;
    if (m_pending) {
        m_manager->SetEditedEntity(m_pending);
        m_pending = nullptr;
    }
    return 1;
}

void ZurenderTextureEditPage::SetTextureSpaceEntity(_LtEntity *entity)
{
    if (m_initialised) {
        m_manager->SetEditedEntity(entity);
        m_pending = nullptr;
    } else {
        // Only the latest entity waits: after A and then B, initialisation shows B, and a null
        // call clears the wait.
        m_pending = entity;
    }
}

void ZurenderTextureEditPage::resizeEvent(QResizeEvent *event)
{
    LcOmResizablePropertyPage::resizeEvent(event);
    // A resize can come before OnInitDialog, when there is no container window yet.
    if (QWidget *window = m_manager->GetWindow())
        window->setGeometry(rect());
}
