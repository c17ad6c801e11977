// The module's property sheet: the session, the facade, the material list
// kept in step with the document, and the background kept in step with
// the viewer's.
#include "panels/ZurenderPropertySheet.h"

#include "element/LcOwLightsElement.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lisystem.h"
#include "sn_api.h"

#include "element/LcOwForegroundElement.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "notify/ZurenderNotify.h"
#include "panels/ZurenderDropZoneMaker.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderSceneryManager.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "util/LcOwUtil.h"
#include "view/ZurenderSessionView.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Utils/LcGuiWaitScope.h"
#include "Utils/LfEntityHelpers.h"
#include "driver/LcNvNavigator.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "resource/LcUResource.h"
#include "viewer/LcOaViewer.h"

#include <QString>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace
{
_LtEntityMask *const kEveryClass = reinterpret_cast<_LtEntityMask *>(5);
constexpr LtNat32 kShaderVariable = 65, kBackgroundShaderClass = 0x50007, kCommitAction = 0x8001,
                  kPreviewVariable = 0x8040;

// Gives a document material its thumbnail when it has none yet, so that
// the list's copy shows it. Skipped while a render runs that cannot be
// stopped: the kit renders one picture at a time.
void CommitThumbnail(_LtEntity *material)
{
    // Leaves early when there is no material, when the variable cannot be read, or when a
    // thumbnail is already there, so a finished material is not rendered twice.
    LtData preview{};
    if (!material || (LiEntityGetVariable(material, kPreviewVariable, &preview) & 2) || preview.value.ptr)
        return;
    if (LcApplication *app = LfApp()) {
        if (app->IsRendererBusy())
            app->RenderCancel();
        // The cancel may not have taken effect. If the renderer is still busy, the material stays
        // without a thumbnail and its copy goes into the list that way.
        if (app->IsRendererBusy())
            return;
    }
    // The thumbnail renders on this thread with the kit's workers: their
    // notifications must not wait for it.
    LcGuiWaitScope waiting;
    LiEntityAction(material, kCommitAction, nullptr);
}
constexpr const char *kColourArgument = "colour";

// The kit name of the shader an entity carries; empty without one.
std::string ShaderName(_LtEntity *entity)
{
    // A null entity, a failed read, an unset variable and a nameless shader all end as an empty
    // text, which the background code treats like "none".
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2) || !value.value.ptr)
        return {};
    const char *name = nullptr;
    LiShaderEnquire(static_cast<LtShader>(value.value.ptr), nullptr, &name, nullptr, nullptr);
    return name ? name : "";
}

// The material's kit name (a new text), empty without an entity.
std::string MaterialName(LcOwMaterial *material)
{
    if (!material || !material->RequireEntity())
        return {};
    char *name = LcOwMaterial::GetName(material->GetEntity());
    std::string text = name ? name : "";
    // The kit's string is the caller's to free; it has been copied into text before it goes.
    if (name)
        LiGStringDestroy(name);
    return text;
}

bool SameColour(const double (&a)[3], const LcLVec3f &b)
{
    for (int i = 0; i < 3; ++i)
        if (a[i] != double(b[i]))
            return false;
    return true;
}

// While the session is made, the kit's notices (a session file that is
// not there to restore is the usual one) are answered here: the session
// starts empty and nobody is asked.
class QuietStart : public LcCallBackHandler
{
public:
    // Works by scope: the constructor puts this object in as the application's handler and the
    // destructor puts the previous one back, even if that was null. It must therefore not outlive
    // the call it shields. Copying is deleted because a second object would restore the handler a
    // second time.
    QuietStart() : m_app(LfApp())
    {
        if (m_app) {
            m_previous = m_app->GetCallBackHandler();
            m_app->SetCallBackHandler(this);
        }
    }
    ~QuietStart() override
    {
        if (m_app)
            m_app->SetCallBackHandler(m_previous);
    }
    QuietStart(const QuietStart &) = delete;
    QuietStart &operator=(const QuietStart &) = delete;
    int SessionNotifyHandler(_LtEntity *, unsigned, unsigned, void *, LtData *, char *) override { return 0; }

private:
    LcApplication *m_app;
    LcCallBackHandler *m_previous = nullptr;
};

