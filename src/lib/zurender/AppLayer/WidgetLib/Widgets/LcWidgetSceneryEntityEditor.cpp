/*
 * Builds a property sheet of three pages around three widgets. The create routine checks the
 * widget's class and hands over to Build, which makes the sheet first, then the attributes,
 * configuration and options pages in that order. The first two go through MakeScrollingPage, which
 * nests page, container and held widget; the options widget sits directly on its page. A status
 * with bit 2 set ends the work at once, and handles made up to then stay in m_owned and the
 * members.
 */
#include "Widgets/LcWidgetSceneryEntityEditor.h"

#include "CWidgets/LcBaseWnd.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetSceneryEditorAttributes.h"
#include "Widgets/LcWidgetSceneryEditorConfiguration.h"
#include "Widgets/LcWidgetSceneryEditorOptions.h"
#include "Widgets/LfEditorSheetMarks.h"

#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int kAttributesTitle = 8654, kConfigurationTitle = 8661, kOptionsTitle = 8672;
// The container keeps the messages its widget sends up.
constexpr unsigned long long kScrollingContainer = 0x2000000;
constexpr unsigned kHeldPlacement = 128, kHeldPlacementStyle = 1024;
constexpr int kScrollStep = 10;
} // namespace

LcWidgetSceneryEntityEditor::LcWidgetSceneryEntityEditor()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetSceneryEntityEditor::~LcWidgetSceneryEntityEditor() = default;

// Page must be eATTRIBUTES or eCONFIGURATION, since m_containers has slots for these two alone.
// Each layer needs the window of the one before it: page, then container, then held widget.
unsigned LcWidgetSceneryEntityEditor::MakeScrollingPage(int title, Page page, LcWidget &held)
{
    unsigned status = LfMakeSheetPage(*this, title, m_owned, &m_pages[page]);
    if (status & 2)
        return status;
    // The handle is kept in m_owned; the member array only refers to it.
    auto *container = LfOwnHandle<LcWidgetCWndContainer>(m_owned);
    if (!container)
        return 0x40000006;
    m_containers[page] = container;
    status = LfPlaceWidget(*container, *m_pages[page]);
    if (status & 2)
        return status;
    container->ModifyStyle(0, kLfAutoDelete | kLfAutoResize | kScrollingContainer);
    // An inactive container lays nothing out.
    container->SetActive(1, 0);
    // The container fills its page.
    auto *fill = new QVBoxLayout(m_pages[page]->GetWindow());
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container->GetWindow());

    status = LfPlaceWidget(held, *container);
    if (status & 2)
        return status;
    held.ModifyStyle(0, kLfAutoDelete);
    // The held widget scrolls at its own height and any width: the height
    // its window has, or, while it has not been shown yet, the one its
    // layout asks for or its controls reach down to.
    QWidget *heldWindow = held.GetWindow();
    // QRect's bottom is the last row inside the rectangle, hence the 1 added. With a window 30
    // high, a size hint of 200 and controls whose last row is 239, the scroll height becomes 240.
    held.SetScrollWindowSize(0, std::max({heldWindow->rect().height(), heldWindow->sizeHint().height(),
                                          heldWindow->childrenRect().bottom() + 1}));
    held.SetScrollWindowStep(kScrollStep);
    // Placement goes through the window manager of the container's own window, so a window of
    // another class, or one without a manager, ends with 0x40000002.
    auto *part = dynamic_cast<LcBaseWnd *>(container->GetWindow());
    if (!part || !part->GetWndMgr())
        return 0x40000002;
    status = part->GetWndMgr()->AddWidget(&held, nullptr, kHeldPlacement, 0.0);
    if (status & 2)
        return status;
    // The placement style can be changed only once AddWidget has made the placement; the redraw
    // then shows the result.
    part->GetWndMgr()->ModifyWidgetPlacementStyle(&held, 0, kHeldPlacementStyle);
    part->ReDraw(1);
    return status;
}

unsigned LcWidgetSceneryEntityEditor::Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id)
{
    unsigned status = LfCreateSheet(*this, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;

    // Stored before its page is made, so after a failure further on GetAttributes can still return
    // a widget.
    m_attributes = LfOwnHandle<LcWidgetSceneryEditorAttributes>(m_owned);
    if (!m_attributes)
        return 0x40000006;
    status = MakeScrollingPage(kAttributesTitle, eATTRIBUTES, *m_attributes);
    if (status & 2)
        return status;
    m_configuration = LfOwnHandle<LcWidgetSceneryEditorConfiguration>(m_owned);
    if (!m_configuration)
        return 0x40000006;
    status = MakeScrollingPage(kConfigurationTitle, eCONFIGURATION, *m_configuration);
    if (status & 2)
        return status;

    // No container here: GetContainer answers null for this page.
    status = LfMakeSheetPage(*this, kOptionsTitle, m_owned, &m_pages[eOPTIONS]);
    if (status & 2)
        return status;
    m_options = LfOwnHandle<LcWidgetSceneryEditorOptions>(m_owned);
    if (!m_options)
        return 0x40000006;
    status = LfPlaceWidget(*m_options, *m_pages[eOPTIONS]);
    if (status & 2)
        return status;
    m_options->ModifyStyle(0, kLfAutoDelete);
    return status;
}

long LcWidgetSceneryEntityEditor::CreateForWidget(LcWidget *widget, void *parent, const char *,
                                                  unsigned styleLow, unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    // The cast gives null for a null widget as well as for one of another class, so both answer
    // 0x40000002.
    auto *editor = dynamic_cast<LcWidgetSceneryEntityEditor *>(widget);
    if (!editor)
        return 0x40000002;
    return editor->Build(parent, styleLow, styleHigh, id);
}
