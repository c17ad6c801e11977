#pragma once
// LcPropertySheet: the framework's tabbed sheet, a child window holding a
// tab control of pages. Its window is made when the first page is added;
// each further page is made active once so that its window exists. An
// auto-resizable sheet keeps its tab control within the application's
// margins (metrics 0 and 1); a page rectangle asked for before the sheet
// can place it is kept and applied at the next page resize. It remembers
// the page that last reported itself active (message 0xC0060). As its
// window goes, the sheet's handle is told the page active then.
#include "CWidgets/LcMsgMap.h"

#include <QRect>
#include <QWidget>

class LcWidget;
class QTabWidget;

class LcPropertySheet : public QWidget, public LcMsgMap
{
public:
    static constexpr unsigned kPageActive = 0xC0060;
    static constexpr unsigned kCaptionText = 8115;

    LcPropertySheet(const char *caption, QWidget *parent);
    ~LcPropertySheet() override;

    QWidget *Window() override { return this; }
    QTabWidget *TabControl() const { return m_tabs; }

    // Adds page under title unless the sheet holds it already: its index.
    int AddPage(QWidget *page, const QString &title);
    // After a page is added: 0, or 0x40000002 when the sheet's window
    // cannot be made.
    unsigned PostCreate();
    unsigned MovePropertyPage(int x, int y, int width, int height, int repaint);
    unsigned AutoResizeSheet();
    unsigned OnResizePage();
    QWidget *GetPage(int index) const;
    int GetPageIndex(QWidget *page) const;
    int GetPageCount() const;
    void RemovePage(int index);
    int CreatedPages() const { return m_created; }
    int LastActivePage() const { return m_lastActive; }
    bool HasPendingRectangle() const { return m_pending; }

    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    unsigned LFM_ButtonPress(LcBar *bar, unsigned id) override;
    unsigned LFM_MenuPress(unsigned id) override;

    // The creator of widget type 8.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTabWidget *m_tabs;
    QWidget *m_parent;
    int m_created = 0;
    QRect m_rect;
    bool m_applied = false;
    bool m_pending = false;
    int m_lastActive = -1;
    bool m_autoResize = true;
};
