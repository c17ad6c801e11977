// The control's context menu and its commands (identifiers 250 to 294):
// render style, lighting, tools and navigation modes, view all, frame rate,
// hardware acceleration, the host's user commands, projection, culling
// options and focus on the selection. The menu is built on each request
// from one table; its texts are placeholders that the localisation set
// replaces by number when the control has one.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>

#include <string>
#include <vector>

#include "control/ControlKernel.h"
#include "control/ControlView.h"
#include "control/tkControl.h"
#include "control/tkControlModule.h"
#include "driver/LcNvNavDriver.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "error/LcUError.h"
#include "plugindb/LcOpDB.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpSpeedElement.h"
#include "state/LcOpAutoLock.h"
#include "text/LcOmWin32BasicString.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "variant/LcAuBstr.h"
#include "window/LcOmWindow.h"

namespace
{
// A text of ours (not a BSTR) in UTF-8.
std::string Utf8Of(const LcUWideString &text)
{
    // The length is passed along with the pointer, and a null text gives an empty string instead
    // of reaching the conversion.
    return text.GetString() ? LcAuNarrow(text.GetString(), std::size_t(text.GetLength())) : std::string();
}

enum Kind
{
    ePOPUP,
    eEND,
    eITEM,
    eSEPARATOR
};
// The identifier is 0 for entries that are no command, and the text is null for separators and
// ends, so the kind must be checked before the text is used.
struct Entry
{
    Kind kind;
    int id;
    const char *text;
};

// Menu 249, depth first, each popup before its items; popups end with eEND.
const std::vector<Entry> &MenuTable()
{
    // Order matters beyond the layout: popups and items take localisation numbers in turn from 20,
    // separators and ends take none. The root is 20, command 286 is 21, 294 is 26, Speed is 27,
    // Frame Rate 28 and command 269 is 29. An entry put in the middle shifts the numbers of those
    // after it.
    static const std::vector<Entry> table = {
        {ePOPUP, 0, "<<Context"},
        {eITEM, 286, "<<User Cmd 1>>"},
        {eITEM, 287, "<<User Cmd 2>>"},
        {eITEM, 288, "<<User Cmd 3>>"},
        {eITEM, 289, "<<User Cmd 4>>"},
        {eITEM, 290, "<<User Cmd 5>>"},
        {eITEM, 294, "<<Focus on Item>>"},
        {ePOPUP, 0, "<<&Speed>>"},
        {ePOPUP, 0, "<<&Frame Rate>>"},
        {eITEM, 269, "<<&1 fps>>"},
        {eITEM, 270, "<<&2 fps>>"},
        {eITEM, 271, "<<&3 fps>>"},
        {eITEM, 272, "<<&4 fps>>"},
        {eITEM, 273, "<<&5 fps>>"},
        {eSEPARATOR, 0, nullptr},
        {eITEM, 274, "<<&6 fps>>"},
        {eITEM, 275, "<<&7 fps>>"},
        {eITEM, 276, "<<&8 fps>>"},
        {eITEM, 277, "<<&9 fps>>"},
        {eITEM, 278, "<<1&0 fps>>"},
        {eSEPARATOR, 0, nullptr},
        {eITEM, 279, "<<12 fps>>"},
        {eITEM, 280, "<<15 fps>>"},
        {eITEM, 281, "<<20 fps>>"},
        {eEND, 0, nullptr},
        {eSEPARATOR, 0, nullptr},
        {eITEM, 282, "<<&Hardware Acceleration>>"},
        {eEND, 0, nullptr},
        {ePOPUP, 0, "<<Viewpoint>>"},
        {ePOPUP, 0, "<<&Rendering>>"},
        {eITEM, 250, "<<&Full>>"},
        {eITEM, 251, "<<&Shaded>>"},
        {eITEM, 252, "<<&Wireframe>>"},
        {eITEM, 253, "<<&Hidden Line>>"},
        {eEND, 0, nullptr},
        {ePOPUP, 0, "<<L&ighting>>"},
        {eITEM, 254, "<<&No Lights>>"},
        {eITEM, 255, "<<&Head Light>>"},
        {eITEM, 256, "<<&Scene Lights>>"},
        {eITEM, 257, "<<&Full Lights>>"},
        {eEND, 0, nullptr},
        {ePOPUP, 0, "<<Navigation &Mode>>"},
        {eITEM, 283, "<<User Mode 1>>"},
        {eITEM, 284, "<<User Mode 2>>"},
        {eITEM, 285, "<<User Mode 3>>"},
        {eITEM, 258, "<<&Select  Ctrl+1>>"},
        {eITEM, 259, "<<&Walk  Ctrl+2>>"},
        {eITEM, 260, "<<&Look Around  Ctrl+3>>"},
        {eITEM, 261, "<<&Zoom  Ctrl+4>>"},
        {eITEM, 262, "<<Zoom &Box  Ctrl+5>>"},
        {eITEM, 263, "<<&Pan  Ctrl+6>>"},
        {eITEM, 264, "<<&Orbit  Ctrl+7>>"},
        {eITEM, 265, "<<&Examine  Ctrl+8>>"},
        {eITEM, 266, "<<&Fly  Ctrl+9>>"},
        {eITEM, 267, "<<&Turntable  Ctrl+0>>"},
        {eEND, 0, nullptr},
        {ePOPUP, 0, "<<Navigation &Tools>>"},
        {eITEM, 268, "<<View &All  Ctrl+HOME>>"},
        {eEND, 0, nullptr},
        {eSEPARATOR, 0, nullptr},
        {eITEM, 291, "<<&Perspective Camera>>"},
        {eITEM, 292, "<<&Orthographic Camera>>"},
        {eSEPARATOR, 0, nullptr},
        {eEND, 0, nullptr},
        {ePOPUP, 0, "<<Options"},
        {eITEM, 293, "<<Culling Options"},
        {eEND, 0, nullptr},
        {eEND, 0, nullptr},
    };
    return table;
}

// The localisation set's first menu entry; earlier numbers are messages.
constexpr int kFirstMenuString = 20;
constexpr int kAccelerationMessage = 16;
constexpr int kGLFailureMessage = 17;
constexpr int kGLFailureText = 19;
constexpr const char *kLocalisationSet = "zucontrols_localise";

// Render styles, lightings and navigation modes of the commands.
constexpr int kRenderStyles[] = {0, 2, 3, 4};
// Indexed by the identifier minus 254, and not in rising order: command 256 gives lighting 1,
// command 255 gives 2.
constexpr int kLightings[] = {0, 2, 1, 3};
// Indexed by the identifier minus 259: command 262 gives mode 12, command 265 gives mode 2.
// RunCommand and IsCommandChecked both read it, which keeps the check mark in step with the
// action.
constexpr int kNavModes[] = {3, 1, 7, 12, 9, 11, 2, 4, 5};
// Thirteen rates for commands 269 to 281; the steps are uneven at the end, so 278 means 10 and 279
// means 12.
constexpr int kFrameRates[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20};
// The navigation mode that leaves the mouse to the tools, and the plain
// examine mode the plain tool goes back to.
constexpr int kApplicationMode = 6;
constexpr int kExamineMode = 2;
// With this selection behaviour the select and focus commands are left out of the menu.
constexpr int kSelectionBehaviourNoChange = 6;
// Tools.
constexpr int kToolNormal = 0;
constexpr int kToolSelect = 1;

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

const unsigned short *LocalString(const ControlView *view, int number)
{
    // The set name serves only as a switch here: when it is empty the placeholders stay, otherwise
    // the lookup goes to the fixed set above.
    if (!view || view->m_set_name.GetLength() == 0)
        return nullptr;
    return LcOpDB::LookupResourceString(kLocalisationSet, number, 1);
}

// Nothing is removed in spite of the name: "<<&Speed>>" keeps its angle brackets too.
QString Strip(const char *text)
{
    // The stored placeholders keep their '&' markers, which Qt reads as
    // mnemonics as the desktop does.
    return QString::fromUtf8(text);
}
} // namespace

