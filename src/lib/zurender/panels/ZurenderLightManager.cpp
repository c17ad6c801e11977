// The light page's container: the review's lights in a list with tick
// boxes, kept in step with the lights element both ways.
#include "panels/ZurenderLightManager.h"

#include "liview.h"
#include "lisesman.h"
#include "sn_api.h"

#include "Api/LcApplication.h"
#include "Api/LfShaderArg.h"
#include "Utils/LfEntityHelpers.h"
#include "custom/ZurenderCustomRender.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "error/LcUError.h"
#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderDialogBar.h"
#include "panels/ZurenderEditLightDialog.h"
#include "partition/LcOaPartition.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderEditScope.h"
#include "state/LcOpAutoLock.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"
#include "driver/LcNvNavigator.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// Keeps two stores of lights in step: the list's directory and the review's lights element. List
// changes arrive in the OnListEntity methods and become element edits; element changes arrive in
// OnElementChange, or wholesale in RefreshFromDocument, and are copied to the list. Two counters
// stop the echo: while the list count is raised the OnListEntity methods return at once, and while
// the document edit count is raised the element's notices are ignored. New lights pass through
// PutLights, which fills the list first and then the review. The static instance serves the tick
// box callbacks, which get no manager.
ZurenderLightManager *ZurenderLightManager::s_instance = nullptr;

namespace
{
constexpr unsigned kKitEntityLight = 7;
constexpr LtNat32 kListTypes[2] = {ZurenderLightManager::kStudioType, ZurenderLightManager::kLightType};
// The partition's north and up go to these arguments of the oriented
// lights (0: the light has none), by the numbers the kit's shader index
// gives them.
struct Orientation
{
    unsigned shader, north, up;
};
// A shader added here must be added to IsOriented too, because OrientLight tests that before it
// looks at this table. The last row has no north, so only argument 1579 is written for shader
// 1565.
constexpr Orientation kOrientations[] = {
    {ZurenderEditLightDialog::kSkyShader, ZurenderEditLightDialog::kSkyNorth,
     ZurenderEditLightDialog::kSkyUp},
    {ZurenderEditLightDialog::kSunShader, ZurenderEditLightDialog::kSunNorth,
     ZurenderEditLightDialog::kSunUp},
    {1565, 0, 1579}};

LcOwVistrelResourceFile::StringId EditTitle(unsigned id)
{
    return static_cast<LcOwVistrelResourceFile::StringId>(id);
}

LtNat32 Kind(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

unsigned IndexOf(_LtEntity *entity)
{
    return ZurenderEditLightDialog::LightShaderIndex(entity);
}

// Counts the manager's own edits or list changes for as long as it lives.
class Raised
{
public:
    // The flag picks the counter: true marks changes to the list, so they do not become review
    // edits; false marks edits of the review, so their notices do not come back to the list.
    Raised(ZurenderLightManager *manager, bool list) : m_manager(manager), m_list(list)
    {
        if (m_list)
            m_manager->BeginListUpdate(1);
        else
            m_manager->BeginDocumentEdit(1);
    }
    // Lowers the same counter on every way out of the scope, early returns included; a count left
    // raised would cut off one direction of the synchronisation for good.
    ~Raised()
    {
        if (m_list)
            m_manager->BeginListUpdate(0);
        else
            m_manager->BeginDocumentEdit(0);
    }
    // A copy would lower the counter a second time.
    Raised(const Raised &) = delete;
    Raised &operator=(const Raised &) = delete;

private:
    ZurenderLightManager *m_manager;
    bool m_list;
};

LtData Vector(const LcLVec3f &v)
{
    LtData d{};
    d.type = LtTypeVector;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = v[i];
    return d;
}
} // namespace

ZurenderLightManager::ZurenderLightManager() : ZurenderManager("Light Width", 1)
{
    SetListFilter(LiEntityMaskOperation(nullptr, 1, 2, kListTypes));
    SetMenus(&ZurenderLightListMenu, &ZurenderEmptyMenu);
    s_instance = this;
}

ZurenderLightManager::~ZurenderLightManager()
{
    // A manager made later may have taken the place already; then it must stay.
    if (s_instance == this)
        s_instance = nullptr;
}

int ZurenderLightManager::IsSkyDependent(unsigned index)
{
    return index == 90 || index == 93 || index == 104 || index == 107 || index == 122;
}

int ZurenderLightManager::IsExposureSensitive(unsigned index)
{
    return index == 615 || index == 989;
}

int ZurenderLightManager::IsOriented(unsigned index)
{
    return index == 615 || index == 989 || index == 1565;
}

// Tells whether all readable numbers of a light are finite; lights that fail are kept out of the
// list and the review. A studio passes when each of its lights does, so one without lights passes
// too. Null fails.
int ZurenderLightManager::IsFiniteLight(_LtEntity *entity)
{
    if (!entity)
        return 0;
    if (Kind(entity) == kStudioType) {
        for (_LtEntity *light : LfEntityChildren(entity))
            if (Kind(light) == kLightType && !IsFiniteLight(light))
                return 0;
        return 1;
    }
    LtData list{};
    // A light whose argument list cannot be read has nothing to object to and passes; likewise a
    // single unreadable argument is skipped below.
    if (LfShaderArgGet(entity, 0, kArgumentList, list) & 2)
        return 1;
    const auto *ids = static_cast<const uint16_t *>(list.value.arr.elements);
    for (uint32_t i = 0; ids && i < list.value.arr.count; ++i) {
        LtData value{};
        if (LfShaderArgGet(entity, ids[i], kArgumentValue, value) & 2)
            continue;
        // Float and double arguments share the double member, while a single has its own; testing
        // the wrong member would read unrelated bits. Types without a case are not checked.
        switch (value.type) {
        case LtTypeFloat:
        case LtTypeDouble:
            if (!std::isfinite(value.value.d))
                return 0;
            break;
        case LtTypeSingle:
            if (!std::isfinite(value.value.single))
                return 0;
            break;
        case LtTypeColour:
        case LtTypeVector:
        case LtTypePoint:
            // One bad component is enough: a colour of (1, infinity, 0) fails at k = 1.
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(value.value.v[k]))
                    return 0;
            break;
        default:
            break;
        }
    }
    return 1;
}

