#pragma once
// LcOmBasicToolBar: a toolbar control over QToolBar that keeps its buttons as
// button records (LcOmToolBarButton) and shows each as a QAction: a
// separator, or the command's picture from the toolbar's bitmap strip, its
// tool tip from the module's string of that command (the part after "\n"),
// enabled and checked from the state byte. Each action carries its command
// id as data, so a command router finds and updates it.
//
// The frame's idle pass calls OnIdleUpdateCmdUI on every bar; a bar updates
// its buttons through the hook set with SetIdleUpdate (none: nothing).

#include <QImage>
#include <QToolBar>

#include <functional>
#include <vector>

#include "toolbar/LcOmToolBarButton.h"

class LcOmDesktopResourceModule;
class QSlider;

class LcOmBasicToolBar : public QToolBar
{
public:
    explicit LcOmBasicToolBar(const LcOmDesktopResourceModule *module, QWidget *parent = nullptr);

    // Loads the module's toolbar resource and its bitmap strip of the same
    // number: one enabled button per command, its picture the next of the
    // strip, and a separator per separator. 0 (buttons unchanged) when the
    // module has no such toolbar or refuses it.
    int LoadToolBar(unsigned resourceId);
    // Puts control, width pixels wide, in the place of the button of
    // command id and drops the button; the control, or null (control
    // deleted) when no button has that command.
    QWidget *ReplaceButton(unsigned id, int width, QWidget *control);
    // Makes the bar a child of parent named "ToolBar<controlId>", with that
    // control id and the bars' margins, and loads its toolbar resource; 0
    // when there is no parent or the resource is refused.
    int CreateBar(QWidget *parent, unsigned controlId, unsigned resourceId);
    // A horizontal slider named name over min..max, without ticks, taking
    // the keyboard by tab, width pixels wide in the place of the button of
    // command id; null when no button has that command.
    QSlider *PlaceSlider(unsigned id, int width, int min, int max, const QString &name);

    int GetButtonCount() const { return int(m_buttons.size()); }
    // 0 when index is out of range.
    int GetButton(int index, LcOmToolBarButton *out) const;
    int DeleteButton(int index);
    int InsertButton(int index, const LcOmToolBarButton &button);
    void AddButtons(int count, const LcOmToolBarButton *buttons);
    int SetButton(int index, const LcOmToolBarButton &button);
    // The index of the first button with that command, -1 when none.
    int CommandToIndex(int command) const;
    // Number of pictures in the loaded strip.
    int GetBitmapCount() const { return int(m_pictures.size()); }

    void SetIdleUpdate(std::function<void(LcOmBasicToolBar *)> update) { m_idleUpdate = std::move(update); }
    virtual long OnIdleUpdateCmdUI(unsigned wParam, long lParam);

    const LcOmDesktopResourceModule *GetModule() const { return m_module; }

private:
    void ShowButtons();

    const LcOmDesktopResourceModule *m_module;
    std::vector<LcOmToolBarButton> m_buttons;
    std::vector<QImage> m_pictures;
    std::function<void(LcOmBasicToolBar *)> m_idleUpdate;
};
