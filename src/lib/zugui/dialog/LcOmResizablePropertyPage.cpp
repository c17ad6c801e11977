// Property pages laid out by the resizer.

#include "dialog/LcOmResizablePropertyPage.h"

#include <QMouseEvent>

LcOmResizablePropertyPage::LcOmResizablePropertyPage(int templateId, QWidget *parent)
    : QWidget(parent), m_templateId(templateId)
{
    // Without tracking, Qt delivers moves only while a button is held, and the resizer would not
    // see the pointer pass over a divider.
    setMouseTracking(true);
}

LcOmResizablePropertyPage::~LcOmResizablePropertyPage() = default;

int LcOmResizablePropertyPage::AddControl(QWidget *control, LcOmDlgItemEnum::RType left,
                                          LcOmDlgItemEnum::RType right, LcOmDlgItemEnum::RType top,
                                          LcOmDlgItemEnum::RType bottom, unsigned flags)
{
    return m_resizer.Add(control, left, right, top, bottom, flags);
}

// Looks the control up among the page's own children, so it must exist and carry its id before
// this call; otherwise 0 comes back and nothing is registered.
int LcOmResizablePropertyPage::AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                          LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                          unsigned flags)
{
    return m_resizer.Add(this, id, left, right, top, bottom, flags);
}

// Calling this again replaces the earlier horizontal divider; the vertical one is held separately.
int LcOmResizablePropertyPage::AddHDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                           LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                           unsigned flags)
{
    return m_resizer.AddHDivider(this, id, left, right, top, bottom, flags);
}

int LcOmResizablePropertyPage::AddVDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                                           LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom,
                                           unsigned flags)
{
    return m_resizer.AddVDivider(this, id, left, right, top, bottom, flags);
}

void LcOmResizablePropertyPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // There is no initialisation step to wait for: until a reference size is known the resizer
    // does nothing. The first registration fixes that size, so register controls while the page
    // still has its template size.
    m_resizer.Resize(this);
}

void LcOmResizablePropertyPage::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    m_resizer.OnSetCursor(this, at);
    // Only a press that begins a drag is kept from the base class.
    if (!m_resizer.OnLButtonDown(this, 0, at))
        QWidget::mousePressEvent(event);
}

void LcOmResizablePropertyPage::mouseMoveEvent(QMouseEvent *event)
{
    // The resizer sees the move first, and the base class gets it in any case.
    m_resizer.OnMouseMove(this, 0, event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void LcOmResizablePropertyPage::mouseReleaseEvent(QMouseEvent *event)
{
    // Passed on even when no drag is under way; the page keeps no drag state of its own.
    m_resizer.OnLButtonUp(this, 0, event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}