// No counter is raised here, so the element's notice can pass OnElementChange and bring the light
// into the list. ShowEntity works the same way.
int ZurenderLightManager::CreateNewLight(const unsigned short *name, _LtShader *shader)
{
    return LcOwLightsElement::DeltaAddLight(GetState(), name, shader);
}

void ZurenderLightManager::ShowEntity(_LtEntity *entity)
{
    if (IsFiniteLight(entity))
        LcOwLightsElement::DeltaAddLight(GetState(), entity);
}

unsigned ZurenderLightManager::CreateListWidget()
{
    const unsigned result = ZurenderManager::CreateListWidget();
    // Bit 2 marks failure; there is then no list to give tick boxes to.
    if (result & 2)
        return result;
    GetList().ShowTickBoxes(1);
    GetList().SetTickBoxValueFunc(&ZurenderLightManager::TickValue);
    GetList().SetTickBoxToggleFunc(&ZurenderLightManager::TickToggle);
    return result;
}

unsigned ZurenderLightManager::CreateTreeWidget()
{
    return ZurenderManager::CreateTreeWidget();
}

// Hands the custom render the light's index in the lights element, or -1 for no selection. The
// index is looked up in the review, so a new light must be added there before this is called.
void ZurenderLightManager::SetCurrentLight(_LtEntity *entity)
{
    ZurenderCustomRender *custom = GetRuntime() ? GetRuntime()->GetCustomRender() : nullptr;
    if (!custom)
        return;
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(GetState()));
    custom->SetSelectedLight(lights && Kind(entity) == kKitEntityLight ? lights->Find(entity) : -1);
}

void ZurenderLightManager::SetFullLighting()
{
    const LcOaViewer *viewer = GetState() ? GetState()->GetViewer() : nullptr;
    LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    // Set only when it differs, so that repeated calls do not touch the navigator.
    if (navigator && navigator->GetLighting() != LcNvViewPoint::eLIGHTING_FULL)
        navigator->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
}