int tkControl::GetFrameRate() const
{
    ControlKernel *kernel = GetKernel();
    const LcOpSpeedElement *speed = kernel ? LcOpSpeedElement::Get(kernel) : nullptr;
    double frameTime = speed ? speed->GetTargetFrameTime() : 0.0;
    // The 0.1 guards the cast against a reciprocal just below a whole number: 2.9999 becomes
    // 3.0999 and gives 3, not 2. It does not round to nearest, since a frame time of 0.15 gives
    // 6.77 and so 6. The answer 0 stands for no known rate and matches no menu entry.
    return frameTime > 0 ? static_cast<int>(1.0 / frameTime + 0.1) : 0;
}

void tkControl::SetFrameRate(int rate)
{
    ControlKernel *kernel = GetKernel();
    // A rate of 0 or less is ignored, which also keeps the division below from dividing by zero.
    if (!kernel || rate <= 0)
        return;
    // The lock comes first because Edit takes it as an argument, and it is held until the new
    // frame time is in place.
    LcOpAutoLock lock(LcOpSpeedElement::GetClass(), kernel, 0);
    if (LcOpSpeedElement *speed = LcOpSpeedElement::Edit(kernel, lock))
        speed->SetTargetFrameTime(1.0 / rate);
}

LcNvNavDriver *tkControl::GetNavigation() const
{
    ControlViewer *viewer = GetViewer();
    return viewer ? viewer->EditNavWnd().EditNavigator() : nullptr;
}

