#pragma once
// LcWidgetContainer: a widget that holds widgets of its own. It is a widget
// (created through the widget register, placed by its container) and a
// container window (the handler of its widgets' messages, with a layout),
// sharing one base window. Its window is a plain container (base type 12)
// or a property-sheet page container (13); the placement operations are
// carried out by that window's layout.
#include "Api/LcContainerWindow.h"
#include "Api/LcWidget.h"

class LcWidgetContainer : public LcWidget, public LcContainerWindow
{
public:
    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    LcWidgetContainer(const LcWidgetContainer &) = delete;
    LcWidgetContainer &operator=(const LcWidgetContainer &) = delete;
    ~LcWidgetContainer() override = default;

    unsigned ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw) override;
    unsigned RemoveWidget(LcWidget *widget, int redraw, int keepPlace) override;
    unsigned RemoveAllWidgets(int destroy, int redraw) override;
    unsigned SetDropZone(LcWidget *widget, LcWidget *dropZone) override;
    unsigned ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set) override;
    unsigned AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                       double fraction) override;

    unsigned ReDraw(int erase) override;
    unsigned ReDrawWidget(LcWidget *widget, int erase);
    // A page container is placed by its property sheet and is not moved.
    unsigned MoveWindow(int x, int y, int width, int height, int repaint) const override;
    void Reset() override;

protected:
    explicit LcWidgetContainer(unsigned short type);

private:
    // The checks every placement operation makes first: the container's
    // base type and its window. 0 to go on, else the answer.
    unsigned Refusal(const char *operation) const;
    // Whether the window is one of the two container kinds whose layout
    // takes the operation (else the operations answer 0).
    bool HoldsLayout() const;
};
