#pragma once
// LcWidget: the handle of a framework widget, a window inside a container
// or frame. The application's widget list keeps one record per live widget;
// a container widget (one whose window holds widgets of its own) also
// receives the broadcasts meant for containers.
#include "Api/LcBaseWindow.h"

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
    bool IsContainer() const { return m_container; }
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

private:
    bool m_container;
    int m_scrollWidth = 0;
    int m_scrollHeight = 0;
    int m_scrollStep = 10;
};
