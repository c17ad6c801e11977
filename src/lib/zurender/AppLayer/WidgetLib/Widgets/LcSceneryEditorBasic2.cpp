/*
 * Builds the container's two windows and turns a pick in the list into a change of kind on the
 * current scenery. CreateForWidget takes the stock flag from the widget's style before it calls
 * Create, which reads that flag. Both update handlers end in Choose, which cancels rendering,
 * writes the kind, rebinds the scaling window and tells the parent. The folder and the current
 * scenery are asked of the session at each use and not cached, so the next call sees a change of
 * either.
 */
#include "Widgets/LcSceneryEditorBasic2.h"

#include "Widgets/LcWidgetSceneryScaling.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Managers/LcWndMgr.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetListCtrl.h"

#include "lisesman.h"
#include "sn_api.h"

#include <new>

namespace
{
constexpr LtNat32 kKind = 0x908002, kSceneryType = 9;
constexpr unsigned kPreviewMsg = 0xC0004;
constexpr unsigned long long kWidgetStyle = 0x261, kScalingStyle = 0x361;

struct Stock
{
    const char *name;
    LtNat32 kind;
};
constexpr Stock kStock[] = {{"None", 1}, {"Box", 2}, {"Cyclorama", 3}, {"Spherical", 4}};

// Null stands both for a failed read and for an entity that is not a scenery, so callers need a
// single test.
_LtEntity *Current()
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, LcSceneryEditorBasic2::kCurrentScenery, &d) != 0)
        return nullptr;
    auto *scenery = static_cast<_LtEntity *>(d.value.ptr);
    return scenery && LiEntityGetType(scenery, nullptr) == kSceneryType ? scenery : nullptr;
}

bool Kind(_LtEntity *scenery, LtNat32 &kind)
{
    LtData d{};
    if (LiEntityGetVariable(scenery, kKind, &d) != 0)
        return false;
    kind = d.value.n32;
    return true;
}
} // namespace

LcSceneryEditorBasic2::LcSceneryEditorBasic2(QWidget *parent) : LcCWndContainer(kContainerStyle, parent) {}

// Create can stop before either handle is made, and a handle may have no window, so both are
// tested.
LcSceneryEditorBasic2::~LcSceneryEditorBasic2()
{
    // The windows go before their handles.
    for (LcWidget *w : {static_cast<LcWidget *>(m_list.get()), static_cast<LcWidget *>(m_scaling.get())})
        if (w && w->GetWindow())
            delete w->GetWindow();
}

_LtEntity *LcSceneryEditorBasic2::Directory() const
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, kSceneryDirectory, &d) != 0)
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

unsigned LcSceneryEditorBasic2::Create()
{
    LcMsgMap::LFM_ModifyStyle(0, 0x2000000);
    try {
        m_list = std::make_unique<LcWidgetListCtrl>();
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    // A result with bit 2 set ends the build; other results let it go on.
    if (const unsigned made = m_list->Create(this, "", kWidgetStyle); made & 2)
        return made;
    _LtEntity *directory = Directory();
    // Without a folder the list stays empty and m_scaling stays null, which is why Choose tests
    // it.
    if (!directory)
        return 0;
    // The stock sceneries go into the folder before the list is given it, so they are there when
    // the list first reads it.
    if (m_stock)
        AddStockSceneries();
    m_list->SetEntity(directory, 1);
    LcWndMgr *layout = GetWndMgr();
    if (layout)
        layout->AddWidget(m_list.get(), nullptr, 0, 0);
    try {
        m_scaling = std::make_unique<LcWidgetSceneryScaling>();
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (const unsigned made = m_scaling->Create(this, "Scenery Scaling", kScalingStyle); made & 2)
        return made;
    if (layout)
        layout->AddWidget(m_scaling.get(), m_list.get(), 8, 0.75);
    m_scaling->SetEntity(Current(), 1);
    return 0;
}

void LcSceneryEditorBasic2::AddStockSceneries()
{
    _LtEntity *directory = Directory();
    if (!directory)
        return;
    // This snapshot is taken once: the names in kStock differ, so a scenery added in the loop
    // cannot match a later entry.
    const std::vector<_LtEntity *> held = LfEntityChildren(directory);
    for (const Stock &stock : kStock) {
        bool found = false;
        for (_LtEntity *e : held)
            found = found || (LiEntityGetType(e, nullptr) == kSceneryType && LfEntityName(e) == stock.name);
        if (found)
            continue;
        // A stock scenery that cannot be made is left out. Its thumbnail is
        // left to the list: rendering one here would run the ray tracer on
        // the user-interface thread.
        _LtEntity *scenery =
            LiEntityCreateScenery(stock.name, reinterpret_cast<void *>(uintptr_t{stock.kind}));
        // A scenery the folder refuses has no owner, so it is destroyed here.
        if (scenery && (LiEntitySetEntity(directory, scenery, nullptr, 0x30000) & 2))
            LiEntityDestroy(scenery);
    }
}

void LcSceneryEditorBasic2::Choose(_LtEntity *entity)
{
    LtNat32 kind = 0, currentKind = 0;
    if (!entity || LiEntityGetType(entity, nullptr) != kSceneryType || !Kind(entity, kind))
        return;
    _LtEntity *current = Current();
    // Picking a scenery of kind 2 while the current one has kind 2 stops here, before any render
    // is cancelled. If the current kind cannot be read, the new one is written anyway.
    if (!current || current == entity || (Kind(current, currentKind) && currentKind == kind))
        return;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    const LtData value = RlDataNat32(kind, LtTypeEnum);
    LiEntitySetVariable(current, kKind, &value);
    // The scaling window follows the scenery, whose parts are new.
    if (m_scaling)
        m_scaling->SetEntity(current, 1);
    if (parentWidget())
        LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
}

// When the bit is in both masks, add wins. Removing it clears the flag but leaves sceneries
// already added in the folder.
unsigned LcSceneryEditorBasic2::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    if ((remove | add) & kStockBit) {
        m_stock = (add & kStockBit) ? 1 : 0;
        if (m_stock)
            AddStockSceneries();
    }
    return LcCWndContainer::LFM_ModifyStyle(remove, add);
}

unsigned LcSceneryEditorBasic2::LFM_UpdateSetEntity(_LtEntityRef *chain, void *)
{
    Choose(chain ? chain->entity : nullptr);
    return 0;
}

// This does the same as LFM_UpdateSetEntity. If both arrive for one pick, the second finds the
// kind already written and changes nothing.
unsigned LcSceneryEditorBasic2::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *)
{
    Choose(chain ? chain->entity : nullptr);
    return 0;
}

long LcSceneryEditorBasic2::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned,
                                            unsigned, unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcSceneryEditorBasic2 *container = nullptr;
    try {
        container = new LcSceneryEditorBasic2(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (container->InitWidget() & 2) {
        delete container;
        return 0x40000002;
    }
    container->setWindowTitle(QString::fromUtf8(name ? name : ""));
    LfSetControlId(container, id);
    // The stock flag comes with the widget's style.
    container->m_stock = (widget->GetStyle() & kStockBit) ? 1 : 0;
    if (container->Create() & 2) {
        delete container;
        return 0x40000002;
    }
    container->show();
    // The widget learns of the window last, so the failure paths above can delete the container
    // without leaving the widget a dangling pointer.
    widget->SetWindow(container);
    return 0;
}
