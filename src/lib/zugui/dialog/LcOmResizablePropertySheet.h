#pragma once
// LcOmResizablePropertySheet: a property sheet (tabs of pages over OK,
// Cancel, Apply and Help, or, as a wizard, pages one after the other over
// Back, Next, Finish, Cancel and Help) that, when made resizable, lets its
// tab control and pages grow with the window and its buttons follow the
// bottom-right corner, with the same minimum size, size grip and remembered
// placement as LcOmResizableDialog. The standard controls carry their usual
// ids: 12320 the tab control, 12321 Apply, 12323 Back, 12324 Next, 12325
// Finish, 12326 the line above a wizard's buttons, 12327 the line under a
// wizard's header (hidden: the wizard here has no header band), 1 OK,
// 2 Cancel, 9 Help.
//
// The pages are the sheet's own children, beside the tab control: the sheet
// places each of them at GetPageRect whenever it changes size, and a
// wizard's Back, Next and Finish place the page they bring up there too.
// Control+Tab or Control+Page Down shows the next tab, Control+Shift+Tab or
// Control+Page Up the previous one, whichever control of the sheet has the
// focus (a wizard takes no such keys).

#include <QDialog>
#include <vector>

#include "dialog/LcOmDlgItemResizer.h"

class QKeyEvent;
class QPushButton;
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
        eIDAPPLY = 12321,
        eIDBACK = 12323,
        eIDNEXT = 12324,
        eIDFINISH = 12325,
        eIDSUNKENLINE = 12326,
        eIDSUNKENLINEHEADER = 12327
    };

    LcOmResizablePropertySheet(const char *name, int resizable, QWidget *parent = nullptr);
    ~LcOmResizablePropertySheet() override;

    // Makes the sheet a wizard; only before it is first shown.
    void SetWizardMode();
    int IsWizard() const { return m_wizard; }

    void AddPage(LcOmResizablePropertyPage *page, const QString &title);
    int GetPageCount() const { return int(m_pages.size()); }
    QWidget *GetPage(int index) const;
    int GetActiveIndex() const { return m_active; }
    // Shows the page of that index (and its tab); 0 for an index outside.
    int SetActivePage(int index);
    // Takes the page out of the sheet (not deleted) and answers it; the page
    // after it (or before, at the end) comes to the front when it was there.
    QWidget *TakePage(int index);

    void SetMinSize(unsigned width, unsigned height);
    void GetPageRect(QRect *out) const;
    static int IsValidRect(const QRect &rect);
    virtual int OnInitDialog();
    // Called after a page came to the front.
    virtual void OnPageActivated(int) {}
    // Asked before the page in front changes; 0 keeps the current page.
    virtual int OnPageChanging(int, int) { return 1; }

    QTabWidget *GetTabControl() const { return m_tabs; }
    LcOmDlgItemResizer &GetResizer() { return m_resizer; }
    QRect GetPlacement() const { return m_placement; }

    void setVisible(bool visible) override;

    // A key the sheet takes before the control with the focus: 1 when it
    // switched the page for it.
    int PreTranslateKey(const QKeyEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *ActivePage() const { return GetPage(m_active); }
    // Back, Next and Finish: the page move, then the active page to the
    // page rectangle.
    void OnWizardButton(int id);
    void MovePages(bool allPages);
    void UpdateWizardButtons();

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
    int m_wizard = 0;
    QTabWidget *m_tabs;
    std::vector<QWidget *> m_pages;
    int m_active = -1;
    bool m_filtering = false;
};
