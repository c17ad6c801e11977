// The texture-space edit dialog.
#include "lishaddb.h"
#include "lisesman.h"

#include "panels/ZurenderTextureSpaceEditDialog.h"

#include "appearance/ZuglAppearance.h"
#include "element/LcOwVistrelElement.h"
#include "panels/ZurenderTextureEditManager.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "scope/ZurenderEditScope.h"
#include "state/LcOpState.h"
#include "texture/LcOwTextureSpace.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"

#include <QPushButton>

// Runs a modeless dialog that edits a private copy of a texture-space entity and writes it back on
// request. SetTarget makes the copy and hands it to the editor, ApplyEdit compares it with the
// target and stores it, and OnCancel hides the dialog and destroys it. Showing and hiding also
// switch the viewer's highlight through a suppress and restore pair guarded by m_suppressed.
ZurenderTextureSpaceEditDialog::ZurenderTextureSpaceEditDialog(LcOpState *state, QWidget *parent)
    : LcOmResizableDialog("Vistrel", kTemplate, parent), m_state(state),
      m_manager(std::make_unique<ZurenderTextureEditManager>())
{
    setObjectName(QStringLiteral("ZurenderTextureSpaceEditDialog"));
    setModal(false);
    resize(275, 270);
    if (m_manager->Create(this, "", ZurenderTextureEditManager::kWidgetStyle) == 0)
        if (QWidget *window = m_manager->GetWindow())
            window->setGeometry(10, 10, 255, 210);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_ok->setGeometry(10, 232, 80, 26);
    m_cancel->setGeometry(97, 232, 80, 26);
    m_apply->setGeometry(184, 232, 80, 26);
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(m_apply, &QPushButton::clicked, this, [this] { ApplyEdit(); });
}

ZurenderTextureSpaceEditDialog::~ZurenderTextureSpaceEditDialog()
{
    // The highlight is given back here because the base destructor can no longer reach this
    // class's setVisible. The manager goes before the copy, so the editor never holds a destroyed
    // entity.
    RestoreHighlight();
    m_manager.reset();
    if (m_copy)
        LiEntityDestroy(m_copy);
}

LcOaViewer *ZurenderTextureSpaceEditDialog::Viewer() const
{
    return m_state ? const_cast<LcOaViewer *>(m_state->GetViewer()) : nullptr;
}

void ZurenderTextureSpaceEditDialog::SuppressHighlight()
{
    LcOaViewer *viewer = Viewer();
    if (m_suppressed || !viewer)
        return;
    m_kept_highlight = viewer->GetHighlightAppearance();
    // The dialog's own reference keeps the appearance alive while the viewer does not hold it.
    // RestoreHighlight releases it after handing the appearance back, or without doing so when
    // there is no viewer.
    if (m_kept_highlight)
        m_kept_highlight->Ref();
    viewer->SetHighlightAppearance(nullptr);
    viewer->RequestRedraw(2);
    m_suppressed = 1;
}

void ZurenderTextureSpaceEditDialog::RestoreHighlight()
{
    if (!m_suppressed)
        return;
    // Clearing the flag first makes repeated calls harmless: OnCancel gets here through hide() and
    // setVisible, then calls again and returns at once.
    m_suppressed = 0;
    ZuglAppearance *kept = m_kept_highlight;
    m_kept_highlight = nullptr;
    if (LcOaViewer *viewer = Viewer()) {
        viewer->SetHighlightAppearance(kept);
        viewer->RequestRedraw(2);
    }
    if (kept)
        kept->Unref();
}

void ZurenderTextureSpaceEditDialog::setVisible(bool visible)
{
    // QWidget's show() and hide() both go through this virtual, so either one keeps the highlight
    // in step.
    LcOmResizableDialog::setVisible(visible);
    if (visible)
        SuppressHighlight();
    else
        RestoreHighlight();
}

void ZurenderTextureSpaceEditDialog::SetTarget(_LtEntity *entity, const LcOaExGeometry *node, int mapping)
{
    m_target = entity;
    m_node = node;
    m_mapping = mapping;
    // The old copy is destroyed only after the editor has been given the new one. A null entity
    // leaves no copy, and ApplyEdit then has nothing to write.
    _LtEntity *before = m_copy;
    m_copy = entity ? LcOwUtil::CopyEntity(entity, const_cast<char *>("copy")) : nullptr;
    m_manager->SetEditedEntity(m_copy);
    if (before)
        LiEntityDestroy(before);
}

int ZurenderTextureSpaceEditDialog::ApplyEdit()
{
    if (!m_copy || !m_node)
        return 1;
    _LtShader *edited = LcOwTextureSpace::GetTextureSpace(m_copy);
    _LtShader *target = LcOwTextureSpace::GetTextureSpace(m_target);
    // Starts as different, so a missing shader on either side or a failed comparison leads to a
    // write. Only a comparison that succeeds and yields 0 skips the edit.
    LtNat32 differs = 1;
    if (edited && target && (LiShaderCompare(edited, target, &differs, nullptr) & 2))
        differs = 1;
    if (!differs)
        return 1;
    ZurenderEditScope scope;
    scope.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(kEditTitle));
    LcOwVistrelElement::DeltaAddTextureSpaceMapping(m_state, m_node, m_mapping, m_copy);
    scope.End();
    if (LcOaViewer *viewer = Viewer())
        viewer->RequestRedraw(2);
    return 1;
}

void ZurenderTextureSpaceEditDialog::OnOK()
{
    // Must come first, since OnCancel destroys the copy that ApplyEdit writes.
    ApplyEdit();
    OnCancel();
}

void ZurenderTextureSpaceEditDialog::OnCancel()
{
    hide();
    RestoreHighlight();
    m_manager->SetEditedEntity(nullptr);
    if (m_copy) {
        LiEntityDestroy(m_copy);
        m_copy = nullptr;
    }
}

void ZurenderTextureSpaceEditDialog::reject()
{
    // Qt sends Escape and the window's close button here, so they release the copy just as the
    // Cancel button does.
    OnCancel();
}