// Writes into the entity passed in, not into the review, and so has to run before the light is
// added there. Lights of other shaders are left as they are.
void ZurenderLightManager::OrientLight(_LtEntity *light)
{
    const LcOaPartition *partition = GetState() ? GetState()->GetPartition() : nullptr;
    const unsigned index = IndexOf(light);
    if (!partition || !IsOriented(index))
        return;
    for (const Orientation &o : kOrientations) {
        if (o.shader != index)
            continue;
        if (o.north)
            LfShaderArgSet(light, o.north, Vector(partition->GetNorthVector()));
        if (o.up)
            LfShaderArgSet(light, o.up, Vector(partition->GetUpVector()));
    }
}

// Turns a new list entry into a review edit. It may be called twice for one entry, by PutLights
// and by the kit's notice; the second call finds the light in the review and does nothing.
void ZurenderLightManager::OnListEntityAdded(_LtEntity *entity)
{
    if (GetListUpdateCount() > 0 || !entity)
        return;
    LcOpState *state = GetState();
    const LcOwLightsElement *present = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    if ((present && present->Find(entity) >= 0) || !IsFiniteLight(entity))
        return;
    ZurenderEditScope edit;
    edit.Begin(state, EditTitle(kAddEdit));
    const unsigned index = IndexOf(entity);
    // The review's light carries the model's orientation from the start.
    OrientLight(entity);
    {
        // The guard covers the addition and the selection, so that the element's notice is not
        // taken for an outside change.
        Raised own(this, false);
        LcOwLightsElement::DeltaAddLight(state, entity);
        SetCurrentLight(entity);
    }
    if (IsSkyDependent(index))
        SetFullLighting();
    const LcOwRenderStyleElement *style = static_cast<const LcOwRenderStyleElement *>(
        state ? state->GetElement(LcOwRenderStyleElement::GetClassIndex()) : nullptr);
    // A missing render style counts as exposure not being automatic, so the question is asked then
    // too.
    if (IsExposureSensitive(index) && !(style && style->GetAutoExposure())) {
        const std::string question = ZurenderDialogBar::ModuleText(
            kExposureQuestion, "This light needs automatic exposure. Switch automatic exposure on?");
        // The edit is still open while the question is shown, so that a yes belongs to the same
        // edit as the new light. With any other answer the light stays and the exposure is
        // unchanged.
        if (LcUError::MessageBoxA(question.c_str(), kExposureButtons, 0, 0) == kExposureYes) {
            LcOpAutoLock lock(LcOwRenderStyleElement::GetClass(), state, 0);
            if (LcOwRenderStyleElement *element = LcOwRenderStyleElement::Edit(state, lock))
                element->SetAutoExposure(1);
        }
    }
    edit.End();
}

void ZurenderLightManager::OnListEntityRemoved(_LtEntity *entity)
{
    if (GetListUpdateCount() > 0 || !entity)
        return;
    // The dialog may be showing the light that is about to go, so it is closed before the review
    // changes.
    CancelEditDialog(0);
    ZurenderEditScope edit;
    edit.Begin(GetState(), EditTitle(kRemoveEdit));
    Raised own(this, false);
    LcOwLightsElement::DeltaRemoveLight(GetState(), entity);
}

// A rename needs both names, which this form lacks; the overload below does the work.
void ZurenderLightManager::OnListEntityRenamed(_LtEntity *) {}

void ZurenderLightManager::OnListEntityRenamed(_LtEntity *entity, const char *oldName, const char *newName)
{
    if (GetListUpdateCount() > 0 || !entity || !oldName || !newName)
        return;
    CancelEditDialog(0);
    Raised own(this, false);
    LcOwLightsElement::DeltaRenameLight(GetState(), oldName, newName);
}

