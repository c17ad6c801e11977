/*
 * Builds the browser dialog around a tree rooted at the application's entity, and answers requests
 * to create or delete objects at an entity. An entity is resolved to a live window through the
 * frame, dialog and widget entity classes, each answering null for entities of another class; the
 * class that answers decides what is made or destroyed. Handles made here are tied to their
 * windows by DeleteWithWindow after a successful Create. Until then the function that made a
 * handle has to delete it itself.
 */
#include "DbgFw/LcDebugHandler.h"

#include "Api/LcApplication.h"
#include "Api/LcFrameWindow.h"
#include "CWidgets/LcBaseWnd.h"
#include "DbgFw/LcWidgetInternal.h"
#include "DbgFw/LfDialogEntity.h"
#include "DbgFw/LfFrameEntity.h"
#include "DbgFw/LfWidgetEntity.h"
#include "Dialogs/LcNewObject.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfAppHelpers.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetTreeCtrl.h"
#include "lisesman.h"
#include "lisystem.h"

#include <new>

namespace
{
constexpr int kBrowserTitle = 8151, kFrameTitle = 8144;
constexpr LtNat32 kClassVariable = 16;
// The style bit that lets a control be given entities from outside.
constexpr unsigned long long kTakesEntities = 0x40;

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}

// A new handle from the kit allocator, or null when it is out of memory.
template <typename T, typename... Args>
T *Make(Args... args)
{
    // Only running out of memory becomes null; other exceptions from the constructor pass through
    // to the caller.
    try {
        return new T(args...);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The handle goes when its window goes: the browser's handles belong to
// nobody else.
void DeleteWithWindow(LcBaseWindow *handle)
{
    // Once connected, the handle belongs to the window, and a delete elsewhere would free it
    // twice. A handle without a window gets no connection and stays with the caller, which is why
    // Open tests HasWindow first.
    if (QWidget *window = handle->GetWindow())
        QObject::connect(window, &QObject::destroyed, [handle] { delete handle; });
}

bool IsApplicationEntity(_LtEntity *entity)
{
    LcApplication *app = LfApp();
    _LtEntity *root = app ? app->GetEntityRep() : nullptr;
    if (!root || !entity)
        return false;
    if (entity == root)
        return true;
    // Another entity of the root's kit class counts as the application too. Bit 2 in the kit's
    // answer is taken as no value read, and the null test keeps two entities without a class from
    // matching.
    LtData mine{}, theirs{};
    return !(LiEntityGetVariable(entity, kClassVariable, &mine) & 2) &&
           !(LiEntityGetVariable(root, kClassVariable, &theirs) & 2) && mine.value.ptr &&
           mine.value.ptr == theirs.value.ptr;
}
} // namespace

LcDebugHandler::LcDebugHandler() : LcDialogWindow(kDialogType) {}

LcDebugHandler::~LcDebugHandler() = default;

unsigned LcDebugHandler::Open(void *parent, LcDebugHandler **opened)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    if (opened)
        *opened = nullptr;
    if (!app)
        return LcFw::kNotReady;
    auto *browser = Make<LcDebugHandler>();
    if (!browser)
        return LcFw::kNoMemory;
    const std::string title = Text(kBrowserTitle);
    const unsigned created = browser->Create(parent, title.c_str(), kBrowserStyle);
    // A failed Create may still leave the dialog registered or its window alive. The dialog is
    // taken down first; then the handle is deleted at once or, if a window remains, together with
    // that window.
    if (LcFw::Failed(created)) {
        if (app->IsDialogValid(browser))
            app->DestroyDialog(browser);
        if (browser->HasWindow())
            DeleteWithWindow(browser);
        else
            delete browser;
        return created;
    }
    DeleteWithWindow(browser);
    auto *tree = Make<LcWidgetTreeCtrl>();
    if (!tree) {
        // No delete of the handle here: it is already tied to its window.
        app->DestroyDialog(browser);
        return LcFw::kNoMemory;
    }
    browser->m_tree = tree;
    unsigned result = tree->Create(browser->GetWindow(), "", kWidgetStyle);
    if (LcFw::Failed(result)) {
        // The tree is not tied to a window yet, so it is deleted directly, and m_tree must not go
        // on pointing at it. The browser itself stays open without a tree.
        browser->m_tree = nullptr;
        delete tree;
    } else {
        DeleteWithWindow(tree);
        result |= browser->LcDialogWindow::AddWidget(tree, nullptr, 0, 1, 0.0);
        tree->SetRClickMenuConf(kTreeMenuConfiguration);
        tree->SetActive(1, 1);
        // kWidgetStyle is 609, or 0x261, which includes kTakesEntities (0x40). The root is
        // therefore set while the bit is still on, and the bit is taken away afterwards.
        tree->SetEntity(app->GetEntityRep(), 0);
        // What the browser shows is the framework itself: no entity set
        // from outside replaces it.
        tree->ModifyStyle(kTakesEntities, 0);
    }
    browser->SetActive(1, 1);
    // The caller gets the browser even when its tree failed; the return value then carries the
    // failure.
    if (opened)
        *opened = browser;
    return LcFw::Failed(result) ? result : 0;
}

