#pragma once
// LcWidgetControlBar: the handle of a control bar. The application sets
// the bar's id and style before it creates the widget; a handle that is
// never given them makes a bar with id 0 and no bar style.
#include "Api/LcSize.h"
#include "Api/LcWidget.h"
#include "Widgets/LfWidgetChannels.h"

class LcWidgetControlBar : public LcWidget
{
public:
    LcWidgetControlBar() : LcWidget(21) {}
    ~LcWidgetControlBar() override = default;

    void SetControlBarID(int id) { m_barId = id; }
    int GetControlBarID() const { return m_barId; }
    void SetControlBarStyle(int style) { m_barStyle = style; }
    int GetControlBarStyle() const { return m_barStyle; }

    unsigned ResizeToWindow() { return LfWidgetCode(*this, 0x150000, nullptr); }
    unsigned SetControlBarFlags(unsigned flags) { return LfWidgetCodeWord(*this, 0x150001, flags); }
    unsigned SetDockingSize(LcSize &size) { return LfWidgetCode(*this, 0x150002, &size); }
    unsigned SetFloatingSize(LcSize &size) { return LfWidgetCode(*this, 0x150003, &size); }

    // Told whether the bar floats each time it is sized or docked.
    virtual void BarFloated(int) {}

private:
    int m_barId = 0;
    int m_barStyle = 0;
};