// Falls back to the key itself when the resource is missing or empty, so the caller gets a usable
// name. The text found is converted from UTF-16 to UTF-8.
std::string Localised(const char *key)
{
    const unsigned short *wide = LcUResource::FindString(key);
    if (!wide || !*wide)
        return key;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString();
}
} // namespace

// The order matters: the facade is filled with state and sheet first because the session is built
// on a pointer to it, and the facade learns of the session only once that exists. The notify
// object is made last and does not become the application's handler until CreateSessionView.
ZurenderPropertySheet::ZurenderPropertySheet(LcOpState *state, ZurenderRuntime *runtime,
                                             ZurenderDialog *dialog, ZurenderDialogNotifyTargets *targets,
                                             QWidget *parent)
    : LcOmResizablePropertySheet("zurender", 1, parent), m_state(state), m_runtime(runtime),
      m_facade(std::make_unique<ZurenderStateFacade>())
{
    m_facade->m_state = state;
    m_facade->m_sheet = this;
    {
        // The braces end the quiet handler's life right after the session is made, so later
        // notices reach the regular handler again.
        QuietStart quiet;
        m_session = std::make_unique<ZurenderSession>(state, m_facade.get());
    }
    m_facade->m_session = m_session.get();
    if (state) {
        BeginWatch(state, kWatchMask);
        AddWatch(LcOwVistrelElement::GetClass());
        AddWatch(LcOwLightsElement::GetClass());
        // The scenery page's foreground follows its element (an undo too).
        if (const LcOpElementClass *foreground = LcOwForegroundElement::GetClass())
            AddWatch(foreground);
    }
    m_notify = std::make_unique<ZurenderNotify>(state, dialog, targets, this);
}

// Takes things down against their dependencies: watching ends first so that no document change
// reaches a half-destroyed sheet, then the callback handler, the view, the lists' contexts, the
// session, and the facade the session points to.
ZurenderPropertySheet::~ZurenderPropertySheet()
{
    EndWatch();
    m_busy = 1;
    if (LcApplication *app = LfApp())
        if (app->GetCallBackHandler() == m_notify.get())
            app->SetCallBackHandler(app->GetDefCallBackHandler());
    m_session_view.reset();
    // The lists show directories of the session: they go before it.
    for (ZurenderManager *manager :
         {m_material_manager, m_light_manager, m_scenery_manager, m_render_manager})
        if (manager)
            manager->GetList().SetContext(nullptr, nullptr, nullptr);
    m_session.reset();
    m_facade.reset();
    m_notify.reset();
}

// Returns 0 when the view is made or was there already, so repeated calls are harmless, and 2 when
// the state, its viewer or the window is missing. The drop zone maker is installed before the view
// is created.
int ZurenderPropertySheet::CreateSessionView(LtOGLDrvHostWindow *window)
{
    if (m_session_view)
        return 0;
    if (!m_state || !m_state->GetViewer() || !window)
        return 2;
    ZurenderInstallDropZoneMaker();
    m_session_view = std::make_unique<ZurenderSessionView>(m_facade.get());
    m_session_view->Create(window);
    if (LcApplication *app = LfApp())
        app->SetCallBackHandler(m_notify.get());
    return 0;
}

// Unlike the other three pages, the material list shows a directory the session already has, read
// from a session variable, instead of a new one. If the session or the variable is missing, the
// list gets a null directory. A null manager only clears the pointer.
void ZurenderPropertySheet::SetMaterialManager(ZurenderManager *manager)
{
    m_material_manager = manager;
    if (!manager)
        return;
    _LtEntity *session = m_session ? m_session->GetLtSession() : nullptr;
    LtData value{};
    _LtEntity *materials = nullptr;
    if (session && !(LiEntityGetVariable(session, kMaterialDirectoryVariable, &value) & 2))
        materials = static_cast<_LtEntity *>(value.value.ptr);
    manager->GetList().SetContext(m_facade.get(), session, materials);
}