// Pushes the remembered parts into the navigator, the reverse of RefreshSavedViewPoint. Parts
// whose mask bit is not set were never recorded and leave the live view alone.
void tkControl::ApplySavedViewPoint()
{
    LcNvNavDriver *nav = GetNavigation();
    if (!nav)
        return;
    const unsigned known = m_view->m_saved_mask;
    if (!known)
        return;
    // The early returns stand before PreEdit, so each PreEdit is matched by the PostEdit at the
    // end and the parts change within one edit.
    nav->PreEdit();
    if (known & LcNvViewPoint::ePARADIGM)
        nav->SetParadigm(m_view->m_saved_viewpoint.GetParadigm());
    if (known & LcNvViewPoint::eLIGHTING)
        nav->SetLighting(m_view->m_saved_viewpoint.GetLighting());
    if (known & LcNvViewPoint::eRENDER_STYLE)
        nav->SetRenderStyle(m_view->m_saved_viewpoint.GetRenderStyle());
    nav->PostEdit(0);
}

void tkControl::RefreshSavedViewPoint(unsigned parts)
{
    LcNvNavDriver *nav = GetNavigation();
    if (!nav)
        return;
    const LcNvViewPoint &live = nav->GetViewPoint();
    if (parts & LcNvViewPoint::ePARADIGM)
        m_view->m_saved_viewpoint.SetParadigm(live.GetParadigm());
    if (parts & LcNvViewPoint::eLIGHTING)
        m_view->m_saved_viewpoint.SetLighting(live.GetLighting());
    if (parts & LcNvViewPoint::eRENDER_STYLE)
        m_view->m_saved_viewpoint.SetRenderStyle(live.GetRenderStyle());
    // Only the three parts kept here may enter the mask; other bits in the request are dropped, as
    // no value was stored for them.
    m_view->m_saved_mask |=
        parts & (LcNvViewPoint::ePARADIGM | LcNvViewPoint::eLIGHTING | LcNvViewPoint::eRENDER_STYLE);
}

// The part must be exactly one flag. Two flags joined would match no branch, yet would still be
// marked as known in the mask.
void tkControl::SetSavedPart(unsigned part, int value)
{
    if (part == LcNvViewPoint::ePARADIGM)
        m_view->m_saved_viewpoint.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(value));
    else if (part == LcNvViewPoint::eLIGHTING)
        m_view->m_saved_viewpoint.SetLighting(static_cast<LcNvViewPoint::Lighting>(value));
    else if (part == LcNvViewPoint::eRENDER_STYLE)
        m_view->m_saved_viewpoint.SetRenderStyle(static_cast<LcNvViewPoint::RenderStyle>(value));
    m_view->m_saved_mask |= part;
    // The value is recorded before this test, so a choice made without a navigator is kept for
    // ApplySavedViewPoint to apply later.
    LcNvNavDriver *nav = GetNavigation();
    if (!nav)
        return;
    nav->PreEdit();
    if (part == LcNvViewPoint::ePARADIGM)
        nav->SetParadigm(static_cast<LcNvViewPoint::Paradigm>(value));
    else if (part == LcNvViewPoint::eLIGHTING)
        nav->SetLighting(static_cast<LcNvViewPoint::Lighting>(value));
    else if (part == LcNvViewPoint::eRENDER_STYLE)
        nav->SetRenderStyle(static_cast<LcNvViewPoint::RenderStyle>(value));
    nav->PostEdit(0);
}

