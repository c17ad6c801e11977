// The material edit dialog: reference copy, live and confirmed edits,
// preview on and off.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "lisesman.h"
#include "lishader.h"

#include "panels/ZurenderMaterialEditDialog.h"

#include "Api/LcApplication.h"
#include "Utils/LcGuiWaitScope.h"
#include "Utils/LfEntityHelpers.h"
#include "app/LcOmApp.h"
#include "app/LcOmWaitCursor.h"
#include "custom/ZurenderCustomRender.h"
#include "dialog/LcOmResizablePropertySheet.h"
#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "options/LcOpGlobalProps.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderMaterialEditManager.h"
#include "panels/ZurenderMaterialEditPage.h"
#include "panels/ZurenderPreviewManager.h"
#include "panels/ZurenderTextureEditPage.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderEditScope.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolBar>

namespace
{
// Reads and writes of the two preview settings pass the same mode, so what HidePreview,
// ShowPreview and OnCommand store is what the next initialisation reads back.
const LcUSysRegistry::Mode kMode = LcUSysRegistry::Mode(11);

std::string NameOf(_LtEntity *entity)
{
    return entity ? LfEntityName(entity) : std::string();
}

// The copy belongs to the caller. The dialog keeps its copies in m_edited or m_reference and ends
// them with LiEntityDestroy. The cast only satisfies a parameter that is not const.
_LtEntity *Copy(_LtEntity *entity, const std::string &name)
{
    return LcOwUtil::CopyEntity(entity, const_cast<char *>(name.c_str()));
}

void Rename(_LtEntity *entity, const char *name)
{
    if (!entity)
        return;
    const LtData value = RlDataText(name);
    LiEntitySetVariable(entity, ZurenderMaterialEditDialog::kNameVariable, &value);
}

// The material's texture space, null for none.
_LtShader *TextureSpaceOf(_LtEntity *entity)
{
    // A result with bit value 2 set counts as no material, as does a null pointer in the value, so
    // the texture space is asked of a real material only.
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, ZurenderMaterialEditDialog::kMaterialVariable, &value) & 2) ||
        !value.value.ptr)
        return nullptr;
    return LiMaterialGetTextureSpace(static_cast<_LtMaterial *>(value.value.ptr));
}

// Text of the module's resource file as UTF-8. A null or empty resource text gives the fallback,
// so titles and commands keep a readable label.
std::string ModuleText(int id, const char *fallback)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(id));
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(text.GetString(), &out);
    return out.IsNull() || !*out.GetString() ? std::string(fallback) : std::string(out.GetString());
}
} // namespace

