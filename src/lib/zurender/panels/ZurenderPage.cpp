// A sheet page holding one tree-and-list manager.
#include "panels/ZurenderPage.h"

#include "panels/ZurenderManager.h"

#include <QResizeEvent>
#include <QShowEvent>

ZurenderPage::ZurenderPage(int templateId, LcOpState *state, ZurenderManager *manager, QWidget *parent)
    : LcOmResizablePropertyPage(templateId, parent), m_state(state), m_manager(manager)
{}

ZurenderPage::~ZurenderPage()
{
    // The manager's widgets live in the page's window: they go first.
    if (m_manager)
        m_manager->DestroyWidgets();
}

int ZurenderPage::OnInitDialog()
{
    if (m_initialised)
        return 1;
    m_initialised = 1;
    if (!m_manager)
        return 1;
    if (m_manager->Create(this, "", ZurenderManager::kWidgetStyle) != 0)
        return 1;
    if (QWidget *window = m_manager->GetWindow()) {
        window->setGeometry(rect());
        // Every side anchored: the manager follows the page's size.
        using namespace LcOmDlgItemEnum;
        AddControl(window, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, 0);
        window->show();
    }
    return 1;
}

void ZurenderPage::resizeEvent(QResizeEvent *event)
{
    LcOmResizablePropertyPage::resizeEvent(event);
    if (QWidget *window = m_initialised && m_manager ? m_manager->GetWindow() : nullptr)
        window->setGeometry(rect());
}

void ZurenderPage::showEvent(QShowEvent *event)
{
    OnInitDialog();
    LcOmResizablePropertyPage::showEvent(event);
}