// Answers 1 for an identifier it knows, even if the command had nothing to act on, and 0 for an
// unknown one or when kernel or viewer is absent.
int tkControl::RunCommand(int id)
{
    ControlKernel *kernel = GetKernel();
    ControlViewer *viewer = GetViewer();
    if (!kernel || !viewer)
        return 0;
    if (id >= 250 && id <= 253) {
        SetSavedPart(LcNvViewPoint::eRENDER_STYLE, kRenderStyles[id - 250]);
    } else if (id >= 254 && id <= 257) {
        SetSavedPart(LcNvViewPoint::eLIGHTING, kLightings[id - 254]);
    } else if (id == 258 || (id >= 283 && id <= 285)) {
        // The user modes 283, 284 and 285 become tools 2, 3 and 4, the numbers that
        // IsCommandChecked compares and that the host was asked about.
        int tool = id == 258 ? kToolSelect : id - 283 + 2;
        SetTool(tool);
        SetSavedPart(LcNvViewPoint::ePARADIGM, tool != kToolNormal ? kApplicationMode : kExamineMode);
    } else if (id >= 259 && id <= 267) {
        int mode = kNavModes[id - 259];
        SetSavedPart(LcNvViewPoint::ePARADIGM, mode);
        kernel->SetTool(
            static_cast<LcOpKernelTool::Tool>(mode == kApplicationMode ? kToolSelect : kToolNormal), nullptr);
        // The event carries the kernel's tool number, not the navigation mode just chosen.
        Fire_OnNavModeChanged(kernel->GetTool());
    } else if (id == 268) {
        if (LcNvNavDriver *nav = GetNavigation())
            nav->ViewAll();
    } else if (id >= 269 && id <= 281) {
        SetFrameRate(kFrameRates[id - 269]);
    } else if (id == 282) {
        int best = 0;
        int inUse = viewer->IsUsingHardwareAccel(best);
        // Without available acceleration there is nothing to switch, and IsCommandEnabled greys
        // the command by the same test.
        if (best) {
            {
                // The inner block releases the lock before the message box opens, so the kernel is
                // not kept locked while the user reads.
                LcOpAutoLock lock(kernel, 0x4000);
                kernel->EditOmGlobalProps().m_speed.m_acceleration = inUse ? 2 : 1;
            }
            std::string text = Utf8Of(m_view->m_acceleration_message);
            LcUError::MessageBoxA(text.c_str(), LcUError::eMB_OKCANCEL, LcUError::eMB_ICONWARNING, 0);
        }
    } else if (id >= 286 && id <= 290) {
        // Commands 286 to 290 reach the host as 1 to 5, the same indexes used when it was asked
        // for their names.
        Fire_OnUserContextMenuCmd(id - 285);
    } else if (id == 291 || id == 292) {
        if (LcNvNavDriver *nav = GetNavigation())
            nav->ChangeProjection(static_cast<LcNvCamera::Projection>(id - 291));
    } else if (id == 293) {
        LcOmWin32LocaleDlgCreator::DoCullingOptions(LcOmWin32GetGResourceHandle(), kernel);
    } else if (id == 294) {
        const LcOpSelection *selection = kernel->GetSelection();
        if (selection && selection->GetNumPaths() > 0) {
            LcLBox3f box = selection->BoundingBox(0);
            if (!box.IsEmpty())
                viewer->FocusOnPoint(box.GetCenter());
            // Tells ShowContextMenu to keep the selection instead of restoring the earlier one. It
            // is set even if the box was empty and the view did not move.
            m_view->m_item_focused = true;
        }
    } else {
        return 0;
    }
    if (m_menu)
        UpdateMenu();
    return 1;
}

