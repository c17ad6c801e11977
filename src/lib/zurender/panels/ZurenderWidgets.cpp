/*
 * Registers the module's widget types with the framework's application object and builds the Qt
 * control when a create routine is called. One table pairs the type numbers with their routines,
 * and the first counted start walks it; that start needs the application object and is undone
 * without it. The list, tree and drop zone routines set the base type, allocate the control,
 * register its drop target and finish in one shared step that names, shows and stores it. The
 * preview leaves its finishing to LcPreview.
 */
#include "panels/ZurenderWidgets.h"

#include "panels/ZurenderMfcCopyTreeCtrl.h"
#include "panels/ZurenderMfcDropZone.h"
#include "panels/ZurenderMfcListCtrl.h"
#include "panels/ZurenderMfcPreview.h"
#include "panels/ZurenderMfcTreeCtrl.h"

#include "error/LcUComponent.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Api/LfWidgetLibRegister.h"

#include <new>

namespace
{
LcUComponent s_component;

// The framework's kinds of window the module's controls are.
constexpr unsigned short kListKind = 5, kTreeKind = 6, kCWndKind = 11;
// A list whose widget has this style bit does not scroll.
constexpr unsigned kNoScrollingStyle = 0x200000;
// Every drop zone's window id.
constexpr unsigned kDropZoneId = 1000;

struct TypeRow
{
    unsigned short type;
    const char *name;
    LtWidgetCreateFunc create;
};
// In the order the framework lists them.
const TypeRow kTypes[] = {
    {kZurenderListCtrlType, "ZurenderWidgetListCtrl", ZurenderCreateListCtrl},
    {kZurenderTreeCtrlType, "ZurenderWidgetTreeCtrl", ZurenderCreateTreeCtrl},
    {kZurenderCopyTreeCtrlType, "ZurenderWidgetCopyTreeCtrl", ZurenderCreateCopyTreeCtrl},
    {kZurenderPreviewType, "ZurenderWidgetPreview", ZurenderCreatePreview},
    {kZurenderDropZoneCtrlType, "ZurenderWidgetDropZoneCtrl", ZurenderCreateDropZoneCtrl},
};

// The common end of a create routine: the control named, shown and given
// to its widget record.
long Place(LcWidget *widget, QWidget *control, const char *name, unsigned id)
{
    // The object name is built from the window id, so id 1000 gives "c1000".
    control->setObjectName(QStringLiteral("c%1").arg(id));
    control->setWindowTitle(QString::fromUtf8(name ? name : ""));
    control->show();
    widget->SetWindow(control);
    return 0;
}

// Shared by the tree and the copy tree. Tree must take a QWidget parent and offer
// RegisterDropTarget, viewport and setRootIsDecorated.
template <class Tree>
long CreateTree(LcWidget *widget, void *parent, const char *name, unsigned id)
{
    if (!widget)
        return LcFw::kFailed;
    // Set before the allocation, so the record keeps this base type even when the routine returns
    // kNoMemory.
    widget->SetBaseType(kTreeKind);
    auto *tree = new (std::nothrow) Tree(static_cast<QWidget *>(parent));
    if (!tree)
        return LcFw::kNoMemory;
    tree->RegisterDropTarget(tree->viewport());
    // Buttons and lines, also at the root.
    tree->setRootIsDecorated(true);
    return Place(widget, tree, name, id);
}
} // namespace

unsigned ZurenderWidgetsInitialise()
{
    // Only the start that finds the component stopped goes on to register; a later one is just
    // counted and answers 0.
    if (!s_component.Initialise("ZurenderWidgets", nullptr))
        return 0;
    LcApplication *app = LfApp();
    if (!app) {
        // Nothing was registered: the next start tries again.
        s_component.Terminate();
        return LcFw::kNotReady;
    }
    unsigned result = 0;
    // The routine travels as a plain function pointer and has to be cast back to
    // LtWidgetCreateFunc before it is called. Each pass overwrites result, so the caller gets the
    // status of the last row, the drop zone.
    for (const TypeRow &row : kTypes)
        result = app->RegisterObject(LcFw::kWidgetRegister, row.type,
                                     reinterpret_cast<void (*)(void)>(row.create), row.name);
    return result;
}

void ZurenderWidgetsTerminate()
{
    s_component.Terminate();
}

int ZurenderWidgetsInitCount()
{
    return s_component.IsInitialised();
}

long ZurenderCreateListCtrl(LcWidget *widget, void *parent, const char *name, unsigned styleLow, unsigned,
                            unsigned id)
{
    if (!widget)
        return LcFw::kFailed;
    widget->SetBaseType(kListKind);
    auto *list = new (std::nothrow) ZurenderMfcListCtrl(static_cast<QWidget *>(parent));
    if (!list)
        return LcFw::kNoMemory;
    // A Qt scroll area receives drag events on its viewport, so the drop target is registered
    // there and not on the list itself.
    list->RegisterDropTarget(list->viewport());
    // Tests one bit and ignores the others: a styleLow of 0x200001 leaves 0x200000, which is not
    // zero, and turns both scroll bars off.
    if (styleLow & kNoScrollingStyle) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return Place(widget, list, name, id);
}

long ZurenderCreateTreeCtrl(LcWidget *widget, void *parent, const char *name, unsigned, unsigned, unsigned id)
{
    return CreateTree<ZurenderMfcTreeCtrl>(widget, parent, name, id);
}

long ZurenderCreateCopyTreeCtrl(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                unsigned id)
{
    return CreateTree<ZurenderMfcCopyTreeCtrl>(widget, parent, name, id);
}

long ZurenderCreatePreview(LcWidget *widget, void *parent, const char *name, unsigned, unsigned, unsigned id)
{
    if (!widget)
        return LcFw::kFailed;
    // A failed allocation is not answered here: the null preview goes on to SetUpForWidget, whose
    // status is returned.
    auto *preview = new (std::nothrow) ZurenderMfcPreview(static_cast<QWidget *>(parent));
    if (preview)
        preview->RegisterDropTarget(preview);
    return LcPreview::SetUpForWidget(widget, preview, name, id);
}

long ZurenderCreateDropZoneCtrl(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                unsigned)
{
    if (!widget)
        return LcFw::kFailed;
    widget->SetBaseType(kCWndKind);
    auto *zone = new (std::nothrow) ZurenderMfcDropZone(static_cast<QWidget *>(parent));
    if (!zone)
        return LcFw::kNoMemory;
    zone->RegisterDropTarget(zone);
    zone->InitialiseToolTipText(widget->GetToolTipText());
    // Laid over another window, which shows through; switched on only
    // while a drag from a module panel runs.
    zone->setAttribute(Qt::WA_TranslucentBackground);
    // Place shows the zone but does not enable it, so it starts out visible and disabled.
    zone->setEnabled(false);
    // The caller's id is ignored, so every zone is named "c1000" and cannot be told from another
    // by object name.
    return Place(widget, zone, name, kDropZoneId);
}
