/*
 * Builds a window that stacks a list of the session's texture spaces above a shader editor.
 * CreateForWidget makes the window, runs Create to fill it, and hands it to the widget only once
 * both parts stand. Create may stop halfway, so the destructor copes with parts that are null or
 * were never given to the window manager. Throughout, bit 2 of a framework status means failure.
 */
#include "Widgets/LcTexSpEditor.h"

#include "Api/LcApplication.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QFont>
#include <new>

namespace
{
// The session's directory of texture spaces (entity type 13).
constexpr LtNat32 kTextureSpaces = 0xC0840D;
constexpr unsigned long long kPartStyle = 0x361, kTakesEntities = 0x40;
constexpr unsigned kTextureSpaceClass = 0x50005;

template <class T>
T *Make()
{
    try {
        return new T;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Reads the window pointer first, because the widget can't be asked for it once deleted. The
// application is told while the widget still exists, and the window goes last. Null is accepted,
// so a part that was never made needs no check by the caller.
void Forget(LcWidget *widget)
{
    if (!widget)
        return;
    QWidget *window = widget->GetWindow();
    if (LcApplication *app = LfApp(); app && app->IsInitialised())
        app->WidgetWindowDestroyed(widget);
    delete widget;
    delete window;
}
} // namespace

LcTexSpEditor::LcTexSpEditor(QWidget *parent) : LcCWndContainer(kContainerStyle, parent) {}

LcTexSpEditor::~LcTexSpEditor()
{
    if (LcWndMgr *manager = GetWndMgr())
        for (LcWidget *w : {static_cast<LcWidget *>(m_editor), static_cast<LcWidget *>(m_list)})
            if (w && manager->Contains(w))
                manager->RemoveWidget(w, 0);
    // The editor first: it may still tell its parent about its entity.
    Forget(m_editor);
    Forget(m_list);
}

int LcTexSpEditor::Create()
{
    LcResourceScope scope;
    if (InitWidget() & 2)
        return 0;
    LcWndMgr *manager = GetWndMgr();
    m_list = Make<LcWidgetListCtrl>();
    if (!m_list || (m_list->Create(this, "Current file Texture Spaces", kPartStyle) & 2) ||
        (manager->AddWidget(m_list, nullptr, 0, 0.0) & 2))
        return 0;
    m_list->SetRClickMenuConf(kListMenu);
    LtData directory{};
    // A failed lookup doesn't fail Create: the directory stays null and the list is given null.
    m_directory = (LiEntityGetVariable(nullptr, kTextureSpaces, &directory) & 2)
                      ? nullptr
                      : static_cast<_LtEntity *>(directory.value.ptr);
    m_list->SetActive(1, 0);
    m_list->SetEntity(m_directory, 1);
    // The list keeps the session's texture spaces whatever else is set.
    m_list->ModifyStyle(kTakesEntities, 0);
    m_editor = Make<LcWidgetShaderEditor>();
    if (!m_editor || (m_editor->Create(this, "", kPartStyle) & 2))
        return 0;
    m_editor->SetShaderEditorType(kTextureSpaceClass);
    // The list must already be in the manager, since it is the reference the editor is placed
    // below.
    if (manager->AddWidget(m_editor, m_list, LcWndMgr::kBelow, 0.5) & 2)
        return 0;
    m_editor->SetActive(1, 0);
    return 1;
}

unsigned LcTexSpEditor::LFM_SetActive(int active, int b)
{
    const unsigned result = LcCWndContainer::LFM_SetActive(active, b);
    if (active)
        ReDraw(1);
    return result;
}

unsigned LcTexSpEditor::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    // The window base's own handling, not the container's.
    return LcBaseWnd::LFM_UpdateSetEntity(chain, context);
}

unsigned LcTexSpEditor::LFM_SetFont(void *font)
{
    // The base gets the font even when it is null; the direct child widgets are touched only for a
    // real font and once both parts exist.
    const unsigned result = LcCWndContainer::LFM_SetFont(font);
    if (font && m_list && m_editor)
        for (QObject *child : children())
            if (auto *w = qobject_cast<QWidget *>(child))
                w->setFont(*static_cast<const QFont *>(font));
    return result;
}

long LcTexSpEditor::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned, unsigned,
                                    unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(12);
    LcTexSpEditor *editor = nullptr;
    try {
        editor = new LcTexSpEditor(static_cast<QWidget *>(parent));
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!editor->Create()) {
        // Runs the destructor, which also releases whichever parts Create had finished.
        delete editor;
        return 0x40000002;
    }
    editor->setWindowTitle(QString::fromUtf8(name ? name : ""));
    editor->LcCWndContainer::LFM_ModifyStyle(0, kFrameworkStyle);
    editor->show();
    // Comes last, so a failed creation never leaves the widget pointing at a deleted window.
    widget->SetWindow(editor);
    return 0;
}