int LcDebugHandler::ChooseType(unsigned kind)
{
    LcApplication *app = LfApp();
    LtWinfo *types = nullptr;
    const int count = app ? app->GetAvailableObjects(kind, &types) : 0;
    // Stays -1, meaning no choice, unless the dialog writes an id through the pointer.
    int chosen = -1;
    {
        // The dialog holds the kit's array of types, so the inner block ends its life before the
        // array is deallocated.
        LcNewObject dialog(&chosen, nullptr, types, count, GetWindow(), app ? app->GetFont() : nullptr);
        dialog.exec();
    }
    LiDeallocate(types);
    return chosen;
}

unsigned LcDebugHandler::AddWidgetTo(QWidget *window, unsigned short type)
{
    auto *widget = Make<LcWidgetInternal>(type);
    if (!widget)
        return LcFw::kNoMemory;
    unsigned result = widget->Create(window, "", kWidgetStyle);
    if (LcFw::Failed(result)) {
        delete widget;
        return result;
    }
    DeleteWithWindow(widget);
    LcApplication *app = LfApp();
    // The window is tried as a dialog, then as a part with its own widget manager, and last as a
    // plain widget. OnNew has already made sure that there is an application.
    if (LcDialogWindow *dialog = app->DialogFromWinObject(window))
        return dialog->AddWidget(widget, nullptr, 0, 1, 0.0);
    if (LcBaseWnd *part = LfGetBaseWnd(window); part && part->GetWndMgr()) {
        result = part->GetWndMgr()->AddWidget(widget, nullptr, 0, 0.0);
        part->ReDraw(1);
        return result;
    }
    // A plain widget's window holds the new one as its child.
    widget->SetParentWidget(app->WidgetFromWinObject(window));
    return 0;
}

unsigned LcDebugHandler::OnNew(_LtEntity *entity, _LtEntityMask *, void *)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    if (!entity || !app)
        return 0;
    if (IsApplicationEntity(entity)) {
        const int type = ChooseType(LcFw::kFrameRegister);
        // A negative type means that nothing was chosen, which is not an error.
        if (type < 0)
            return 0;
        auto *frame = Make<LcFrameWindow>(static_cast<unsigned short>(type));
        if (!frame)
            return LcFw::kNoMemory;
        const std::string title = Text(kFrameTitle);
        const unsigned result = frame->Create(nullptr, title.c_str(), kFrameStyle);
        if (LcFw::Failed(result)) {
            delete frame;
            return result;
        }
        DeleteWithWindow(frame);
        frame->SetActive(1, 1);
        return result;
    }
    if (LfFrameEntity().WindowFromEntity(entity)) {
        // Frames list the widget types but take none from here.
        ChooseType(LcFw::kWidgetRegister);
        return 0;
    }
    // The order of the two lookups does not matter, since an entity has one class and the other
    // lookup answers null.
    QWidget *window = LfDialogEntity().WindowFromEntity(entity);
    if (!window)
        window = LfWidgetEntity().WindowFromEntity(entity);
    if (!window)
        return 0;
    const int type = ChooseType(LcFw::kWidgetRegister);
    if (type < 0)
        return 0;
    return AddWidgetTo(window, static_cast<unsigned short>(type));
}

unsigned LcDebugHandler::OnDeleteEntity(_LtEntity *entity)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    if (!entity || !app)
        return 0;
    QWidget *own = GetWindow();
    if (QWidget *window = LfFrameEntity().WindowFromEntity(entity)) {
        if (LcFrameWindow *frame = app->FrameFromWinObject(window))
            app->DestroyFrame(frame);
    } else if (QWidget *window = LfDialogEntity().WindowFromEntity(entity)) {
        LcDialogWindow *dialog = app->DialogFromWinObject(window);
        if (dialog && window != own)
            app->DestroyDialog(dialog);
    } else if (QWidget *window = LfWidgetEntity().WindowFromEntity(entity)) {
        LcWidget *widget = app->WidgetFromWinObject(window);
        // isAncestorOf is false for the window itself, hence the separate comparison. Widgets
        // inside the browser, its tree among them, are left alone.
        const bool inside = own && (window == own || own->isAncestorOf(window));
        if (widget && !inside)
            app->DestroyWidget(widget);
    }
    return 0;
}