// Marks come from the live navigator and kernel, not from the saved viewpoint, so changes made
// outside the menu show as well.
int tkControl::IsCommandChecked(int id) const
{
    ControlKernel *kernel = GetKernel();
    LcNvNavDriver *nav = GetNavigation();
    const LcNvViewPoint *vp = nav ? &nav->GetViewPoint() : nullptr;
    if (id >= 250 && id <= 253)
        return vp && vp->GetRenderStyle() == kRenderStyles[id - 250];
    if (id >= 254 && id <= 257)
        return vp && vp->GetLighting() == kLightings[id - 254];
    if (id == 258)
        return IsSelectMode();
    // A matching mode is not enough: the viewer must also be taking the input, otherwise a tool is
    // in charge and no camera mode is marked.
    if (id >= 259 && id <= 267)
        return IsViewerInput() && vp && vp->GetParadigm() == kNavModes[id - 259];
    if (id >= 269 && id <= 281)
        return GetFrameRate() == kFrameRates[id - 269];
    if (id == 282) {
        int best = 0;
        return GetViewer() && GetViewer()->IsUsingHardwareAccel(best);
    }
    if (id >= 283 && id <= 285)
        return kernel && kernel->GetTool() == id - 281;
    if (id == 291 || id == 292)
        return nav && nav->GetViewPoint().GetCamera().GetProjection() == id - 291;
    return 0;
}

int tkControl::IsCommandEnabled(int id) const
{
    ControlKernel *kernel = GetKernel();
    ControlViewer *viewer = GetViewer();
    if (id == 258)
        return viewer && kernel &&
               kernel->GetOmGlobalProps().m_select.m_behaviour != kSelectionBehaviourNoChange;
    if ((id >= 250 && id <= 257) || (id >= 259 && id <= 267))
        return GetNavigation() != nullptr;
    if (id >= 268 && id <= 281)
        return viewer != nullptr;
    if (id == 282) {
        int best = 0;
        if (!viewer)
            return 0;
        viewer->IsUsingHardwareAccel(best);
        return best != 0;
    }
    if (id == 293)
        return kernel && !kernel->IsEmpty();
    // Set by ShowContextMenu from the selection made under the click, so focus is offered only if
    // that click hit something.
    if (id == 294)
        return m_view->m_click_hit_item;
    // User modes, user commands and projections are not greyed; those the host declined are left
    // out when the menu is built.
    return 1;
}

void tkControl::UpdateMenu()
{
    if (!m_menu)
        return;
    for (QAction *action : m_menu->findChildren<QAction *>()) {
        int id = action->data().toInt();
        // Submenu and separator actions carry no data, read as 0 and are passed over here.
        if (id < 250 || id > 294)
            continue;
        // Must come before the check mark, since Qt shows none on an action that is not checkable.
        action->setCheckable(true);
        action->setChecked(IsCommandChecked(id) != 0);
        action->setEnabled(IsCommandEnabled(id) != 0);
    }
}

