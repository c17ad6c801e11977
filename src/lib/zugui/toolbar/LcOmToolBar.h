#pragma once
// LcOmToolBar: the main frame's dockable toolbar. It is made from a toolbar
// resource of the host's module, remembers the layout it was made with (the
// template) and the one that counts as unchanged (the default), and keeps
// the user's arrangement and its docking record in the application profile,
// in the sections "<prefix> <name>" and "<prefix> <name>-Bar0", each save one
// batch of the profile.
//
// Load gives a saved layout the pictures of the present resource: a saved
// command the resource no longer has disappears, and a command whose picture
// moved in a newer strip keeps its place with the new picture. Save of an
// unchanged layout deletes the section, so a later Load leaves the defaults.

#include <QString>

#include <vector>

#include "toolbar/LcOmBasicToolBar.h"
#include "toolbar/LcOmToolBarState.h"

class QMainWindow;
class QMenu;

class LcOmToolBar : public LcOmBasicToolBar
{
public:
    // Window style of the toolbar (child, visible, gripper, aligned top,
    // bottom border, tool tips, fly-by help, dynamic size), kept as the bar's.
    static constexpr unsigned long kWindowStyle = 0x50402834;
    // The style bit that lets the user arrange the buttons.
    static constexpr unsigned long kAdjustableStyle = 0x20;

    explicit LcOmToolBar(const LcOmDesktopResourceModule *module, QWidget *parent = nullptr);

    // Makes the toolbar a bar of frame from toolbar resource (low 16 bits of
    // its id), its title the string titleId, dockable on all four sides.
    // 0 when frame is null or the resource cannot be loaded, else 1.
    int Create(QMainWindow *frame, unsigned resourceId, unsigned controlId, unsigned titleId);
    // The control style: no flat or transparent style is asked for, as the
    // toolbar widget draws flat already.
    static unsigned long CalcInitialStyle() { return 0; }
    unsigned long GetControlStyle() const { return m_controlStyle; }

    void Init();
    void SetDefault() { m_default.SaveState(this); }
    void Reset() { m_default.RestoreState(this); }
    // Buttons whose picture lies beyond the template's become separators.
    void Validate();
    void RemoveButton(unsigned commandId);

    // The user's arrangement: once Init made the toolbar adjustable, its
    // context menu lists the template's commands to show or hide and a reset
    // to the default layout. A hidden command comes back after the nearest
    // command before it in the template that the toolbar shows. After each
    // change the hook set with SetCustomizeHook runs (the frame validates).
    QMenu *CreateCustomizeMenu(QWidget *parent);
    void ToggleButton(unsigned commandId);
    void SetCustomizeHook(std::function<void(LcOmToolBar *)> hook) { m_customized = std::move(hook); }

    // 1 when every value was written (or the section deleted).
    int Save(const QString &prefix, const char *name, LcOmControlBarInfoList *barInformation);
    // Nonzero when the docking record was found. The record starts from the
    // frame's dock state (its record of this bar, when it has one), so
    // values the bar's own section lacks keep the place the dock state
    // gives, not the place the bar has now.
    int Load(const QString &prefix, const char *name, LcOmControlBarInfoList *barInformation,
             const LcOmControlBarInfoList *dockState = nullptr);

    const LcOmToolBarState &GetTemplateState() const { return m_template; }
    const LcOmToolBarState &GetDefaultState() const { return m_default; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void Customized();
    static std::string Section(const QString &prefix, const char *name);

    LcOmToolBarState m_template;
    LcOmToolBarState m_default;
    unsigned long m_controlStyle = 0;
    std::function<void(LcOmToolBar *)> m_customized;
};
