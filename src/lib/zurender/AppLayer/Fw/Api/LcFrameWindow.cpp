#include "Api/LcFrameWindow.h"

#include "Api/LcApplication.h"
#include "DbgFw/LfFrameEntity.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"

#include <cstdint>

namespace
{
constexpr unsigned kNoWindowNotice = 8027, kNoCreatorNotice = 8020, kCreateFailedNotice = 8001;
constexpr int kDefaultTitleText = 8108;

using FrameCreator = long (*)(LcFrameWindow *, void *, const char *, unsigned, unsigned);
} // namespace

LcFrameWindow::~LcFrameWindow()
{
    if (LcApplication *app = LfApp(); app && HasWindow() && app->IsFrameValid(this))
        app->DestroyFrame(this);
}

unsigned LcFrameWindow::Create(void *parent, const char *title, unsigned long long style)
{
    LcResourceScope scope;
    Title() = QString::fromUtf8(title ? title : "");
    if (HasWindow())
        return 0;
    DefaultTitle(kDefaultTitleText);
    SetStyle(GetStyle() | style);

    LcApplication *app = LfApp();
    auto create =
        app ? reinterpret_cast<FrameCreator>(app->GetCreateObjectFunc(LcFw::kFrameRegister, GetType()))
            : nullptr;
    if (!create) {
        if (app)
            app->Notify(kNoCreatorNotice, reinterpret_cast<void *>(static_cast<std::uintptr_t>(GetType())),
                        nullptr, nullptr);
        return LcFw::kNoCreator;
    }
    const QByteArray text = Title().toUtf8();
    const unsigned long long all = GetStyle();
    auto result = static_cast<unsigned>(
        create(this, parent, text.constData(), static_cast<unsigned>(all), static_cast<unsigned>(all >> 32)));
    if (LcFw::Failed(result)) {
        Reset();
    } else {
        // The frame's entity in the debug browser.
        if (!GetEntityRep()) {
            SetEntityRep(LfFrameEntity().CreateEntity(GetWindow(), text.constData()));
            if (!GetEntityRep() && LfFrameEntity().Class())
                result |= LcFw::kNoMemory;
        }
        if (app->GetFont())
            SetFont(app->GetFont());
        result |= app->AddFrame(this);
        result |= ModifyStyle(0, all);
    }
    if (LcFw::Failed(result)) {
        const char *name = app->GetObjectClassName(LcFw::kFrameRegister, GetType());
        app->Notify(kCreateFailedNotice, const_cast<char *>(name ? name : ""), this, nullptr);
        if (QWidget *window = GetWindow()) {
            if (app->IsFrameValid(this))
                app->DestroyFrame(this);
            else
                window->deleteLater();
            SetWindow(nullptr);
        }
    }
    return result;
}

void LcFrameWindow::SetOwnerWnd(void *owner)
{
    if (!HasWindow()) {
        Report(kNoWindowNotice, "LcFrameWindow::SetOwnerWnd");
        return;
    }
    m_owner = owner;
}

unsigned LcFrameWindow::AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                                  double fraction)
{
    return PartAddWidget(kNoWindowNotice, "LcFrameWindow::AddWidget", widget, relative, placement, redraw,
                         fraction);
}

unsigned LcFrameWindow::RemoveWidget(LcWidget *widget, int redraw, int keepPlace)
{
    return PartRemoveWidget(kNoWindowNotice, "LcFrameWindow::RemoveWidget", widget, redraw, keepPlace);
}

unsigned LcFrameWindow::ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw)
{
    return PartReplaceWidget(kNoWindowNotice, "LcFrameWindow::ReplaceWidget", replacement, old, redraw);
}

unsigned LcFrameWindow::RemoveAllWidgets(int destroy, int redraw)
{
    return PartRemoveAllWidgets(kNoWindowNotice, "LcFrameWindow::RemoveAllWidgets", destroy, redraw);
}

unsigned LcFrameWindow::SetDropZone(LcWidget *widget, LcWidget *dropZone)
{
    return PartSetDropZone(kNoWindowNotice, "LcFrameWindow::SetDropZone", widget, dropZone);
}

unsigned LcFrameWindow::ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set)
{
    return PartModifyPlacement(kNoWindowNotice, "LcFrameWindow::ModifyWidgetPlacementStyle", widget, clear,
                               set);
}

unsigned LcFrameWindow::ReDraw(int erase)
{
    return PartReDraw(kNoWindowNotice, "LcFrameWindow::Redraw", erase);
}

unsigned LcFrameWindow::ReDrawWidget(LcWidget *widget, int erase)
{
    return PartReDrawWidget(kNoWindowNotice, "LcFrameWindow::RedrawWidget", widget, erase);
}

unsigned LcFrameWindow::SetToolBarDocking(unsigned docking)
{
    return ModifyControl(kToolBarDockingControl,
                         reinterpret_cast<void *>(static_cast<std::uintptr_t>(docking)), 0);
}
