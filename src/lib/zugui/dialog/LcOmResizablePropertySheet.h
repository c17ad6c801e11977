#pragma once
// LcOmResizablePropertySheet: a property sheet (tabs of pages over OK,
// Cancel, Apply and Help) that, when made resizable, lets its tab control
// grow with the window and its buttons follow the bottom-right corner, with
// the same minimum size, size grip and remembered placement as
// LcOmResizableDialog. The standard controls carry their usual ids: 12320
// the tab control, 12321 Apply, 1 OK, 2 Cancel, 9 Help.

#include <QDialog>

#include "dialog/LcOmDlgItemResizer.h"

class QTabWidget;
class LcOmResizablePropertyPage;

class LcOmResizablePropertySheet : public QDialog
{
public:
    enum
    {
        eIDOK = 1,
        eIDCANCEL = 2,
        eIDHELP = 9,
        eIDTAB = 12320,
        eIDAPPLY = 12321
    };

    LcOmResizablePropertySheet(const char *name, int resizable, QWidget *parent = nullptr);
    ~LcOmResizablePropertySheet() override;

    void AddPage(LcOmResizablePropertyPage *page, const QString &title);
    void SetMinSize(unsigned width, unsigned height);
    void GetPageRect(QRect *out) const;
    static int IsValidRect(const QRect &rect);
    virtual int OnInitDialog();

    QTabWidget *GetTabControl() const { return m_tabs; }
    LcOmDlgItemResizer &GetResizer() { return m_resizer; }
    QRect GetPlacement() const { return m_placement; }

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *ActivePage() const;

    LcOmDlgItemResizer m_resizer;
    QRect m_initialClient;
    QRect m_pageRect;
    QRect m_sizeGrip;
    unsigned m_minWidth = 0, m_minHeight = 0;
    int m_initialising = 0;
    int m_initialised = 0;
    QRect m_placement{0, 0, 100, 100};
    QByteArray m_name;
    bool m_hasName;
    int m_resizable;
    QTabWidget *m_tabs;
};