// Rebuilds the list by difference. With A, B, C listed and A, C, D in the review, B is removed, A
// and C stay as they are and a copy of D is put in.
void ZurenderLightManager::RefreshFromDocument()
{
    if (GetDocumentEditCount() > 0)
        return;
    // The dialog's own write also ends up here; closing it then would pull it away in the middle
    // of applying.
    if (ZurenderEditLightDialog *dialog = FindEditDialog())
        if (!dialog->IsApplying())
            CancelEditDialog(1);
    Raised listing(this, true);
    ZurenderListCtrl &list = GetList();
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(GetState()));
    if (!lights || lights->GetNum() == 0) {
        list.Clear();
        return;
    }
    // Entries the review no longer holds go, last first; the names kept are
    // gathered in the same walk so that the rebuild stays linear.
    std::vector<std::string> stale;
    std::unordered_set<std::string> kept;
    for (_LtEntity *entry : LfEntityChildren(list.GetDirectory())) {
        std::string name = LfEntityName(entry);
        if (lights->Find(entry) < 0)
            stale.push_back(std::move(name));
        else
            kept.insert(std::move(name));
    }
    // Removal waits until the walk over the directory is over, and goes by name, so no entry is
    // destroyed while the children are being visited.
    for (auto it = stale.rbegin(); it != stale.rend(); ++it)
        RemoveEntry(it->c_str());
    for (int i = 0; i < lights->GetNum(); ++i) {
        _LtEntity *light = lights->Get(i);
        // The insertion fails for a name already listed, which also means that a second review
        // light of the same name is not copied.
        if (!light || !kept.insert(LfEntityName(light)).second)
            continue;
        list.PutCopy(light);
        SetCurrentLight(light);
    }
}

// Both callers hold the list counter, so destroying the entry does not come back as another
// removal from the review. An unknown name is ignored.
void ZurenderLightManager::RemoveEntry(const char *name)
{
    // The entry goes from the directory itself: the list's window would ask
    // its handler, which refuses while the page is not the front page.
    ZurenderListCtrl &list = GetList();
    if (_LtEntity *entry = list.FindByName(name)) {
        LiEntityDestroy(entry);
        if (list.HasWindow())
            LcHandler::Refresh(&list, 0, 0);
    }
}

// A dialog that is writing its light counts as not on screen.
int ZurenderLightManager::IsDialogOnScreen()
{
    ZurenderEditLightDialog *dialog = FindEditDialog();
    return dialog && dialog->isVisible() && !dialog->IsApplying();
}

// Applies one element change to the list, unless the manager made the change itself. A visible
// dialog is either refreshed with the edited light or closed at the end, so it does not go on
// showing an outdated one.
void ZurenderLightManager::OnElementChange(const void *change)
{
    if (GetDocumentEditCount() > 0 || !change)
        return;
    const auto *delta = static_cast<const LcOwLightsDelta *>(change);
    _LtEntity *entity = delta->GetEntity();
    if (!entity)
        return;
    const std::string name = LfEntityName(entity);
    ZurenderListCtrl &list = GetList();
    ZurenderEditLightDialog *dialog = FindEditDialog();
    // Noted before the switch, since the cases below can open the dialog.
    const bool open = dialog && dialog->isVisible();
    bool refreshed = false;
    {
        Raised listing(this, true);
        // The notice carries the change's inverse: an added light comes as
        // its removal, a removed one as its addition.
        switch (delta->GetKind()) {
        case LcOwLightsDelta::eADD:
            RemoveEntry(name.c_str());
            break;
        case LcOwLightsDelta::eEDIT: {
            ZurenderCustomRender *custom = GetRuntime() ? GetRuntime()->GetCustomRender() : nullptr;
            // During an apply or a drag the list is not updated for each intermediate edit.
            if ((dialog && dialog->IsApplying()) || (custom && custom->IsDragging()))
                break;
            const LcOwLightsElement *lights =
                LcOwLightsElement::Get(static_cast<const LcOpState *>(GetState()));
            // The notice's entity is the inverse, that is the former light, so the current one is
            // fetched from the element.
            _LtEntity *present = lights ? lights->Get(lights->Find(entity)) : nullptr;
            if (!present)
                break;
            list.UpdateIfChanged(name.c_str(), present);
            if (open) {
                OpenEditDialog(present, name.c_str());
                refreshed = true;
            }
            break;
        }
        case LcOwLightsDelta::eRENAME:
            // After a rename from Key to Fill the inverse leads from Fill to Key: the entity's
            // name is Fill and the new name is Key. The list still says Key, hence the swapped
            // order.
            if (delta->GetNewName())
                list.RenameEntry(delta->GetNewName(), name.c_str());
            break;
        case LcOwLightsDelta::eREMOVE:
            // An entry of that name may be there already; a second copy would double it.
            if (!list.HasName(name.c_str())) {
                list.PutCopy(entity);
                list.SelectByName(name.c_str());
                SetCurrentLight(entity);
            }
            break;
        default:
            break;
        }
    }
    if (open && !refreshed && !(dialog && dialog->IsApplying()))
        CancelEditDialog(0);
}