ZurenderMaterialEditDialog::ZurenderMaterialEditDialog(LcOpState *state, ZurenderListCtrl *list,
                                                       ZurenderSheet *sheet, QWidget *parent)
    : LcOmResizableDialog(kSection, kTemplate, parent), m_state(state), m_list(list), m_module_sheet(sheet)
{
    setObjectName(QStringLiteral("ZurenderMaterialEditDialog"));
    setModal(false);
    resize(320, 520);
    // The profile is read once, here, and decides which editor members exist: m_manager in the
    // reduced profile, m_sheet with its pages otherwise. Without a state or global properties the
    // dialog takes the sheet form.
    if (const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr)
        m_reduced = props->m_profile.m_type == kReducedProfile ? 1 : 0;
    m_use_preview = LcUSysRegistry::GetBoolean(kSection, kUsePreviewKey, 1, kMode) ? 1 : 0;

    // The preview in the upper half.
    m_preview = std::make_unique<ZurenderPreviewManager>();
    m_preview->SetDialog(this);
    // Create answers 0 on success; the module's sheet is handed to the preview only then.
    if (m_preview->Create(this, "", 609) == 0 && sheet)
        m_preview->GetPreview().SetSheet(sheet);
    // The editors in the lower half.
    if (m_reduced) {
        m_manager = std::make_unique<ZurenderMaterialEditManager>();
        m_manager->SetPagesMode(1);
        m_manager->SetDialog(this);
        m_manager->SetPreviewManager(m_preview.get());
        m_manager->Create(this, "", 609);
    } else {
        m_sheet = new LcOmResizablePropertySheet("zurender/edit", 1, this);
        // Qt::Widget makes the sheet an area inside the dialog instead of a window of its own, so
        // Layout can place it with setGeometry.
        m_sheet->setWindowFlags(Qt::Widget);
        m_material_page = new ZurenderMaterialEditPage;
        m_material_page->GetManager().SetDialog(this);
        m_material_page->GetManager().SetPreviewManager(m_preview.get());
        m_sheet->AddPage(m_material_page, QString::fromStdString(ModuleText(41, "Material")));
        // The texture page is made before a material is known. EditMaterial removes it for a
        // material without a texture space and makes it again when a later one has it.
        m_texture_page = new ZurenderTextureEditPage;
        m_texture_page->SetDialog(this);
        m_texture_page->GetManager().SetPreviewManager(m_preview.get());
        m_sheet->AddPage(m_texture_page, QString::fromStdString(ModuleText(42, "Texture Space")));
        m_sheet->OnInitDialog();
        m_material_page->OnInitDialog();
        m_texture_page->OnInitDialog();
        m_sheet->SetActivePage(0);
        m_sheet->show();
    }
    // The tool bar's three preview commands act as one radio group.
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("zurenderMaterialPreviewBar"));
    const int ids[3] = {kPreviewMethod0, kPreviewMethod2, kNoPreview};
    const char *texts[3] = {"Preview", "Preview (progressive)", "No Preview"};
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = m_toolbar->addAction(QString::fromStdString(ModuleText(ids[i], texts[i])));
        m_actions[i]->setCheckable(true);
        m_actions[i]->setData(ids[i]);
        // The lambda captures the number by value, because ids is a local array that is gone when
        // the action is triggered.
        const int id = ids[i];
        QObject::connect(m_actions[i], &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_ok->setObjectName(QStringLiteral("zurenderMaterialOK"));
    m_cancel->setObjectName(QStringLiteral("zurenderMaterialCancel"));
    m_apply->setObjectName(QStringLiteral("zurenderMaterialApply"));
    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    QObject::connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    Layout();
}

// The order matters: the render stops first, then the editors and the preview go, and the
// materials they work on are destroyed last.
ZurenderMaterialEditDialog::~ZurenderMaterialEditDialog()
{
    CancelRender();
    // The pages' editors hold the edited material: they go first.
    if (m_sheet) {
        delete m_sheet;
        m_sheet = nullptr;
        // Clearing the page pointers makes GetMaterialManager answer null, so the
        // SetEditedMaterial call below reaches no deleted editor.
        m_material_page = nullptr;
        m_texture_page = nullptr;
    }
    m_manager.reset();
    m_preview.reset();
    // This also publishes null to the kit session, so the session variable does not keep a pointer
    // to the destroyed material.
    SetEditedMaterial(nullptr);
    if (m_reference)
        LiEntityDestroy(m_reference);
}

