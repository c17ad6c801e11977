/*
 * Gives a plain widget rule-based layout by passing its resize and mouse events, along with the
 * registration calls, to one resizer; it keeps no placement and sets no minimum size.
 */
#pragma once
// LcOmResizablePropertyPage: a page of a property sheet whose controls follow
// the page's size through a LcOmDlgItemResizer, dividers included.

#include <QWidget>

#include "dialog/LcOmDlgItemResizer.h"

class LcOmResizablePropertyPage : public QWidget
{
public:
    // templateId is only stored for GetTemplateId; the constructor creates no controls from it.
    explicit LcOmResizablePropertyPage(int templateId, QWidget *parent = nullptr);
    ~LcOmResizablePropertyPage() override;

    int AddControl(QWidget *control, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddControl(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                   LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    // The page's divider calls take control ids; to register one by widget pointer, go through
    // GetResizer().
    int AddHDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                    LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);
    int AddVDivider(int id, LcOmDlgItemEnum::RType left, LcOmDlgItemEnum::RType right,
                    LcOmDlgItemEnum::RType top, LcOmDlgItemEnum::RType bottom, unsigned flags = 0);

    LcOmDlgItemResizer &GetResizer() { return m_resizer; }
    int GetTemplateId() const { return m_templateId; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Holds all layout and divider state, separately for each page.
    LcOmDlgItemResizer m_resizer;
    int m_templateId;
};