// Runs the studio's own fit action on the scene's bounding box and the current view, changing the
// studio in place. Returns 0 when there is no navigator, the box is empty or the action fails.
int ZurenderLightManager::FitStudio(_LtEntity *studio)
{
    const LcOaViewer *viewer = GetState() ? GetState()->GetViewer() : nullptr;
    const LcNvNavigator *navigator = viewer ? viewer->GetNavigator() : nullptr;
    if (!studio || !navigator)
        return 0;
    const LcLBox3f &box = navigator->GetBoundingBox();
    if (box.IsEmpty())
        return 0;
    _LtView *view = LiViewCreate();
    if (!view)
        return 0;
    LcOwUtil::ConvertView(viewer, view, 1);
    _LtEntity *sessionView = LiEntityCreateSessionView("fix_studio_view", nullptr, nullptr, nullptr, view);
    LiViewDestroy(view);
    // Ordered in pairs by axis: a box from (0, 0, 0) to (10, 20, 5) becomes 0, 10, 0, 20, 0, 5.
    // The action gets a pointer to this local array, which is valid only during the call.
    double bounds[6] = {box.GetMin()[0], box.GetMax()[0], box.GetMin()[1],
                        box.GetMax()[1], box.GetMin()[2], box.GetMax()[2]};
    LtData arguments[2]{};
    arguments[0].type = LtTypeGenericPtr;
    arguments[0].value.ptr = bounds;
    arguments[1].type = LtTypeGenericPtr;
    arguments[1].value.ptr = sessionView;
    const LtStatus status = LiEntityAction(studio, kStudioFitAction, arguments);
    if (sessionView)
        LiEntityDestroy(sessionView);
    return (status & 2) ? 0 : 1;
}

// Copies each finite light into the list and then into the review. The returned entries belong to
// the list's directory and must not be destroyed by the caller.
std::vector<_LtEntity *> ZurenderLightManager::PutLights(const std::vector<_LtEntity *> &lights)
{
    ZurenderListCtrl &list = GetList();
    std::vector<_LtEntity *> added;
    for (_LtEntity *light : lights) {
        if (!IsFiniteLight(light))
            continue;
        // The directory takes the copy itself (the kit names it anew when
        // its name is taken), so the entry needs no search.
        _LtEntity *entry = LcOwUtil::CopyEntity(light, nullptr);
        if (!entry)
            continue;
        {
            // This guard has to end before OnListEntityAdded is called below, which would
            // otherwise return at once and leave the review without the light.
            Raised listing(this, true);
            list.PutEntity(entry);
        }
        added.push_back(entry);
        // The list's change becomes a review edit here rather than through
        // the kit's notice alone, so that nothing depends on the notice; an
        // entry the review holds already is left alone.
        OnListEntityAdded(entry);
    }
    return added;
}

unsigned ZurenderLightManager::OnAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Only additions to the list's own directory are handled here; the base takes the rest.
    if (!parent || parent != GetList().GetDirectory() || !entity)
        return ZurenderManager::OnAddEntity(parent, entity);
    bool sky = false;
    LcOpState *state = GetState();
    if (Kind(entity) == kStudioType) {
        // Fitting changes the studio, so it is done on a copy and the caller's entity keeps its
        // values.
        _LtEntity *studio = LcOwUtil::CopyEntity(entity, nullptr);
        if (!studio)
            return 0;
        FitStudio(studio);
        std::vector<_LtEntity *> lights;
        for (_LtEntity *light : LfEntityChildren(studio))
            if (Kind(light) == kLightType) {
                // These pointers are children of the studio copy, which therefore lives until
                // PutLights has copied them.
                lights.push_back(light);
                sky = sky || IsSkyDependent(IndexOf(light));
            }
        // The whole replacement is one undo step.
        if (state)
            state->BeginEdit(nullptr);
        // The review is emptied first, entry by entry and without the list counter, which would
        // suppress the removals. Only then is the list cleared, this time under the counter, so
        // that nothing is removed twice.
        for (_LtEntity *entry : LfEntityChildren(GetList().GetDirectory()))
            OnListEntityRemoved(entry);
        {
            Raised listing(this, true);
            GetList().Clear();
        }
        PutLights(lights);
        if (state)
            state->EndEdit();
        LiEntityDestroy(studio);
    } else if (Kind(entity) == kLightType) {
        sky = IsSkyDependent(IndexOf(entity));
        PutLights({entity});
    }
    if (GetList().HasWindow())
        LcHandler::Refresh(&GetList(), 0, 0);
    if (sky)
        SetFullLighting();
    return 0;
}