// Builds a new tree and drops the old one, so actions and menus handed out earlier are no longer
// valid. Check marks and greying are not set here; UpdateMenu has to follow.
QMenu *tkControl::BuildContextMenu()
{
    delete m_menu;
    // Stays null until the tree is complete, so a host handler that runs a command during the
    // questions below does not make RunCommand update a half-built menu.
    m_menu = nullptr;
    LocaliseMessages();
    auto *root = new QMenu(m_widget);
    // The popups still open, innermost last; entries are added to the last one.
    std::vector<QMenu *> stack;
    int number = kFirstMenuString;
    const bool noSelect =
        GetKernel() && GetKernel()->GetOmGlobalProps().m_select.m_behaviour == kSelectionBehaviourNoChange;
    // The host is asked about its three modes and then its five commands;
    // the eight questions share one text.
    LcUWideString shared(reinterpret_cast<const unsigned short *>(u""));
    // Sized so that the command identifier is the index itself; only 283 to 290 are filled.
    bool enabled[295] = {};
    LcUWideString answers[295];
    // The modes are asked as 2 to 4 and the commands as 1 to 5. As the text is carried along, a
    // host that names 286 and leaves the name alone for 287 gets the same name for both, while the
    // flag starts at false each time.
    for (int id = 283; id <= 290; ++id) {
        bool enable = false;
        if (id <= 285)
            Fire_OnEnableUserNavMode(id - 281, &shared, &enable);
        else
            Fire_OnEnableContextMenuCmd(id - 285, &shared, &enable);
        enabled[id] = enable;
        answers[id] = shared;
    }
    for (const Entry &e : MenuTable()) {
        if (e.kind == eEND) {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        if (e.kind == eSEPARATOR) {
            if (!stack.empty())
                stack.back()->addSeparator();
            continue;
        }
        QString text = Strip(e.text);
        if (const unsigned short *local = LocalString(m_view.get(), number))
            text = FromWide(local);
        // Counted before the tests that leave items out. If a skipped item took no number, the
        // texts after it would move up by one.
        ++number;
        if (e.kind == ePOPUP) {
            // The first popup of the table is the menu itself, so it gives the root its title
            // instead of becoming a submenu.
            if (stack.empty()) {
                root->setTitle(text);
                stack.push_back(root);
            } else {
                stack.push_back(stack.back()->addMenu(text));
            }
            continue;
        }
        if (noSelect && (e.id == 294 || e.id == 258))
            continue;
        if (e.id >= 283 && e.id <= 290) {
            if (!enabled[e.id])
                continue;
            // The host's name replaces both the placeholder and the localised text.
            text = FromWide(answers[e.id].GetString());
        }
        // Relies on the table opening with a popup and closing the root last, as the stack must
        // not be empty here.
        QAction *action = stack.back()->addAction(text);
        action->setData(e.id);
    }
    m_menu = root;
    return root;
}

// Searches submenus too. Popup actions also read as 0, so 0 is no usable identifier, and the
// result holds only until the menu is next built.
QAction *tkControl::FindMenuAction(int id) const
{
    if (!m_menu)
        return nullptr;
    for (QAction *action : m_menu->findChildren<QAction *>())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

void tkControl::ShowContextMenu(const QPoint &screen)
{
    if (!GetViewer() || !m_window)
        return;
    ControlKernel *kernel = GetKernel();
    // The tools' own menus first.
    if (GetViewer()->OnContextMenu(m_window, screen.x(), screen.y()))
        return;
    QPoint client = m_window->ScreenToClient(screen);
    m_view->m_click_hit_item = false;
    // Only in user mode with its selection switched off does the click select nothing; focus is
    // then greyed, as no hit is recorded.
    const bool selects = !(IsUserMode() && !m_view->m_user_mode_selection);
    // Remains empty if there is no current selection, so restoring it later clears whatever the
    // click selected.
    LcOpSelection before;
    if (selects) {
        if (const LcOpSelection *current = kernel->GetSelection())
            before = *current;
        m_view->m_click_hit_item = SelectAt(client.x(), client.y(), 1, 0) != 0;
    }
    bool handled = false;
    Fire_OnContextMenu(client.x(), client.y(), &handled);
    if (!handled) {
        QMenu *menu = BuildContextMenu();
        // Stays set while the chosen command runs too, not just while the menu is open.
        m_view->m_menu_showing = true;
        UpdateMenu();
        // The actions are not connected to anything, so the returned action is what leads to the
        // command. A runner put in place of exec must likewise return the choice, or null if the
        // menu was dismissed.
        QAction *chosen = m_menu_runner ? m_menu_runner(menu, screen) : menu->exec(screen);
        if (chosen && chosen->data().toInt() >= 250)
            RunCommand(chosen->data().toInt());
        m_view->m_menu_showing = false;
    }
    // The click's selection served only the menu and the host's event, so the earlier one is put
    // back, also when the host handled the event itself. Focus on Item is the exception.
    if (selects && !m_view->m_item_focused) {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), kernel, 0);
        if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(kernel, lock))
            *element->Edit() = before;
    }
    // Cleared on leaving, otherwise the next menu would keep its click's selection without focus
    // having been chosen.
    m_view->m_item_focused = false;
}

void tkControl::LocaliseMessages()
{
    // A missing text becomes an empty one, so without a localisation set both stored messages are
    // emptied.
    auto text = [this](int n) -> LcUWideString {
        const unsigned short *s = LocalString(m_view.get(), n);
        return LcUWideString(s ? s : reinterpret_cast<const unsigned short *>(u""));
    };
    m_view->m_acceleration_message = text(kAccelerationMessage);
    m_view->m_gl_failure_message = text(kGLFailureMessage);
    LcUWideString failure = text(kGLFailureText);
    // The failure text goes to the module, not to this control's view, so an empty one is not
    // passed on and does not overwrite what is there.
    if (failure.GetLength() > 0)
        tkControlModule::SetOpenGLFailureText(Utf8Of(failure));
}
