// The material edit dialog's material page.
#include "panels/ZurenderMaterialEditPage.h"

#include "scope/ZurenderResourceScope.h"

#include <QResizeEvent>

// Keeps one material edit container over the whole page. The constructor makes only the manager
// object, OnInitDialog makes its window, and resizeEvent fits that window to the page, which it
// skips while there is none.
ZurenderMaterialEditPage::ZurenderMaterialEditPage(QWidget *parent)
    : LcOmResizablePropertyPage(kTemplate, parent), m_manager(new ZurenderMaterialEditManager)
{}

ZurenderMaterialEditPage::~ZurenderMaterialEditPage()
{
    m_manager->DestroyWidgets();
    delete m_manager->GetWindow();
    delete m_manager;
}

int ZurenderMaterialEditPage::OnInitDialog()
{
    if (m_initialised)
        return 1;
    // Set before Create, so a container that failed is not tried again; the page still answers 1.
    m_initialised = 1;
    {
        ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
        m_manager->Create(this, "", ZurenderMaterialEditManager::kWidgetStyle);
    }
    if (QWidget *window = m_manager->GetWindow()) {
        window->setGeometry(rect());
        AddControl(window, LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR,
                   LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_ANCHOR);
    }
    return 1;
}

void ZurenderMaterialEditPage::resizeEvent(QResizeEvent *event)
{
    LcOmResizablePropertyPage::resizeEvent(event);
    if (QWidget *window = m_manager->GetWindow())
        window->setGeometry(rect());
}
