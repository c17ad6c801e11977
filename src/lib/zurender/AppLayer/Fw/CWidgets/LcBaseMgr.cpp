/*
 * Keeps the style, kind, status-bar configuration and managers of a framework window.
 * LFM_ModifyStyle and LFM_ModifyControl change that state, and StatusBarPanes later turns
 * configuration and weights into pane widths. The tool-bar manager exists only after
 * InitToolBarMgr has run with the kToolBars bit set, so the tool-bar lookups answer null before
 * that. Drawing, and the refresh of button states, are left to the derived window through virtual
 * calls.
 */
#include "CWidgets/LcBaseMgr.h"

#include "Managers/LcDialogTBM.h"
#include "Managers/LcFrameTBM.h"
#include "Managers/LcMenuMgr.h"
#include "Managers/LcWidgetTBM.h"
#include "Utils/LfTexts.h"

#include "Api/LcFwTypes.h"
#include "limemman.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Configuration bits and the panes they add, in pane order.
struct PaneBit
{
    // One bit can add several panes: 0x8 adds 1034 and 1081, so count says how many of the
    // indicators are real.
    unsigned bit;
    unsigned indicators[2];
    int count;
};
constexpr PaneBit kPaneBits[] = {
    {0x2, {1004, 0}, 1},   {0x4, {1005, 0}, 1},   {0x8, {1034, 1081}, 2}, {0x10, {1082, 0}, 1},
    {0x20, {1083, 0}, 1},  {0x40, {1084, 0}, 1},  {0x80, {1085, 0}, 1},   {0x100, {1086, 0}, 1},
    {0x200, {1087, 0}, 1}, {0x400, {1088, 0}, 1},
};
constexpr unsigned kEntityPaneBit = 0x2;
// The fixed split, in sixteenths of the width.
constexpr int kUnits = 16, kMessageUnits = 7, kEntityPaneUnits = 5, kSharedWithEntityPane = 4,
              kSharedWithout = 9;
} // namespace

// Objects live in the kit allocator's memory, so they must be released by the matching operator
// delete. A failed allocation throws, because a plain new must not answer null.
void *LcBaseMgr::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcBaseMgr::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcBaseMgr::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcBaseMgr::operator delete[](void *block)
{
    operator delete(block);
}

LcBaseMgr::LcBaseMgr(unsigned long long style, unsigned kind) : m_style(style), m_kind(kind)
{
    if (style & kNoParentNotify)
        m_parentNotify = 0;
}

LcBaseMgr::~LcBaseMgr()
{
    // The explicit resets fix the order: tool bars go before menus, where member destruction alone
    // would take the menus first.
    m_toolBarMgr.reset();
    m_menuMgr.reset();
    if (m_paneWeights)
        LiDeallocate(m_paneWeights);
}

std::vector<unsigned> LcBaseMgr::PaneIndicators(unsigned config)
{
    // The default configuration 7 gives {0, 1004, 1005}: bit 0x1 matches no entry, as the message
    // pane is put in regardless.
    std::vector<unsigned> ids{0};
    for (const PaneBit &pane : kPaneBits)
        if (config & pane.bit)
            ids.insert(ids.end(), pane.indicators, pane.indicators + pane.count);
    return ids;
}

std::vector<LcBaseMgr::Pane> LcBaseMgr::StatusBarPanes(int width) const
{
    const std::vector<unsigned> ids = PaneIndicators(m_statusConfig);
    std::vector<Pane> panes;
    for (unsigned id : ids)
        panes.push_back({id, 0});
    // With weights the panes share the width in their proportion; weights
    // that sum to nothing (or a count without weights) fall back to the
    // fixed split.
    if (m_paneWeights) {
        // Element 0 counts itself, so the weights are elements 1 to count - 1. With {4, 2, 1, 1}
        // and a width of 800 the sum is 4 and the panes get 400, 200 and 200.
        const int count = m_paneWeights[0];
        long long sum = 0;
        for (int i = 1; i < count; ++i)
            sum += m_paneWeights[i];
        if (sum > 0) {
            for (std::size_t k = 0; k < panes.size(); ++k) {
                // Panes beyond the end of the array get width 0. The product is taken in long long
                // so that a large weight does not overflow int.
                const long long weight = static_cast<int>(k) + 1 < count ? m_paneWeights[k + 1] : 0;
                panes[k].width = static_cast<int>(static_cast<long long>(width) * weight / sum);
            }
            return panes;
        }
    }
    // With width 1600 and configuration 7 the unit is 100: message pane 700, pane 1004 500, pane
    // 1005 the remaining 400. Widths that are no multiple of 16 leave a few pixels over.
    const int unit = width / kUnits;
    int optional = 0;
    for (const PaneBit &pane : kPaneBits)
        if (pane.bit != kEntityPaneBit && (m_statusConfig & pane.bit))
            optional += pane.count;
    const bool entityPane = m_statusConfig & kEntityPaneBit;
    const int share = (entityPane ? kSharedWithEntityPane : kSharedWithout) * unit;
    panes[0].width = kMessageUnits * unit;
    for (std::size_t k = 1; k < panes.size(); ++k) {
        // The division cannot be by zero: a pane that reaches it was itself counted in optional.
        if (panes[k].indicator == 1004)
            panes[k].width = kEntityPaneUnits * unit;
        else
            panes[k].width = share / optional;
    }
    return panes;
}