int ZurenderMaterialEditDialog::OnInitDialog()
{
    const int result = LcOmResizableDialog::OnInitDialog();
    using namespace LcOmDlgItemEnum;
    AddControl(m_ok, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    AddControl(m_cancel, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    AddControl(m_apply, eRT_NONE, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    const unsigned method = unsigned(LcUSysRegistry::GetInt32(kSection, kPreviewMethodKey, 0, kMode));
    if (m_preview)
        m_preview->SetPreviewMethod(method);
    m_use_preview = LcUSysRegistry::GetBoolean(kSection, kUsePreviewKey, 1, kMode) ? 1 : 0;
    m_initialised = 1;
    if (!m_use_preview) {
        // Hidden as the user left it: the registry keeps saying so.
        m_use_preview = 1;
        HidePreview();
    }
    Layout();
    UpdateCommands();
    return result;
}

// Null while the editors do not exist, which happens during destruction; SetEditedMaterial relies
// on that and checks the result.
ZurenderMaterialEditManager *ZurenderMaterialEditDialog::GetMaterialManager() const
{
    return m_reduced ? m_manager.get() : m_material_page ? &m_material_page->GetManager() : nullptr;
}

QWidget *ZurenderMaterialEditDialog::GetEditorArea() const
{
    if (m_reduced)
        return m_manager ? m_manager->GetWindow() : nullptr;
    return m_sheet;
}

int ZurenderMaterialEditDialog::GetPageCount() const
{
    return m_sheet ? m_sheet->GetPageCount() : 0;
}

// At the initial 320 by 520, buttonTop is 486 and h is (486 + 32) / 2 = 259: the preview takes 32
// to 259 and the editors 259 to 486, 227 pixels each. Without the preview the editors take 32 to
// 486. The max calls keep heights at 1 or more in a very small window.
void ZurenderMaterialEditDialog::Layout()
{
    const QRect client = rect();
    const int buttonTop = client.height() - 34;
    const int width = client.width();
    // The editors take the lower half above the buttons, the preview the
    // band between the tool bar and the editors.
    const int h = std::max((buttonTop + kToolBarHeight) / 2, kToolBarHeight);
    if (m_toolbar)
        m_toolbar->setGeometry(0, 0, width, kToolBarHeight);
    QWidget *previewWindow = m_preview ? m_preview->GetWindow() : nullptr;
    QWidget *editors = GetEditorArea();
    if (m_use_preview) {
        if (previewWindow)
            previewWindow->setGeometry(0, kToolBarHeight, width, std::max(h - kToolBarHeight, 1));
        if (editors)
            editors->setGeometry(0, h, width, std::max(buttonTop - h, 1));
    } else if (editors) {
        editors->setGeometry(0, kToolBarHeight, width, std::max(buttonTop - kToolBarHeight, 1));
    }
    // The three buttons are created together, so one check covers them. They are 80 wide with gaps
    // of 4, counted from the right edge: at width 320 they start at 68, 152 and 236.
    if (m_ok) {
        m_apply->setGeometry(width - 84, buttonTop + 4, 80, 26);
        m_cancel->setGeometry(width - 168, buttonTop + 4, 80, 26);
        m_ok->setGeometry(width - 252, buttonTop + 4, 80, 26);
    }
}

void ZurenderMaterialEditDialog::resizeEvent(QResizeEvent *event)
{
    LcOmResizableDialog::resizeEvent(event);
    Layout();
}

void ZurenderMaterialEditDialog::PublishEdited()
{
    _LtEntity *session = LiSessionGet();
    if (!session)
        return;
    LtData value = RlDataPointer(m_edited);
    // The type is set explicitly after RlDataPointer, so the variable is stored as a generic
    // pointer. With no material in the editor the stored pointer is null, which tells readers that
    // nothing is being edited.
    value.type = LtTypeGenericPtr;
    LiEntitySetVariable(session, kEditedMaterialVariable, &value);
}

void ZurenderMaterialEditDialog::SetEditedMaterial(_LtEntity *entity)
{
    // Without this return, passing the current material again would destroy the very entity the
    // dialog goes on using.
    if (entity == m_edited)
        return;
    // The old entity stays alive until the session variable, the editors and the preview have let
    // it go; destroying it earlier would leave them with a dangling pointer.
    _LtEntity *before = m_edited;
    m_edited = entity;
    PublishEdited();
    // The editors let the material before go before it is destroyed.
    if (ZurenderMaterialEditManager *manager = GetMaterialManager())
        manager->SetEditedEntity(entity);
    if (m_texture_page)
        m_texture_page->SetTextureSpaceEntity(TextureSpaceOf(entity) ? entity : nullptr);
    if (m_preview && m_preview->GetShown() == before)
        m_preview->ShowMaterial(nullptr);
    if (before)
        LiEntityDestroy(before);
}

int ZurenderMaterialEditDialog::InPlace(_LtEntity *edited)
{
    // A query set through SetInPlaceQuery takes precedence over the runtime. Without a runtime or
    // custom render the answer is 1, so CommitEdit goes on and writes the change.
    if (m_in_place)
        return m_in_place(edited);
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    ZurenderCustomRender *custom = runtime ? runtime->GetCustomRender() : nullptr;
    return custom ? custom->TryUpdateEntity(edited) : 1;
}

// Takes live edits back out of the document by writing a fresh copy of the reference under m_name.
// It must run before m_name or m_reference changes, or the wrong material would be restored.
void ZurenderMaterialEditDialog::RevertUncommitted()
{
    if (!m_dirty)
        return;
    if (m_reference) {
        // The copy becomes the edited material first because CommitEdit writes m_edited. The
        // reference itself is kept, so it can still be compared or restored later.
        SetEditedMaterial(Copy(m_reference, m_name));
        CommitEdit(0, 0);
    }
    // CommitEdit with confirm 0 has just set the flag to 1, so it is cleared after the call, not
    // before.
    m_dirty = 0;
}

void ZurenderMaterialEditDialog::RemoveTexturePage()
{
    if (!m_texture_page || !m_sheet)
        return;
    // The material page is brought to the front, and the texture page is taken out of the sheet
    // before it is deleted, so the sheet keeps no pointer to it.
    m_sheet->SetActivePage(0);
    for (int i = 0; i < m_sheet->GetPageCount(); ++i)
        if (m_sheet->GetPage(i) == m_texture_page) {
            m_sheet->TakePage(i);
            break;
        }
    delete m_texture_page;
    m_texture_page = nullptr;
}

void ZurenderMaterialEditDialog::EditMaterial(_LtEntity *entity, const char *name)
{
    // Live edits of the previous material are undone first, while m_name, m_edited and m_reference
    // still describe it.
    RevertUncommitted();
    m_name = name ? name : NameOf(entity);
    SetEditedMaterial(entity);
    if (m_reference)
        LiEntityDestroy(m_reference);
    // The reference is a separate copy, so edits to entity leave it unchanged. A null entity
    // leaves the dialog with neither an edited material nor a reference.
    m_reference = entity ? Copy(entity, m_name) : nullptr;
    if (!m_reduced && m_sheet) {
        if (TextureSpaceOf(entity)) {
            if (!m_texture_page) {
                m_texture_page = new ZurenderTextureEditPage;
                m_texture_page->SetDialog(this);
                m_texture_page->GetManager().SetPreviewManager(m_preview.get());
                m_sheet->AddPage(m_texture_page, QString::fromStdString(ModuleText(42, "Texture Space")));
                m_texture_page->OnInitDialog();
            }
            m_texture_page->SetTextureSpaceEntity(entity);
        } else {
            RemoveTexturePage();
        }
    }
    // Cleared after the editors have been filled, so a change they report while loading does not
    // make Apply write an untouched material.
    m_changed = 0;
    SetTitle();
    LcOmApp::PumpMessages();
    if (m_preview)
        m_preview->ShowMaterial(entity);
    m_dirty = 0;
}

void ZurenderMaterialEditDialog::SetTitle()
{
    setWindowTitle(QString::fromStdString(ModuleText(kTitleString, "Edit Material") + " - " + m_name));
}

void ZurenderMaterialEditDialog::OnMaterialChanged(unsigned flags)
{
    // Changes reported while the dialog writes to the document, is hidden or has no material are
    // dropped; without the m_committing test a commit could start another one.
    if (m_committing || !isVisible() || !m_edited)
        return;
    m_changed = 1;
    if (const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state)))
        if (LcOwMaterial *material = element->GetMaterialDict().FindMaterialHandle(m_name.c_str()))
            if (material->RequireEntity())
                LcOwMaterial::ResolveFilenames(m_edited, material->GetEntity());
    // With the preview on, a change stays in m_edited and only m_changed records it. With it off,
    // flags 1 gives CommitEdit(0, 1), a continuous live edit, and flags 0 gives CommitEdit(0, 0).
    if (!m_use_preview)
        CommitEdit(0, (flags & kInteractive) ? 1 : 0);
}

void ZurenderMaterialEditDialog::CommitEdit(int confirm, int interactive)
{
    if (!m_edited)
        return;
    // A continuous change is only written when the viewer can show it in
    // place; the next non-continuous one writes it.
    if (interactive && InPlace(m_edited) == 2)
        return;
    m_committing = 1;
    // A live edit marks the dialog dirty, so Cancel knows the document must be restored; a
    // confirmed one leaves nothing to restore. The early returns above leave the flag as it was,
    // since nothing was written.
    m_dirty = confirm ? 0 : 1;
    {
        ZurenderEditScope scope;
        scope.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(kEditTitle));
        LcOwVistrelElement::DeltaEditMaterial(m_state, m_name.c_str(), m_edited);
        scope.End();
    }
    m_committing = 0;
    if (auto *viewer = m_state ? const_cast<LcOaViewer *>(m_state->GetViewer()) : nullptr) {
        // A continuous change is drawn at once so the view follows the user's movement; a single
        // change only requests a redraw.
        if (interactive) {
            viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
            viewer->GLRender(0);
        } else {
            viewer->RequestRedraw(2);
        }
    }
    if (confirm) {
        m_changed = 0;
        if (m_reference)
            LiEntityDestroy(m_reference);
        // The confirmed state becomes the new reference, so a later Cancel goes back to this point
        // and not to the material as first targeted.
        m_reference = Copy(m_edited, m_name);
        if (m_list) {
            // The thumbnail renders here, on this thread, with the kit's
            // worker threads: their questions must not wait for this
            // thread.
            LcGuiWaitScope waiting;
            m_list->RegenerateImage(m_name.c_str());
        }
    }
}

