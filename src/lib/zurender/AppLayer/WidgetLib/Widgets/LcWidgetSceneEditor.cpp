/*
 * Builds a four-page property sheet and ties most of its contents to the current scene. Build runs
 * in a fixed order: the sheet, the scenery page, the two shader pages, the options page, and last
 * the scene lookup and binding. Each page is made on the sheet and each content widget on its
 * page, so a failed step returns at once. Handles are registered in m_owned as they are made, and
 * the members keep plain pointers to them.
 */
#include "Widgets/LcWidgetSceneEditor.h"

#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetPropertyPage.h"
#include "Widgets/LcWidgetSceneryEditor.h"
#include "Widgets/LcWidgetSceneryOptions.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "Widgets/LfEditorSheetMarks.h"

#include "sn_api.h"

#include <string>

namespace
{
constexpr unsigned kForegroundClass = 0x50006, kBackgroundClass = 0x50007, kArgMode = 2;
constexpr LtNat32 kCurrentSceneVariable = 0xC08808;
constexpr int kSceneryTitle = 8121, kForegroundTitle = 8520, kBackgroundTitle = 8521, kOptionsTitle = 8522;

// Binds a widget to the scene for good: active, showing it, taking no
// other entity the framework passes on.
void Bind(LcWidget &widget, _LtEntity *scene)
{
    widget.SetActive(1, 0);
    widget.SetEntity(scene, 1);
    LfBarSetEntity(widget);
}
} // namespace

LcWidgetSceneEditor::LcWidgetSceneEditor()
{
    SetType(kType);
    SetBaseType(kType);
}

LcWidgetSceneEditor::~LcWidgetSceneEditor() = default;

unsigned LcWidgetSceneEditor::MakeShaderPage(int title, unsigned shaderClass, Page page,
                                             LcWidgetShaderEditor **editor)
{
    // The page goes straight into m_pages and the editor into the caller's member, so both are
    // reachable from the getters as soon as this succeeds.
    unsigned status = LfMakeEditorPage(*this, title, m_owned, &m_pages[page], editor);
    if (status & 2)
        return status;
    (*editor)->SetShaderArgMode(kArgMode);
    (*editor)->SetShaderEditorType(shaderClass);
    (*editor)->EnableApplyCancel(1);
    // Only this last status is returned; those of the three settings before it are dropped.
    return (*editor)->EnableAddEntityOnDrop(1);
}

unsigned LcWidgetSceneEditor::Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id)
{
    unsigned status = LfCreateSheet(*this, parent, styleLow, styleHigh, id);
    if (status & 2)
        return status;

    status = LfMakeSheetPage(*this, kSceneryTitle, m_owned, &m_pages[eSCENERY]);
    if (status & 2)
        return status;
    m_scenery = LfOwnHandle<LcWidgetSceneryEditor>(m_owned);
    // 0x40000006 has bit 1 set, so callers testing status & 2 see a failure.
    if (!m_scenery)
        return 0x40000006;
    std::string name;
    // The page title's text doubles as the name of the scenery editor.
    LfGetNotifyResourceString(kSceneryTitle, name);
    status = LfPlaceWidget(*m_scenery, *m_pages[eSCENERY], name.c_str());
    if (status & 2)
        return status;
    // Unlike the options widget below, this one also gets the auto-resize style.
    status = m_scenery->ModifyStyle(0, kLfAutoDelete | kLfAutoResize);
    if (status & 2)
        return status;
    m_scenery->MoveWindow(3, 3, 270, 200, 1);

    // From here on m_foreground can be used without a null test, since a failure leaves Build.
    status = MakeShaderPage(kForegroundTitle, kForegroundClass, eFOREGROUND, &m_foreground);
    if (status & 2)
        return status;
    status = MakeShaderPage(kBackgroundTitle, kBackgroundClass, eBACKGROUND, &m_background);
    if (status & 2)
        return status;

    status = LfMakeSheetPage(*this, kOptionsTitle, m_owned, &m_pages[eOPTIONS]);
    if (status & 2)
        return status;
    m_options = LfOwnHandle<LcWidgetSceneryOptions>(m_owned);
    if (!m_options)
        return 0x40000006;
    status = LfPlaceWidget(*m_options, *m_pages[eOPTIONS], "Scenery Options");
    if (status & 2)
        return status;
    m_options->ModifyStyle(0, kLfAutoDelete);

    // The scene is looked up only now, when the widgets that will show it exist.
    LtData current{};
    status = LiEntityGetVariable(nullptr, kCurrentSceneVariable, &current);
    // A failed read and a null scene both end up as null and share one answer below. The pages
    // already made stay in place in that case.
    auto *scene = (status & 2) ? nullptr : static_cast<_LtEntity *>(current.value.ptr);
    if (!scene)
        return 0x40000002;
    // The scenery editor is not bound here. A later change of the current scene does not reach
    // these three, as Bind bars other entities.
    Bind(*m_foreground, scene);
    Bind(*m_background, scene);
    Bind(*m_options, scene);
    // This is the status of the variable read, with bit 1 clear because the scene was found.
    return status;
}

long LcWidgetSceneEditor::CreateForWidget(LcWidget *widget, void *parent, const char *, unsigned styleLow,
                                          unsigned styleHigh, unsigned id)
{
    LcResourceScope scope;
    auto *editor = dynamic_cast<LcWidgetSceneEditor *>(widget);
    // Build writes pages and handles into members of this class, so a widget of another class is
    // refused before anything is created.
    if (!editor)
        return 0x40000002;
    return editor->Build(parent, styleLow, styleHigh, id);
}
