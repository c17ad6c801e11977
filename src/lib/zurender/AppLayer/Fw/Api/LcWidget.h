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
    {}
    bool IsContainer() const { return m_container; }

private:
    bool m_container;
};