// Gives a page its own new directory and, when there is a session, puts it in there. The manager
// gets the directory before its list gets the context that names it. A null manager creates
// nothing, so the setters can be called with null to detach a page.
void ZurenderPropertySheet::BindList(ZurenderManager *manager, const char *directoryName)
{
    if (!manager)
        return;
    _LtEntity *session = m_session ? m_session->GetLtSession() : nullptr;
    _LtEntity *directory = LiEntityCreateDirectory(directoryName, kEveryClass);
    if (directory && session)
        LiEntitySetEntity(session, directory, nullptr, 0x30000);
    manager->SetListDirectory(directory);
    manager->GetList().SetContext(m_facade.get(), session, directory);
}

void ZurenderPropertySheet::SetLightManager(ZurenderManager *manager)
{
    m_light_manager = manager;
    BindList(manager, "Empty Lights Entity");
}

void ZurenderPropertySheet::SetSceneryManager(ZurenderManager *manager)
{
    m_scenery_manager = manager;
    BindList(manager, "Empty Effects Entity");
}

void ZurenderPropertySheet::SetRenderManager(ZurenderManager *manager)
{
    m_render_manager = manager;
    BindList(manager, "Empty Render Entity");
}

ZurenderListCtrl *ZurenderPropertySheet::GetMaterialList() const
{
    // Null until a material manager is set, which the callers here check for.
    return m_material_manager ? &m_material_manager->GetList() : nullptr;
}

void ZurenderPropertySheet::Notify(unsigned parts, Access)
{
    // A scene change refreshes everything at once and returns, so the other bits of the same call
    // are not looked at: with scene and selection both set, the selection branch does not run.
    if (parts & kSceneBit) {
        RefreshMaterialList(0);
        SyncBackgroundFromViewer();
        if (m_light_manager)
            m_light_manager->ResetForNewDocument();
        // The scenery page shows the loaded review's foreground and
        // background.
        if (auto *scenery = dynamic_cast<ZurenderSceneryManager *>(m_scenery_manager)) {
            scenery->RefreshForeground();
            scenery->RefreshBackground();
        }
        return;
    }
    if (parts & kSelectionBit)
        SelectMaterialOfSelection();
    if (parts & kBackgroundBit)
        SyncBackgroundFromViewer();
    // A tool change closes the edit dialogs of the light, scenery and render pages; the material
    // page is not in this list.
    if (parts & kToolBit)
        for (ZurenderManager *manager : {m_light_manager, m_scenery_manager, m_render_manager})
            if (manager)
                manager->CloseEditDialog();
}

void ZurenderPropertySheet::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    // This also runs for changes the sheet itself makes to the element. SyncViewerBackground
    // checks m_background_guard, so a background just taken from the viewer is not written back to
    // it.
    if (elementClass == LcOwVistrelElement::GetClass()) {
        RefreshMaterialList(0);
        SyncViewerBackground();
        if (auto *scenery = dynamic_cast<ZurenderSceneryManager *>(m_scenery_manager))
            scenery->RefreshBackground();
    }
    if (elementClass == LcOwForegroundElement::GetClass())
        if (auto *scenery = dynamic_cast<ZurenderSceneryManager *>(m_scenery_manager))
            scenery->RefreshForeground();
    if (elementClass == LcOwLightsElement::GetClass() && m_light_manager)
        m_light_manager->RefreshFromDocument();
}

void ZurenderPropertySheet::NotifyDelta(const LcOpElementClass *elementClass, const LcOpDelta *delta,
                                        unsigned parts, Access access)
{
    // A lights delta goes to the light manager as it is, so that the page can follow the single
    // change instead of refreshing from the document. Everything else takes the base watcher's
    // way.
    if (elementClass && elementClass == LcOwLightsElement::GetClass() && m_light_manager &&
        dynamic_cast<const LcOwLightsDelta *>(delta)) {
        m_light_manager->OnElementChange(delta);
        return;
    }
    LcOpStateWatcher::NotifyDelta(elementClass, delta, parts, access);
}

