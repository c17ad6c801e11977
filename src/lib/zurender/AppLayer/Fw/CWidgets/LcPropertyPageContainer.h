#pragma once
// LcPropertyPageContainer: a container of widgets that is a page of a
// property sheet. Each time the page becomes active it tells its sheet
// (message 0xC0060 with the page); the first time, it gives its widgets
// the page's font.
#include "CWidgets/LcBaseWnd.h"

#include <QWidget>

class LcWidget;

class QChildEvent;

class LcPropertyPageContainer : public QWidget, public LcBaseWnd
{
public:
    static void *operator new(std::size_t size) { return LcBaseWnd::operator new(size); }
    static void operator delete(void *block) { LcBaseWnd::operator delete(block); }

    static constexpr unsigned long long kDefaultStyle = 609, kBackground = 0x40000000;
    static constexpr unsigned kImageControl = 0x90000;

    explicit LcPropertyPageContainer(unsigned long long style = kDefaultStyle, QWidget *parent = nullptr);
    ~LcPropertyPageContainer() override;

    QWidget *Window() override { return this; }
    // The page became the sheet's active page.
    void OnSetActive();
    bool FontApplied() const { return m_fontApplied != 0; }
    // Cleared when the page is closed: its handler then hears of no more
    // sizes.
    bool IsLive() const { return m_live; }
    bool PaintsBackground() const { return m_background != 0; }
    // The bitmap the page's tab shows; -1 for none.
    int ImageResource() const { return m_image; }

    unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int c) override;

    // The creator of widget type 13: a page that a sheet shows later.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    // A wrapped child window that is destroyed is told to the window.
    void childEvent(QChildEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_fontApplied = 0;
    int m_background = 0;
    int m_image = -1;
    bool m_live = true;
};
