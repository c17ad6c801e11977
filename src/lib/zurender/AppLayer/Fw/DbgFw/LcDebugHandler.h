#pragma once
// LcDebugHandler: the framework's debug browser, a modeless framework
// dialog whose tree shows the framework's own objects as kit entities: the
// application, its frames and dialogs and their widgets. From it a
// developer makes a frame of any registered frame type (new object under
// the application), adds a widget of any registered widget type to a
// dialog or a widget, or destroys the frame, dialog or widget behind an
// entity. The browser never destroys itself or its own widgets. Nothing in
// the programs opens it; Open is there for developers and the test host.
//
// The handles it makes (itself, its tree, frames, widgets) are deleted
// when their windows are destroyed.
#include "Api/LcDialogWindow.h"

class LcWidgetTreeCtrl;

class LcDebugHandler : public LcDialogWindow
{
public:
    static constexpr unsigned long long kBrowserStyle = 0xB10011, kFrameStyle = 0xFD0011, kWidgetStyle = 609;
    static constexpr unsigned kTreeMenuConfiguration = 161;

    LcDebugHandler();
    ~LcDebugHandler() override;

    // Opens a browser under parent: 0, the creation's failure, or
    // 0x40000006 without memory. opened, when given, gets the browser.
    static unsigned Open(void *parent, LcDebugHandler **opened = nullptr);

    unsigned OnNew(_LtEntity *entity, _LtEntityMask *mask, void *context) override;
    unsigned OnDeleteEntity(_LtEntity *entity) override;

    LcWidgetTreeCtrl *Tree() const { return m_tree; }

private:
    // Lets the user choose one of the registered types of kind (1 frames,
    // 2 widgets) in the new-object dialog: the chosen id, or -1.
    int ChooseType(unsigned kind);
    unsigned AddWidgetTo(QWidget *window, unsigned short type);

    LcWidgetTreeCtrl *m_tree = nullptr;
};