// Brings the list in step with the document by name. With A and B in the list and B and C in the
// document, A is removed, B stays and C is copied in. Without reset B keeps its old copy even if
// the material changed under the same name; a non-zero reset removes it first so that it is copied
// afresh.
void ZurenderPropertySheet::RefreshMaterialList(int reset)
{
    ZurenderListCtrl *list = GetMaterialList();
    if (!list)
        return;
    m_busy = 1;
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
    // Without an element or materials the list is emptied, and m_busy has to be cleared on this
    // way out too.
    if (!element || element->GetNumMaterials() == 0) {
        list->Clear();
        list->ShowEntries();
        m_busy = 0;
        return;
    }
    if (reset)
        RemoveDocumentMaterialsFromList();
    // Entries that are no material of the document go, last first. The
    // names kept are gathered in one walk, so that a refresh stays linear
    // in the number of materials rather than searching the list for each.
    std::vector<std::string> stale;
    std::unordered_set<std::string> kept;
    for (_LtEntity *entry : LfEntityChildren(list->GetDirectory())) {
        std::string name = LfEntityName(entry);
        if (!element->FindMaterialHandle(name.c_str()))
            stale.push_back(std::move(name));
        else
            kept.insert(std::move(name));
    }
    for (auto it = stale.rbegin(); it != stale.rend(); ++it)
        list->RemoveByName(it->c_str());
    for (int i = 0; i < element->GetNumMaterials(); ++i) {
        LcOwMaterial *material = element->GetMaterial(i);
        const std::string name = MaterialName(material);
        // The insert fails for a name the list already has and for a name that comes up a second
        // time in the document, so each name is copied at most once. An empty name also covers a
        // null material or one without an entity, which makes the access below valid.
        if (name.empty() || !kept.insert(name).second)
            continue;
        // The list's copy takes the material's thumbnail with it.
        _LtEntity *entity = material->GetEntity();
        CommitThumbnail(entity);
        // The list receives a copy under the same name; the document keeps its own entity.
        list->PutEntity(LcOwUtil::CopyEntity(entity, const_cast<char *>(name.c_str())));
    }
    list->ShowEntries();
    m_busy = 0;
}

// Removes the entries whose names the document has, the opposite test to the one in
// RefreshMaterialList, which takes out the rest. Again the names are gathered before anything is
// removed.
void ZurenderPropertySheet::RemoveDocumentMaterialsFromList()
{
    ZurenderListCtrl *list = GetMaterialList();
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
    if (!list || !element)
        return;
    std::vector<std::string> names;
    for (_LtEntity *entry : LfEntityChildren(list->GetDirectory())) {
        const std::string name = LfEntityName(entry);
        if (element->FindMaterialHandle(name.c_str()))
            names.push_back(name);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        list->RemoveByName(it->c_str());
}

// Highlights the material shared by the selected items. Paths with A, A select A; A, B clear the
// list's selection. Unmapped items at the start are passed over, so none, A selects A, while A,
// none counts as a difference and clears it.
void ZurenderPropertySheet::SelectMaterialOfSelection()
{
    ZurenderListCtrl *list = GetMaterialList();
    const LcOpSelection *selection = m_state ? m_state->GetSelection() : nullptr;
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
    // With nothing selected in the model the list keeps its current selection.
    if (!list || !selection || selection->IsNoneSelected() || !element)
        return;
    LcOwMaterial *reference = nullptr;
    LcOwMaterial *last = nullptr;
    bool first = true;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        LcOwMaterial *material = element->FindExactUserMaterial(path);
        // A material on the path itself wins; only without one is the node asked, whose material
        // applies to its instances.
        if (!material && path)
            material = element->FindExactUserMaterial(path->GetNode());
        if (first) {
            // An unmapped first item leaves the reference unset.
            reference = material;
            first = false;
        } else if (reference && material != reference) {
            list->ClearSelection();
            m_selection_material.clear();
            return;
        } else if (!reference) {
            reference = material;
        }
        last = material;
    }
    // Getting here means no difference was found. last is null only when no item had a material.
    if (last) {
        m_selection_material = MaterialName(last);
        list->SelectByName(m_selection_material.c_str());
    } else {
        list->ClearSelection();
        m_selection_material.clear();
    }
}