// Returns the name the entry ended up with, which differs from the light's when that was taken. A
// light that was refused gives back its own name.
std::string ZurenderLightManager::AddLibraryLight(_LtEntity *light)
{
    ZurenderEditScope edit;
    edit.Begin(GetState(), EditTitle(kAddEdit));
    if (IsSkyDependent(IndexOf(light)))
        SetFullLighting();
    const std::vector<_LtEntity *> added = PutLights({light});
    edit.End();
    return added.empty() ? LfEntityName(light) : LfEntityName(added.front());
}

unsigned ZurenderLightManager::OnSetEntity(_LtEntity *entity, void *context)
{
    if (Kind(entity) == kLightType) {
        const std::string name = LfEntityName(entity);
        // The dialog works on a list entry, so a light from elsewhere is added first and its new
        // entry is opened in its place.
        if (GetList().ContainsEntity(entity)) {
            OpenEditDialog(entity, name.c_str());
        } else {
            const std::string added = AddLibraryLight(entity);
            if (_LtEntity *entry = GetList().FindByName(added.c_str()))
                OpenEditDialog(entry, added.c_str());
        }
        if (IsSkyDependent(IndexOf(entity)))
            SetFullLighting();
    }
    return LcHandler::OnSetEntity(entity, context);
}

unsigned ZurenderLightManager::OnSelectEntity(_LtEntity *entity, void *source)
{
    // Only a choice made in the list's own window moves the current light. The null test matters
    // while the list has no window, when a missing source would compare equal.
    if (source && source == GetList().GetWindow())
        SetCurrentLight(entity);
    return ZurenderManager::OnSelectEntity(entity, source);
}

int ZurenderLightManager::TickValue(_LtEntity *light)
{
    return LcOwUtil::IsLightOn(light);
}

int ZurenderLightManager::TickToggle(_LtEntity *light, int *changed)
{
    ZurenderLightManager *manager = s_instance;
    // Without a manager nothing is switched: the box keeps the light's present state.
    return manager ? manager->ToggleLight(light, changed) : LcOwUtil::IsLightOn(light);
}

// Returns the state the tick box should show: the new one after success, the old one when the copy
// cannot be made or switched, and 0 for null or an unreadable switch. The changed flag is written
// only on success and may be null.
int ZurenderLightManager::ToggleLight(_LtEntity *light, int *changed)
{
    LtData flags{};
    if (!light || (LiEntityGetVariable(light, kSwitchVariable, &flags) & 2))
        return 0;
    const bool wasOn = !(flags.value.n32 & kSwitchOffBit);
    _LtEntity *copy = LcOwUtil::CopyEntity(light, nullptr);
    if (!copy)
        return wasOn ? 1 : 0;
    LtData flipped{};
    flipped.type = kSwitchType;
    // Flips the one bit and keeps the others. The bit means off, so a lit light has it clear and
    // gets it set.
    flipped.value.n32 = flags.value.n32 ^ kSwitchOffBit;
    // The change is tried on the copy, so a failure leaves both the list's light and the review
    // untouched.
    if ((LiEntitySetVariable(copy, kSwitchVariable, &flipped) & 2) || !IsFiniteLight(copy)) {
        LiEntityDestroy(copy);
        return wasOn ? 1 : 0;
    }
    {
        Raised own(this, false);
        ZurenderEditScope edit;
        edit.Begin(GetState(), EditTitle(wasOn ? kOffEdit : kOnEdit));
        if (IsSkyDependent(IndexOf(light)))
            SetFullLighting();
        LcOwLightsElement::DeltaEditLight(GetState(), copy);
        edit.End();
    }
    {
        // The list's own entry follows once the review has the edit, under the list counter so
        // that it does not cause a second one.
        Raised listing(this, true);
        LiEntitySetVariable(light, kSwitchVariable, &flipped);
    }
    LiEntityDestroy(copy);
    if (changed)
        *changed = 1;
    return wasOn ? 0 : 1;
}