unsigned LcBaseMgr::LFM_ModifyControl(unsigned id, void *value, int)
{
    switch (id) {
    case kSplitterWidthControl:
        // The number travels in the pointer itself; value is not dereferenced here.
        m_splitterGap = static_cast<int>(reinterpret_cast<std::intptr_t>(value)) / 2;
        ReDraw(1);
        return 0;
    case kStatusConfigControl:
        m_statusConfig = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value));
        return 0;
    // The old copy goes before the new array is looked at, so a null, refused or failed array
    // leaves the window on the fixed split.
    case kPaneWeightsControl: {
        const int *weights = static_cast<const int *>(value);
        if (m_paneWeights) {
            LiDeallocate(m_paneWeights);
            m_paneWeights = nullptr;
        }
        if (!weights)
            return 0;
        // The count is the array's own first element: one below 1 names no
        // array at all.
        if (weights[0] < 1)
            return LcFw::kFailed;
        const std::size_t bytes = static_cast<std::size_t>(weights[0]) * sizeof(int);
        auto *copy = static_cast<int *>(LiAllocate(bytes));
        if (!copy)
            return LcFw::kNoMemory;
        std::memcpy(copy, weights, bytes);
        m_paneWeights = copy;
        return 0;
    }
    default:
        return 0;
    }
}

unsigned LcBaseMgr::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    // A bit counts as touched when it is in either word, since value is also set outside mask:
    // style 0x40001 with mask 0x1 and value 0x80000 becomes 0xC0000.
    const unsigned long long touched = mask | value;
    if (touched & kNoParentNotify)
        m_parentNotify = (value & kNoParentNotify) ? 0 : 1;
    if (touched & 0x1) {
        if (QWidget *window = Window())
            window->setVisible((value & 0x1) != 0);
        if (value & 0x1)
            ReDraw(1);
    }
    // Stored last, so the ReDraw above still sees the old bits in Style().
    m_style = (m_style & ~mask) | value;
    return 0;
}

unsigned LcBaseMgr::InitToolBarMgr()
{
    // A window makes its manager once.
    if (!(m_style & kToolBars) || m_toolBarMgr)
        return 0;
    std::unique_ptr<LcToolBarMgr> manager;
    if (m_kind == LcBar::kFrame)
        manager = std::make_unique<LcFrameTBM>();
    else if (m_kind == LcBar::kWidget)
        manager = std::make_unique<LcWidgetTBM>();
    else if (m_kind == LcBar::kDialog)
        manager = std::make_unique<LcDialogTBM>();
    else
        return 2;
    const unsigned status = manager->Init(Window(), m_kind);
    // The manager is kept even when Init reports a failure; a caller that sees bit 2 has to drop
    // it, as LcBaseWnd::InitBase does.
    m_toolBarMgr = std::move(manager);
    return status;
}

void LcBaseMgr::SetMenuMgr(std::unique_ptr<LcMenuMgr> manager)
{
    m_menuMgr = std::move(manager);
}

LcBar *LcBaseMgr::ShowToolBar(int id, int)
{
    if (!m_toolBarMgr)
        return nullptr;
    LcBar *bar = m_toolBarMgr->GetToolBar(id);
    if (!bar)
        return nullptr;
    UpdateToolBars(nullptr);
    const int key = id == 511 ? 8139 : id == 512 ? 8140 : (id == 513 || id == 551) ? 8141 : 0;
    std::string name;
    if (key)
        LfGetNotifyResourceString(key, name);
    bar->SetName(QString::fromStdString(name));
    return bar;
}

unsigned LcBaseMgr::UpdateToolBars(LcToolBar *)
{
    return 0;
}

LcBar *LcBaseMgr::FindToolBar(int id) const
{
    return m_toolBarMgr ? m_toolBarMgr->FindToolBar(id) : nullptr;
}

void LcBaseMgr::DropToolBarMgr()
{
    m_toolBarMgr.reset();
}
