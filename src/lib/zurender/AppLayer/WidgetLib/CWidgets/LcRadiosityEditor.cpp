#include "CWidgets/LcRadiosityEditor.h"

#include "Api/LcApplication.h"
#include "Managers/LcWndMgr.h"
#include "Widgets/LcWidgetRadiosityEditorBasic.h"

#include <new>

namespace
{
constexpr unsigned long long kHeldStyle = 0x261;
constexpr unsigned kPlacementWord = 1024;
// The framework's radiosity bar: compute again, the view's radiosity switch
// and its meshes shown, answered by the window's radiosity commands.
constexpr int kRadiosityToolBar = 559;
} // namespace

LcRadiosityEditor::LcRadiosityEditor(QWidget *parent) : LcCWndContainer(kContainerStyle, parent) {}

LcRadiosityEditor::~LcRadiosityEditor()
{
    if (!m_held)
        return;
    if (LcWndMgr *manager = GetWndMgr())
        manager->RemoveWidget(m_held, 0);
    // The held widget is this window's own: the application, which may have
    // forgotten it already when its container's record went, never deletes
    // it.
    if (LcApplication *app = LfApp(); app && app->IsInitialised() && app->IsWidgetValid(m_held))
        app->WidgetWindowDestroyed(m_held);
    delete m_held;
}

int LcRadiosityEditor::Create()
{
    if (InitWidget() & 2)
        return 0;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    try {
        m_held = new LcWidgetRadiosityEditorBasic;
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (m_held->Create(this, "", kHeldStyle) & 2)
        return 0;
    GetWndMgr()->AddWidget(m_held, nullptr, 0, 0.0);
    GetWndMgr()->ModifyWidgetPlacementStyle(m_held, kPlacementWord, 0);
    m_held->SetActive(1, 0);
    // The refinement is set here, and here the user switches the session
    // view's radiosity on and has it computed again: the window carries the
    // radiosity bar above the dialog. A window whose bar cannot be made
    // still edits the refinement.
    LcCWndContainer::LFM_ModifyStyle(kToolBars, kToolBars);
    if (!(InitToolBarMgr() & 2))
        ShowToolBar(kRadiosityToolBar, 1);
    return 1;
}

long LcRadiosityEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                        unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcRadiosityEditor *editor = nullptr;
    try {
        editor = new LcRadiosityEditor(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!editor->Create()) {
        delete editor;
        return 0x40000002;
    }
    editor->setWindowTitle(QString::fromUtf8(title ? title : ""));
    editor->show();
    widget->SetWindow(editor);
    return 0;
}
