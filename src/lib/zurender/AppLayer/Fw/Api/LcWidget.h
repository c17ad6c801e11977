#pragma once
// LcWidget: the handle of a framework widget, a window inside a container
// or frame. The application's widget list keeps one record per live widget;
// a container widget (one whose window holds widgets of its own) also
// receives the broadcasts meant for containers.
//
// Create makes the widget's window through the widget register; every
// creation takes the next control id of a process-wide count from 1000,
// failed ones too, so no two windows ever share an id.
#include "Api/LcBaseWindow.h"
#include "Api/LcRect.h"

class LcWidget : public virtual LcBaseWindow
{
public:
    explicit LcWidget(unsigned short typeId = 0, bool container = false)
        : LcBaseWindow(typeId), m_container(container)
    {
        // A class further down names the virtual base without a type, so
        // the widget's own type is written here.
        SetType(typeId);
        SetBaseType(typeId);
    }
    ~LcWidget() override;
    bool IsContainer() const { return m_container; }

    static constexpr unsigned kFirstControlId = 1000;
    virtual unsigned Create(void *parent, const char *title, unsigned long long style);
    // Forgets the window and the widget's place (parent widget, tool bar
    // and menu, scroll size); padding, size hints and tool tip stay.
    void Reset() override;
    // The window's text; 0x40000082 without a window.
    unsigned SetName(const char *text);
    // Asks the window to refresh itself (a report and 0x40000082 without
    // one): the window's answer.
    virtual unsigned ReDraw(int erase);
    // A property page (base type 9) is placed by its sheet and not moved.
    unsigned MoveWindow(int x, int y, int width, int height, int repaint) const override;
    // Puts a property page (base type 9) or page container (13) into this
    // widget when it is a property sheet (base type 8), once; any other
    // pair changes nothing but the page's parent widget.
    unsigned AddWidget(LcWidget *page);
    virtual unsigned SetToolTipText(const char *text);
    const char *GetToolTipText() const { return m_toolTip; }
    void SetPadding(const LcRect &padding) { m_padding = padding; }
    const LcRect &GetPadding() const { return m_padding; }
    void SetMinMaxSizes(const LcRect &sizes) { m_minMax = sizes; }
    const LcRect &GetMinMaxSizes() const { return m_minMax; }
    LcWidget *GetParentWidget() const { return m_parentWidget; }
    void SetParentWidget(LcWidget *parent) { m_parentWidget = parent; }
    // The control id the next creation will take.
    static unsigned PeekNextControlId();
    // The size the widget wants when it is scrollable: a place smaller than
    // it gets scroll bars. The step is how far one scroll line moves.
    void SetScrollWindowSize(int width, int height)
    {
        m_scrollWidth = width;
        m_scrollHeight = height;
    }
    int GetScrollWindowWidth() const { return m_scrollWidth; }
    int GetScrollWindowHeight() const { return m_scrollHeight; }
    void SetScrollWindowStep(int step) { m_scrollStep = step; }
    int GetScrollWindowStep() const { return m_scrollStep; }
    // The widget's own tool bar and menu, which a container with widget
    // tool bars or menus opens when the widget is added; -1 for none.
    void SetToolBarResource(int id) { m_toolBarResource = id; }
    int GetToolBarResource() const { return m_toolBarResource; }
    void SetMenuResource(int id) { m_menuResource = id; }
    int GetMenuResource() const { return m_menuResource; }

private:
    bool m_container;
    int m_scrollWidth = 0;
    int m_scrollHeight = 0;
    int m_scrollStep = 10;
    int m_toolBarResource = -1;
    int m_menuResource = -1;
    LcWidget *m_parentWidget = nullptr;
    LcRect m_padding;
    LcRect m_minMax;
    char *m_toolTip = nullptr;
};
