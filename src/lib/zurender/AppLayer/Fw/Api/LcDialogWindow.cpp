/*
 * Runs modeless and modal dialogs behind one handle, with IsModeless choosing the path. A modeless
 * dialog is registered with the application during Create and takes style and control changes
 * through the base window or messages. A modal one waits for SetActive, which runs its loop and
 * disposes of the window before returning; its changes go straight to the LcDialogWnd. Create has
 * to come first, since the other operations need a window. Widget operations are passed to the
 * container's shared bodies with the dialog's own notice and names.
 */
#include "Api/LcDialogWindow.h"

#include "Api/LcApplication.h"
#include "DbgFw/LfDialogEntity.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Utils/LcResourceScope.h"
#include "lisystem.h"

#include <cstdint>

namespace
{
constexpr unsigned kNoWindowNotice = 8028, kNoCreatorNotice = 8019, kCreateFailedNotice = 8009;
constexpr int kDefaultTitleText = 8107;

using DialogCreator = long (*)(LcDialogWindow *, void *, const char *, unsigned, unsigned);
} // namespace

// A dialog the application knows is destroyed through it, so its registration does not outlive the
// handle.
LcDialogWindow::~LcDialogWindow()
{
    LcApplication *app = LfApp();
    if (!HasWindow())
        return;
    if (app && app->IsDialogValid(this)) {
        app->DestroyDialog(this);
        return;
    }
    // A modal dialog's window that never ran goes with its handle.
    QWidget *window = GetWindow();
    // deleteLater waits for the event loop, so the window is hidden first to leave the screen at
    // once.
    window->hide();
    window->deleteLater();
}

LcDialogWnd *LcDialogWindow::DialogWnd() const
{
    QWidget *window = GetWindow();
    return window ? dynamic_cast<LcDialogWnd *>(window) : nullptr;
}

// On a handle that already has a window only the stored title changes: the style is ignored and 0
// returned. Otherwise the given style is added to the bits already set and cannot clear any.
unsigned LcDialogWindow::Create(void *parent, const char *title, unsigned long long style)
{
    LcResourceScope scope;
    Title() = QString::fromUtf8(title ? title : "");
    if (HasWindow())
        return 0;
    DefaultTitle(kDefaultTitleText);
    SetStyle(GetStyle() | style);
    m_owner = static_cast<QWidget *>(parent);

    LcApplication *app = LfApp();
    auto create =
        app ? reinterpret_cast<DialogCreator>(app->GetCreateObjectFunc(LcFw::kDialogRegister, GetType()))
            : nullptr;
    // A missing application also leaves create null, so past this block app can be used without
    // another test.
    if (!create) {
        if (app)
            app->Notify(kNoCreatorNotice, reinterpret_cast<void *>(static_cast<std::uintptr_t>(GetType())),
                        nullptr, nullptr);
        return LcFw::kNoCreator;
    }
    // Kept in a local because the creator and the entity call receive a bare pointer into it.
    const QByteArray text = Title().toUtf8();
    const unsigned long long all = GetStyle();
    // The 64-bit style is passed as two halves, low first: 0x100000002 becomes 2 and 1.
    auto result = static_cast<unsigned>(
        create(this, parent, text.constData(), static_cast<unsigned>(all), static_cast<unsigned>(all >> 32)));
    if (LcFw::Failed(result)) {
        Reset();
    } else if (IsModeless()) {
        // A modal dialog registers, and gets its entity in the debug
        // browser, when its window initialises.
        if (!GetEntityRep()) {
            SetEntityRep(LfDialogEntity().CreateEntity(GetWindow(), text.constData()));
            // A missing entity counts as a failure only when the entity class exists.
            if (!GetEntityRep() && LfDialogEntity().Class())
                result |= LcFw::kNoMemory;
        }
        // Results are combined with OR, so a later success cannot hide an earlier failure; the
        // final word may mix several codes.
        result |= app->AddDialog(this);
        result |= ModifyStyle(0, all);
        if (app->GetFont())
            SetFont(app->GetFont());
    }
    // Tested again because registration, entity or style may have failed after the creator
    // succeeded. This is reached only with a valid app.
    if (LcFw::Failed(result)) {
        const char *name = app->GetObjectClassName(LcFw::kDialogRegister, GetType());
        app->Notify(kCreateFailedNotice, const_cast<char *>(name ? name : ""), this, nullptr);
        if (QWidget *window = GetWindow()) {
            if (app->IsDialogValid(this))
                app->DestroyDialog(this);
            else
                window->deleteLater();
            // Clearing the window keeps the handle's destructor from disposing of it a second
            // time.
            SetWindow(nullptr);
        }
    }
    return result;
}

unsigned LcDialogWindow::AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                                   double fraction)
{
    // The operation name is what a notice shows, so each forwarder passes its own.
    return PartAddWidget(kNoWindowNotice, "LcDialogWindow::AddWidget", widget, relative, placement, redraw,
                         fraction);
}