// Carries the viewer's colour into the document's background. Only a plain background or none is
// replaced; any other shader is the document's own choice and stays. Black stands for no
// background: a black viewer removes a plain one, and does nothing when there is none.
void ZurenderPropertySheet::SyncBackgroundFromViewer()
{
    LcOwVistrelElement *element =
        const_cast<LcOwVistrelElement *>(LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state)));
    const LcOpBackgroundElement *viewer = LcOpBackgroundElement::Get(static_cast<const LcOpState *>(m_state));
    if (!m_state || !viewer)
        return;
    _LtEntity *shader = element ? element->GetBackgroundShader() : nullptr;
    const std::string kind = shader ? ShaderName(shader) : "none";
    const bool plain = kind == "plain";
    if (!plain && kind != "none" && !kind.empty())
        return;
    const LcLVec3f colour = viewer->GetColor();
    double current[3] = {0, 0, 0};
    // An equal colour ends the sync here, so no needless change is made to the document.
    if (plain && LcOwVistrelElement::GetColour(shader, &current) && SameColour(current, colour))
        return;
    // Changing the background makes the document report the element to this sheet. While the
    // counter is above zero SyncViewerBackground returns at once, so the two directions do not
    // feed each other. Every way out below this line has to pass the decrement.
    ++m_background_guard;
    if (colour[0] != 0 || colour[1] != 0 || colour[2] != 0) {
        LtShader made = LiShaderCreate(kBackgroundShaderClass, "plain");
        LtData value{};
        value.type = LtTypeColour;
        for (int i = 0; i < 3; ++i)
            value.value.v[i] = colour[i];
        LiShaderSetArg(made, kColourArgument, &value);
        const std::string name = Localised(kBackgroundNameKey);
        _LtEntity *background = LiEntityCreateBackground(name.c_str(), made);
        // The shader was needed only to build the entity, and is released whether or not that
        // worked.
        LiShaderDestroy(made);
        if (background) {
            LiEntityAction(background, kCommitAction, nullptr);
            LcOwVistrelElement::DeltaChangeBackground(m_state, background);
            // The entity is a temporary: once the document has been given the background, this one
            // is destroyed.
            LiEntityDestroy(background);
        }
    } else if (plain) {
        LcOwVistrelElement::DeltaChangeBackground(m_state, nullptr);
    }
    --m_background_guard;
}

// The opposite direction: the document's background sets the viewer's colour. Plain gives its
// colour, none leaves the zeros and so makes the viewer black, and any other shader leaves the
// viewer as it is.
void ZurenderPropertySheet::SyncViewerBackground()
{
    if (m_background_guard || !m_state)
        return;
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(m_state));
    _LtEntity *shader = element ? const_cast<LcOwVistrelElement *>(element)->GetBackgroundShader() : nullptr;
    const std::string kind = shader ? ShaderName(shader) : "none";
    double colour[3] = {0, 0, 0};
    if (kind == "plain")
        LcOwVistrelElement::GetColour(shader, &colour);
    else if (kind != "none" && !kind.empty())
        return;
    const LcOpBackgroundElement *viewer = LcOpBackgroundElement::Get(static_cast<const LcOpState *>(m_state));
    // Compared before the lock is taken, so an unchanged colour causes neither a lock nor an edit.
    if (viewer && SameColour(colour, viewer->GetColor()))
        return;
    // The lock must live until the edit is done, so it stays a local of the function and is
    // released on return.
    LcOpAutoLock lock(LcOpBackgroundElement::GetClass(), m_state, 0);
    if (LcOpBackgroundElement *edit = LcOpBackgroundElement::Edit(m_state, lock))
        edit->SetColor(LcLVec3f(float(colour[0]), float(colour[1]), float(colour[2])));
}

void ZurenderPropertySheet::SetFullRenderStyle()
{
    SetNavigatorRenderStyle(0);
}

// Without a material list out is set to an empty text; a null out is ignored.
void ZurenderPropertySheet::GetSelectedMaterial(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    std::string text;
    if (ZurenderListCtrl *list = GetMaterialList())
        list->GetSelectedItemText(&text);
    // Kept in a local because the pointer handed to SetString must stay valid during the call.
    const std::u16string wide = QString::fromStdString(text).toStdU16String();
    out->SetString(reinterpret_cast<const unsigned short *>(wide.c_str()));
}

void ZurenderPropertySheet::SetNavigatorRenderStyle(int style)
{
    const LcOaViewer *viewer = m_state ? m_state->GetViewer() : nullptr;
    // A missing state, viewer or navigator makes this a no-op, so it can be called before a view
    // exists.
    if (viewer && viewer->GetNavigator())
        viewer->GetNavigator()->SetRenderStyle(static_cast<LcNvViewPoint::RenderStyle>(style));
}