// Example: a material A is changed live to B, so the document holds B and the dialog is dirty. B
// is copied, A is written back, then B is written with confirm 1. When the dialog is not dirty,
// the document still holds A and B is written directly.
void ZurenderMaterialEditDialog::OnApply()
{
    // Nothing changed since the material was targeted or confirmed: no
    // edit, so confirming an untouched material leaves no empty undo step.
    if (!m_edited || (!m_changed && !m_dirty))
        return;
    if (m_dirty) {
        // The copy has to be made before RevertUncommitted, which replaces and destroys the
        // current edited material.
        _LtEntity *final = Copy(m_edited, m_name);
        RevertUncommitted();
        SetEditedMaterial(final);
    }
    CommitEdit(1, 0);
}

void ZurenderMaterialEditDialog::CancelRender()
{
    ZurenderPreviewManager::StopRenderer();
}

void ZurenderMaterialEditDialog::OnCancel()
{
    CancelRender();
    // Hiding comes before the revert, so changes the editors report while the reference is put
    // back are ignored by OnMaterialChanged. CommitEdit does not test visibility and still writes.
    hide();
    RevertUncommitted();
    if (m_reference) {
        LiEntityDestroy(m_reference);
        m_reference = nullptr;
    }
}

void ZurenderMaterialEditDialog::OnOK()
{
    // OnApply leaves the dialog not dirty, so the OnCancel that follows hides it and drops the
    // reference without writing to the document.
    OnApply();
    OnCancel();
}

