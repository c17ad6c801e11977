#pragma once
// LcPropertyPage: a page of the framework's property sheet (widget type
// 9) that carries the entity message map. Each activation tells the sheet
// (message 0xC0060 with the page); the first one gives the page the
// message map's font. With style bit 0x10000 it paints a button-face
// background.
#include "CWidgets/LcMsgMap.h"

#include <QWidget>

class LcWidget;

class LcPropertyPage : public QWidget, public LcMsgMap
{
public:
    static constexpr unsigned long long kAutoPaint = 0x10000;
    static constexpr unsigned kDefaultTemplate = 534;

    explicit LcPropertyPage(QWidget *parent = nullptr);
    ~LcPropertyPage() override;

    QWidget *Window() override { return this; }
    void OnSetActive();
    bool IsLive() const { return m_live != 0; }
    bool FontApplied() const { return m_fontApplied != 0; }
    bool PaintsBackground() const { return m_paintBackground != 0; }

    unsigned LFM_ModifyStyle(unsigned long long remove, unsigned long long add) override;

    // The creator of widget type 9: a page a sheet shows later.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned styleLow,
                                unsigned styleHigh, unsigned number);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_live = 0;
    int m_fontApplied = 0;
    int m_paintBackground = 0;
};
