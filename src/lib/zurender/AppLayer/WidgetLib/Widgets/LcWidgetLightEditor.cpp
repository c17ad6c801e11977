#include "Widgets/LcWidgetLightEditor.h"

#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetArchiveManager.h"
#include "Widgets/LcWidgetLightInteractivePlan.h"
#include "Widgets/LcWidgetLightInteractiveSide.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LcWidgetStudioLightsOptions.h"
#include "Widgets/LfEditorSheetMarks.h"

#include "sn_api.h"

#include <QVBoxLayout>
#include <string>

namespace
{
constexpr unsigned kLightClass = 0x50008, kArgModeKey = 0x330001, kArgMode = 2;
// Read only to see that the session's variables can be read at all.
constexpr LtNat32 kSessionCheckVariable = 0xC00C06, kCurrentStudioVariable = 0xC08806;
constexpr int kArchiveTitle = 8516, kShaderTitle = 8517, kPlacementTitle = 8518, kStudioTitle = 8519,
              kArchiveName = 8638;
// What the archive manager shows: light archives, at its first level.
constexpr unsigned kLightArchives = 6, kArchiveLevel = 1;
constexpr int kViewSide = 129, kGap = 3;
} // namespace

LcWidgetLightEditor::LcWidgetLightEditor()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetLightEditor::~LcWidgetLightEditor() = default;

void LcWidgetLightEditor::Reset()
{
    m_lightEditor = nullptr;
    LcWidgetPropertySheet::Reset();
}

unsigned LcWidgetLightEditor::Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id)
{
    LtData check{};
    unsigned status = LiEntityGetVariable(nullptr, kSessionCheckVariable, &check);
    if (status & 2)
        return status;
    LtData current{};
    status = LiEntityGetVariable(nullptr, kCurrentStudioVariable, &current);
    if (status & 2)
        return status;
    auto *studio = static_cast<_LtEntity *>(current.value.ptr);
    status = LfCreateSheet(*this, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;

    // The archive page: the light archives in a manager that fills it.
    status = LfMakeSheetPage(*this, kArchiveTitle, m_owned, &m_pages[eARCHIVE]);
    if (status & 2)
        return status;
    m_pages[eARCHIVE]->MoveWindow(kGap, kGap, 270, 200, 1);
    m_archive = LfOwnHandle<LcWidgetArchiveManager>(m_owned);
    if (!m_archive)
        return 0x40000006;
    std::string name;
    LfGetNotifyResourceString(kArchiveName, name);
    status = LfPlaceWidget(*m_archive, *m_pages[eARCHIVE], name.c_str());
    if (status & 2)
        return status;
    m_archive->SetArchiveType(kLightArchives);
    m_archive->SetLevel(kArchiveLevel);
    m_archive->ModifyStyle(0, kLfAutoResize | kLfAutoDelete);
    m_archive->MoveWindow(kGap, kGap, 270, 200, 1);

    // The shader page; without its editor the page stays empty.
    status = LfMakeSheetPage(*this, kShaderTitle, m_owned, &m_pages[eSHADER]);
    if (status & 2)
        return status;
    if (auto *editor = LfOwnHandle<LcWidgetShaderEditor>(m_owned);
        editor && !(LfPlaceWidget(*editor, *m_pages[eSHADER]) & 2)) {
        auto *fill = new QVBoxLayout(m_pages[eSHADER]->GetWindow());
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(editor->GetWindow());
        editor->SetShaderEditorType(kLightClass);
        editor->ModifyControl(kArgModeKey, reinterpret_cast<void *>(uintptr_t{kArgMode}), 1);
        m_lightEditor = editor;
        editor->EnableApplyCancel(1);
    }

    // The placement page: the plan view, then the side view right of it.
    status = LfMakeSheetPage(*this, kPlacementTitle, m_owned, &m_pages[ePLACEMENT]);
    if (status & 2)
        return status;
    m_plan = LfOwnHandle<LcWidgetLightInteractivePlan>(m_owned);
    if (!m_plan)
        return 0x40000006;
    status = LfPlaceWidget(*m_plan, *m_pages[ePLACEMENT]);
    if (status & 2)
        return status;
    m_plan->MoveWindow(kGap, kGap, kViewSide, kViewSide, 0);
    m_side = LfOwnHandle<LcWidgetLightInteractiveSide>(m_owned);
    if (!m_side)
        return 0x40000006;
    status = LfPlaceWidget(*m_side, *m_pages[ePLACEMENT]);
    if (status & 2)
        return status;
    m_side->MoveWindow(kGap + kViewSide + kGap, kGap, kViewSide, kViewSide, 0);

    // The studio page, bound to the studio current when the sheet was made.
    status = LfMakeSheetPage(*this, kStudioTitle, m_owned, &m_pages[eSTUDIO]);
    if (status & 2)
        return status;
    m_studio = LfOwnHandle<LcWidgetStudioLightsOptions>(m_owned);
    if (!m_studio)
        return 0x40000006;
    status = LfPlaceWidget(*m_studio, *m_pages[eSTUDIO]);
    if (status & 2)
        return status;
    m_studio->MoveWindow(kGap, kGap, 264, 170, 0);
    m_studio->SetEntity(studio, 1);
    LfBarSetEntity(*m_studio);
    return status;
}

long LcWidgetLightEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned styleLow,
                                          unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    auto *editor = dynamic_cast<LcWidgetLightEditor *>(widget);
    // The routine records its pages and editors in the widget: a plain
    // widget of the type cannot take them.
    if (!editor)
        return 0x40000002;
    return editor->Build(parent, styleLow, styleHigh, id);
}