// QDialog routes the Escape key here. OnCancel hides the dialog itself, so the base class is not
// called.
void ZurenderMaterialEditDialog::reject()
{
    OnCancel();
}

void ZurenderMaterialEditDialog::closeEvent(QCloseEvent *event)
{
    OnCancel();
    event->accept();
}

void ZurenderMaterialEditDialog::HideAndForget()
{
    CancelRender();
    hide();
    if (m_reference) {
        LiEntityDestroy(m_reference);
        m_reference = nullptr;
    }
    // Clearing the flag keeps the next EditMaterial from writing the forgotten material back into
    // the document. The edited entity stays owned until it is replaced or the dialog is destroyed.
    m_dirty = 0;
}

void ZurenderMaterialEditDialog::OnMaterialRenamed(const char *oldName, const char *newName)
{
    // The reference's own name decides whether the rename concerns this dialog. After a Cancel
    // there is no reference, and the rename is ignored.
    if (!oldName || !newName || !m_reference || NameOf(m_reference) != oldName)
        return;
    Rename(m_reference, newName);
    Rename(m_edited, newName);
    // Commits find the document's material through m_name, so it has to follow the rename along
    // with both copies.
    m_name = newName;
    SetTitle();
}

void ZurenderMaterialEditDialog::HidePreview()
{
    if (!m_use_preview)
        return;
    // The flag changes before Layout, which reads it to give the preview's band to the editors.
    m_use_preview = 0;
    if (m_preview) {
        m_preview->GetPreview().DisableUpdateRender(1);
        if (QWidget *window = m_preview->GetWindow())
            window->hide();
    }
    Layout();
    // What the editors hold so far goes into the document.
    CommitEdit(0, 0);
    LcUSysRegistry::SetBoolean(kSection, kUsePreviewKey, 0, kMode);
}