unsigned LcDialogWindow::RemoveWidget(LcWidget *widget, int redraw, int keepPlace)
{
    return PartRemoveWidget(kNoWindowNotice, "LcDialogWindow::RemoveWidget", widget, redraw, keepPlace);
}

unsigned LcDialogWindow::ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw)
{
    return PartReplaceWidget(kNoWindowNotice, "LcDialogWindow::ReplaceWidget", replacement, old, redraw);
}

unsigned LcDialogWindow::RemoveAllWidgets(int destroy, int redraw)
{
    return PartRemoveAllWidgets(kNoWindowNotice, "LcDialogWindow::RemoveAllWidgets", destroy, redraw);
}

unsigned LcDialogWindow::SetDropZone(LcWidget *widget, LcWidget *dropZone)
{
    return PartSetDropZone(kNoWindowNotice, "LcDialogWindow::SetDropZone", widget, dropZone);
}

unsigned LcDialogWindow::ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set)
{
    return PartModifyPlacement(kNoWindowNotice, "LcDialogWindow::ModifyWidgetPlacementStyle", widget, clear,
                               set);
}

unsigned LcDialogWindow::ReDraw(int erase)
{
    return PartReDraw(kNoWindowNotice, "LcDialogWindow::Redraw", erase);
}

unsigned LcDialogWindow::ReDrawWidget(LcWidget *widget, int erase)
{
    return PartReDrawWidget(kNoWindowNotice, "LcDialogWindow::RedrawWidget", widget, erase);
}

unsigned LcDialogWindow::SetModalWidgetFunc(unsigned (*function)(void *))
{
    // The function address travels in the generic pointer argument, so the receiver must cast it
    // back to exactly this signature.
    return ModifyControl(kModalWidgetFuncControl, reinterpret_cast<void *>(function), 0);
}

unsigned LcDialogWindow::SetButtonConf(unsigned config)
{
    return ModifyControl(kButtonConfControl, reinterpret_cast<void *>(static_cast<std::uintptr_t>(config)),
                         0);
}

unsigned LcDialogWindow::SetUserButtonConf(LtUserButtonConf *conf)
{
    return ModifyControl(kUserButtonControl, conf, 0);
}

unsigned LcDialogWindow::SetButtonSpacing(const int *values, unsigned count)
{
    LcResourceScope scope;
    // Holds the word count followed by the values, and is freed right after the control call, so
    // the window must copy what it keeps.
    int *array = CountedArray(values, count);
    if (!array)
        return LcFw::kNoMemory;
    const unsigned result = ModifyControl(kButtonSpacingControl, array, 0);
    LiDeallocate(array);
    return result;
}

// For a modal dialog this blocks until the loop ends, and the two arguments play no part.
unsigned LcDialogWindow::SetActive(int active, int b)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcDialogWindow::SetActive");
    if (IsModeless())
        return LcBaseWindow::SetActive(active, b);
    LcDialogWnd *window = DialogWnd();
    if (!window)
        return LcFw::kFailed;
    // After this call the local pointer may dangle, so the window is looked up again through the
    // handle instead of being reused.
    window->DoModal();
    // The window may have gone inside its loop; else it tells its handler
    // and goes now.
    if (LcDialogWnd *still = DialogWnd()) {
        still->OnPreDestroy();
        still->NotifyDestroyDialog();
        if (LcApplication *app = LfApp(); app && app->IsDialogValid(this)) {
            app->DestroyDialog(this);
        }
        delete still;
    }
    return 0;
}

unsigned LcDialogWindow::ModifyStyle(unsigned long long remove, unsigned long long add)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcDialogWindow::ModifyStyle");
    if (IsModeless())
        return LcBaseWindow::ModifyStyle(remove, add);
    // A modal dialog's window may not be on screen yet: its mixin takes the
    // style directly, without a message.
    SetStyle((GetStyle() & ~remove) | add);
    // Bits are removed before others are added, so a bit in both masks ends up set: style 6,
    // remove 2, add 10 gives 14.
    LcDialogWnd *window = DialogWnd();
    return window ? window->LFM_ModifyStyle(remove, add) : 0;
}

// Both paths end in 0, so setters built on this, such as SetButtonConf, report a missing window
// but not what the window made of the value.
unsigned LcDialogWindow::ModifyControl(unsigned id, void *value, int c)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcDialogWindow::ModifyControl");
    if (IsModeless())
        LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_ModifyControl,
                             reinterpret_cast<void *>(static_cast<std::uintptr_t>(id)), value,
                             reinterpret_cast<void *>(static_cast<std::intptr_t>(c)), 0);
    else if (LcDialogWnd *window = DialogWnd())
        window->LFM_ModifyControl(id, value, c);
    return 0;
}
