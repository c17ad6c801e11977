#pragma once
// LcScrollWindow: the scroll area the layout puts round a scrollable
// widget whose wanted size is larger than its place. It shows the scroll
// bars the layout asks for (0x1 horizontal, 0x2 vertical) and scrolls the
// widget by its scroll step a line and 40 pixels a page.
#include <QScrollArea>

class LcWidget;

class LcScrollWindow : public QScrollArea
{
public:
    static constexpr unsigned kHorizontal = 0x1, kVertical = 0x2;
    static constexpr int kPageStep = 40;

    explicit LcScrollWindow(QWidget *parent = nullptr);

    // Stores the bars and the widget and shows exactly the bars asked for;
    // returns 0.
    int SetScrollBars(unsigned flags, LcWidget *widget);
    unsigned GetScrollFlags() const { return m_flags; }
    LcWidget *GetScrolledWidget() const { return m_widget; }

private:
    unsigned m_flags = ~0u;
    LcWidget *m_widget = nullptr;
};