// Turning the preview on again leaves the document and m_dirty alone: live edits made while it was
// off still wait for Apply or Cancel.
void ZurenderMaterialEditDialog::ShowPreview()
{
    if (m_use_preview)
        return;
    m_use_preview = 1;
    if (m_preview) {
        if (QWidget *window = m_preview->GetWindow())
            window->show();
        m_preview->GetPreview().DisableUpdateRender(0);
        m_preview->SetPreviewMethod(m_preview->GetPreviewMethod());
    }
    Layout();
    LcUSysRegistry::SetBoolean(kSection, kUsePreviewKey, 1, kMode);
}

void ZurenderMaterialEditDialog::OnCommand(int id)
{
    if (id == kPreviewMethod0 || id == kPreviewMethod2) {
        const unsigned method = id == kPreviewMethod0 ? 0 : 2;
        // Choosing the method already in use while the preview is on does nothing, which saves a
        // new render. With the preview off, the same choice turns it back on.
        if (!m_use_preview || (m_preview && m_preview->GetPreviewMethod() != method)) {
            LcOmWaitCursor wait;
            if (m_preview)
                m_preview->SetPreviewMethod(method);
            LcUSysRegistry::SetInt32(kSection, kPreviewMethodKey, int(method), kMode);
            ShowPreview();
        }
    } else if (id == kNoPreview) {
        HidePreview();
    } else if (id == kApply) {
        OnApply();
    }
    // Qt toggles a checkable action when it is clicked, so choosing the active command again would
    // uncheck it; the marks are set again from the real state on each command.
    UpdateCommands();
}

int ZurenderMaterialEditDialog::IsCommandChecked(int id) const
{
    const unsigned method = m_preview ? m_preview->GetPreviewMethod() : 0;
    switch (id) {
    case kPreviewMethod0:
        return m_use_preview && method == 0;
    case kPreviewMethod2:
        return m_use_preview && method == 2;
    case kNoPreview:
        return !m_use_preview;
    default:
        return 0;
    }
}

void ZurenderMaterialEditDialog::UpdateCommands()
{
    for (QAction *action : m_actions)
        if (action)
            action->setChecked(IsCommandChecked(action->data().toInt()) != 0);
}
