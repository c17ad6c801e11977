// The right-click menus of the pages' lists and archive trees.
#include "panels/ZurenderContextMenus.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lisystem.h"
#include "sn_api.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderArchiveFilter.h"
#include "panels/ZurenderArchiveRepository.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderMaterialLibrary.h"
#include "panels/ZurenderMaterialListHost.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderShaderNumbers.h"
#include "scope/ZurenderEditScope.h"
#include "scope/ZurenderHelp.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "util/LcOwUtil.h"

#include "Dialogs/LcLightNewDlg.h"
#include "Utils/LfEntityHelpers.h"
#include "error/LcUError.h"
#include "camera/LcNvCamera.h"
#include "path/LcOaPathLink.h"
#include "viewer/LcOaViewer.h"
#include "resource/LcUResource.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "state/LcOpState.h"
#include "zucontrol/attribute/LcOwMaterialMapping.h"

#include <QDialog>
#include <QString>

#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A light's shader and the index of that shader in the shader database.
constexpr LtNat32 kMaterialType = 3, kShaderVariable = 65, kShaderIndexVariable = 0x708004;
// Entity types as LiEntityGetType returns them; the menus pick their items, and the light commands
// check their entity, by comparing with these.
constexpr LtNat32 kDirectoryType = 1, kArchiveType = 5, kLightStudioType = 6, kLightType = 7;
// The session's current light studio; the action that readies a new folder.
constexpr LtNat32 kLightStudioVariable = 0xC08806, kPointerType = 11, kNewFolderAction = 0x8001;
// A reference's target; an entity's parent.
constexpr LtNat32 kReferenceTargetVariable = 0x208003, kParentVariable = 0x2;
// Goes with each LiEntitySetEntity call here that puts an entity into a folder, an archive or a
// light studio. Bit 2 of that call's result is read as failure, and the entity then still has to
// be destroyed here.
constexpr unsigned kAddIntoFolder = 0x30000;
// A light's location, target and direction, and their value types: the
// kit takes the two points as vectors and the direction as a unit vector.
constexpr LtNat32 kLightFromVariable = 0x708008, kLightToVariable = 0x708009,
                  kLightDirectionVariable = 0x70800A, kVectorType = 42, kUnitVectorType = 43;
constexpr double kAimDistance = 10.0;
// Help topics of the material and light pages.
constexpr unsigned long kMaterialHelp = 0x20387, kLightHelp = 0x2038E;
constexpr unsigned kHelpCommand = 10;
// Kernel edits named by the module's texts.
constexpr int kAssignEdit = 1, kAddEdit = 2, kSelectEdit = 8, kRemoveAllMaterialsEdit = 53,
              kRemoveAllLightsEdit = 63;

// What the archive menus and commands work on: the repository, the panels' directories and two of
// the managers. Only the pointers are held, nothing is destroyed through them, and the repository
// and the managers are tested for null before they are followed.
ZurenderMenuArchives g_archives;

// One buffer shared by all the menus: each build starts again at record 0 and overwrites the menu
// before it, so a caller must be done with its records before another menu is built.
_rclickmenu g_records[kZurenderMaxMenuRecords];

// The label of a command: the module's text of its label number, else an
// English default.
const char *Label(unsigned command)
{
    // One command's text: the number is the end of its resource key, and the English text stands
    // in when that key has no text or an empty one.
    struct Default
    {
        unsigned command;
        int number;
        const char *text;
    };
    static const Default kDefaults[] = {
        {eZR_ASSIGN, 4, "Assign Material"},
        {eZR_SELECT_ITEMS, 7, "Select Items With Material"},
        {eZR_EDIT, 15, "Edit..."},
        {eZR_LOAD_LIBRARY, 25, "Load Library..."},
        {eZR_APPEND_LIBRARIES, 26, "Append Libraries..."},
        {eZR_MERGE_LIBRARIES, 27, "Merge Libraries..."},
        {eZR_SAVE_LIBRARY, 28, "Save Library"},
        {eZR_SAVE_LIBRARY_AS, 29, "Save Library As..."},
        {eZR_ADD_LIGHT, 58, "Add To Lights"},
        {eZR_USE_LIGHT_STUDIO, 59, "Use Light Studio"},
        {eZR_AIM_FROM_EYE, 75, "Aim From Eye"},
        {eZR_NEW_LIGHT_STUDIO, 76, "New Light Studio From Lights"},
        {eZR_REMOVE_FROM_SELECTION, 5, "Remove Material From Selection"},
        {eZR_REMOVE_EVERYWHERE, 6, "Remove Material From All Items"},
        {eZR_ADD_TO_DOCUMENT, 10, "Add To Document"},
        {eZR_HELP, 48, "Help"},
        {eZR_REMOVE_ALL_MATERIALS, 52, "Remove All"},
        {eZR_ASSIGN_ALL_INSTANCES, 55, "Assign Material To All Instances"},
        {eZR_NEW_LIGHT, 56, "New Light..."},
    };
    // The common archive items take the texts of their own keys.
    static const Default kArchiveDefaults[] = {
        {eZR_IMPORT_ARCHIVE, 2, "Import Archive..."},
        {eZR_KIT_WEB_PAGE, 3, "Kit Web Page"},
        {eZR_NEW_FOLDER, 4, "New Folder"},
        {eZR_SAVE_ARCHIVES, 5, "Save Archives"},
        {eZR_DELETE_ARCHIVE, 6, "Delete Archive"},
    };
    // Keeps each text after its first lookup. The menu records hold bare pointers into these
    // strings, which stay valid because a map's nodes do not move when others are added and
    // nothing is erased here.
    static std::map<unsigned, std::string> labels;
    auto found = labels.find(command);
    if (found != labels.end())
        return found->second.c_str();
    std::string text;
    for (const Default &d : kArchiveDefaults)
        if (d.command == command) {
            // The archive items have a key prefix of their own, so the same number can serve both
            // tables: eZR_NEW_FOLDER with 4 reads "lcow_menu_item_4", while eZR_ASSIGN with 4
            // reads "lcowvistrel_res_4".
            const std::string key = "lcow_menu_item_" + std::to_string(d.number);
            const unsigned short *wide = LcUResource::FindString(key.c_str());
            text = wide && *wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString()
                                 : d.text;
        }
    for (const Default &d : kDefaults)
        if (d.command == command) {
            const std::string key = "lcowvistrel_res_" + std::to_string(d.number);
            const unsigned short *wide = LcUResource::FindString(key.c_str());
            text = wide && *wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString()
                                 : d.text;
        }
    // The pointer must come from the string stored in the map, because the local text is gone once
    // this returns.
    return labels.emplace(command, text).first->second.c_str();
}

// Message box codes: Yes/No/Cancel with a question icon, and the answers.
constexpr int kYesNoCancel = 6, kQuestionIcon = 2, kAnswerYes = 10, kAnswerCancel = 3;
// The question before a material comes off every instance of a node.
constexpr int kRemoveFromNodeText = 19;

// UTF-8 text of a zero-ended UTF-16 string; null gives an empty string, which the callers below
// treat as a missing text and replace by their default.
std::string Utf8(const unsigned short *wide)
{
    return wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString() : std::string();
}

// A numbered text of the module's resource file, else the default.
std::string ResourceText(int number, const char *fallback)
{
    const std::string key = "lcowvistrel_res_" + std::to_string(number);
    const std::string text = Utf8(LcUResource::FindString(key.c_str()));
    return text.empty() ? fallback : text;
}

// The text with its first "%s" replaced by name; any other "%" is kept as
// it is, so a name never acts as a format.
std::string FormatName(const std::string &text, const char *name)
{
    // In the text Remove "%s" now, the marker is found at 8: characters 0 to 7 are kept, the name
    // goes in, and the rest follows from 10. The inserted name is not searched again, and a null
    // name leaves nothing in place of the marker.
    const std::size_t at = text.find("%s");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + (name ? name : "") + text.substr(at + 2);
}

// A keyed text of the module, else the default.
std::string ModuleKeyText(const char *key, const char *fallback)
{
    const std::string text = Utf8(LcUResource::FindString(key));
    return text.empty() ? fallback : text;
}

// The query of items that are not to be greyed: a query answers 1 to grey its item and 0 to leave
// it usable.
int Never(int, _LtEntityRef *, void *)
{
    return 0;
}

// Greys an item when there is no entity to work on.
int NoEntity(int, _LtEntityRef *reference, void *)
{
    return !reference || !reference->entity ? 1 : 0;
}

// Greys the save item when no archive was changed.
int NothingToSave(int, _LtEntityRef *, void *)
{
    // Without a repository there is nothing to save either, so the item stays visible but greyed.
    return !g_archives.repository || !g_archives.repository->AnyArchiveModified() ? 1 : 0;
}

using Select = void (*)(int, _LtEntityRef *, void *);
using Query = int (*)(int, _LtEntityRef *, void *);

// Fills the shared buffer from its start for one menu. A builder makes one of these, adds its
// items in display order and returns Count(); that value is taken before the destructor runs, so
// the caller gets both the count and the records. Only one may be filling at a time, since each
// counts for itself over the same array.
class Records
{
public:
    explicit Records(_rclickmenu **out) : m_out(out) {}
    // Handing over the buffer here covers each way out of a builder, an early return without any
    // record included. A null out is allowed and simply gets nothing.
    ~Records()
    {
        if (m_out)
            *m_out = g_records;
    }
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;

    void Separator() { Put(1, nullptr, nullptr, &Never, true); }
    // The select function receives the command number when the item is chosen, so one function can
    // serve a whole group of items. Without a query of its own the item is not greyed.
    void Item(unsigned command, Select select, Query query = &Never)
    {
        Put(command, Label(command), select, query, false);
    }
    unsigned Count() const { return m_count; }

private:
    void Put(unsigned command, const char *text, Select select, Query query, bool separator)
    {
        // The buffer has a fixed size, and items past its end are dropped without notice. A menu
        // that grows needs kZurenderMaxMenuRecords to cover its longest case, separators included.
        if (m_count >= kZurenderMaxMenuRecords)
            return;
        _rclickmenu &r = g_records[m_count++];
        // The record may still hold an item of the previous menu, so it is cleared before the
        // fields are set.
        r = _rclickmenu{};
        r.item.cbSize = LtMenuItemInfo::kRecordSize;
        r.item.fMask = LtMenuItemInfo::kMaskIdType;
        r.item.fType = separator ? LtMenuItemInfo::kTypeSeparator : LtMenuItemInfo::kTypeString;
        r.item.fState = separator ? 3 : 0;
        r.item.wID = command;
        // The record keeps the pointer, not the text, so a text passed in must outlive the menu,
        // as those from Label do. Null becomes an empty text because strlen reads it on the next
        // line.
        r.item.dwTypeData = text ? text : "";
        r.item.cch = unsigned(std::strlen(r.item.dwTypeData));
        r.select = select;
        r.enable = query;
    }

    _rclickmenu **m_out;
    unsigned m_count = 0;
};

// The property sheet of the running session, looked up anew for each menu and command rather than
// kept. Null when there is no session, no facade, or no sheet of this type, so callers have to
// test it.
ZurenderPropertySheet *Sheet()
{
    ZurenderSession *session = ZurenderSession::GetInstance();
    ZurenderStateFacade *facade = session ? session->GetFacade() : nullptr;
    return facade ? dynamic_cast<ZurenderPropertySheet *>(facade->m_sheet) : nullptr;
}

// The session's document state, or null without a session; the helpers below pass that null on as
// "nothing there".
LcOpState *State()
{
    ZurenderSession *session = ZurenderSession::GetInstance();
    return session ? session->GetState() : nullptr;
}

const LcOpSelection *Selection(LcOpState *state)
{
    return state ? state->GetSelection() : nullptr;
}

// A missing state or selection counts as nothing selected, which keeps the assign items out of the
// menus.
bool HasSelectedItems(LcOpState *state)
{
    const LcOpSelection *selection = Selection(state);
    return selection && !selection->IsNoneSelected();
}

// The module's element of the state, used here for reading. Mappings are changed through its
// static Delta functions instead, inside an edit scope.
const LcOwVistrelElement *Element(LcOpState *state)
{
    return LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
}

// A string of its own, so the name can still be used after a command has changed or removed the
// entity; empty for no entity.
std::string EntityName(_LtEntity *entity)
{
    return entity ? LfEntityName(entity) : std::string();
}

_LtEntity *Referenced(_LtEntityRef *reference)
{
    return reference ? reference->entity : nullptr;
}

// Whether some selected item carries the material by its path or its node.
bool SelectionCarries(LcOpState *state, LcOwMaterial *material)
{
    const LcOpSelection *selection = Selection(state);
    const LcOwVistrelElement *element = Element(state);
    if (!selection || !element || !material)
        return false;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        LcOwMaterial *own = element->FindExactUserMaterial(path);
        // The node is asked only when the path has no material of its own, so the path's material
        // wins: an item with A on its path and B on its node counts as carrying A, not B.
        if (!own && path)
            own = element->FindExactUserMaterial(path->GetNode());
        if (own == material)
            return true;
    }
    return false;
}
// What a tree entry stands for: the folder a reference names (the entries
// of writable archives are references, so that what is added through them
// lands in the archive itself), else the entry.
_LtEntity *Target(_LtEntity *entity)
{
    // Bit 2 of the result means that the variable could not be read, so an entry without a target
    // comes back as itself. One reference is followed, not a chain of them, and null stays null.
    LtData target{};
    if (entity && !(LiEntityGetVariable(entity, kReferenceTargetVariable, &target) & 2) &&
        target.type == LtTypeGenericPtr && target.value.ptr)
        return static_cast<_LtEntity *>(target.value.ptr);
    return entity;
}

// Whether the entity lies in a tree: an archive's folder does, an archive
// lies in the repository; a panel's directory of references to several
// folders lies in none, and anything added there would be saved nowhere.
bool HasParent(_LtEntity *entity)
{
    // An unreadable or null parent counts as none, and so does an entity that names itself as its
    // parent.
    LtData parent{};
    return entity && !(LiEntityGetVariable(entity, kParentVariable, &parent) & 2) && parent.value.ptr &&
           parent.value.ptr != entity;
}

// Whether entities may be added into entity: it lies in a tree whose root
// may be written, and, for an archive itself, that archive too (an
// archive's own root is the repository, which is always writable).
bool CanAddInto(_LtEntity *entity)
{
    // Resolves the reference for this test alone: the caller's pointer is unchanged, so whoever
    // adds something afterwards must call Target itself, or the new entity goes into the panel's
    // entry instead of the archive.
    entity = Target(entity);
    if (!entity || !ZurenderIsWritableRoot(entity) || !HasParent(entity))
        return false;
    // Starts at 0, which is not kArchiveType, so if the call writes no type the entity is judged
    // by its root alone.
    LtNat32 link = 0;
    LiEntityGetType(entity, &link);
    return link != kArchiveType || ZurenderIsWritableArchive(entity);
}

// The items every archive tree shows first: import, the kit's web page and
// save; a new folder where the root archive may be written; delete for an
// archive that has a file of its own.
void AddArchiveItems(Records &r, _LtEntity *selected)
{
    // Web page, import and save are there even with nothing selected, and save is greyed when it
    // has no work. The last two items are left out altogether when they do not apply; both tests
    // allow a null selection.
    r.Separator();
    r.Item(eZR_KIT_WEB_PAGE, &ZurenderArchiveCommand);
    r.Item(eZR_IMPORT_ARCHIVE, &ZurenderArchiveCommand);
    r.Item(eZR_SAVE_ARCHIVES, &ZurenderArchiveCommand, &NothingToSave);
    if (CanAddInto(selected))
        r.Item(eZR_NEW_FOLDER, &ZurenderArchiveCommand);
    // The repository remembers files for archives and can answer for a panel's entry of one, so
    // the entry is passed as it is, without Target.
    if (selected && g_archives.repository && g_archives.repository->FindArchiveFile(selected))
        r.Item(eZR_DELETE_ARCHIVE, &ZurenderArchiveCommand);
}

// The sheet as the library commands see it: the list kept in step, the
// material-edit dialog closed before the document's materials change.
class SheetListHost : public ZurenderMaterialListHost
{
public:
    // Borrows the sheet, which must not be null: the methods use it untested. The material command
    // makes a host only when there is a sheet and drops it when the library command is over.
    explicit SheetListHost(ZurenderPropertySheet *sheet) : m_sheet(sheet) {}
    void RemoveDocumentMaterialsFromList() override { m_sheet->RemoveDocumentMaterialsFromList(); }
    void RefreshMaterialList(int rebuild) override { m_sheet->RefreshMaterialList(rebuild); }
    // Nonzero apply closes the dialog through the manager's normal close, zero cancels it; without
    // a material manager there is no dialog to deal with.
    void CloseMaterialEditDialog(int apply) override
    {
        if (ZurenderManager *manager = m_sheet->GetMaterialManager()) {
            if (apply)
                manager->CloseEditDialog();
            else
                manager->CancelEditDialog(0);
        }
    }

private:
    ZurenderPropertySheet *m_sheet;
};
} // namespace

// Replaces the whole set at once. The objects behind the pointers must stay alive while menus can
// be used, or be replaced by another call before they go.
void ZurenderSetMenuArchives(const ZurenderMenuArchives &archives)
{
    g_archives = archives;
}

// Refers to the live set, so a reference kept by the caller shows the values of the next
// ZurenderSetMenuArchives call.
const ZurenderMenuArchives &ZurenderGetMenuArchives()
{
    return g_archives;
}

// Items depend on three things: whether a list entry is selected, whether the document has items
// selected, and whether the document knows a material of the entry's name. With none of them,
// loading a library and help remain.
unsigned ZurenderBuildMaterialListMenu(_rclickmenu **out, LcOpState *state, _LtEntity *selected)
{
    Records r(out);
    const LcOwVistrelElement *element = Element(state);
    const std::string name = EntityName(selected);
    // The list entry and the document's material are tied by name only. Null here means that the
    // document has no material of that name, and the items that need one are left out.
    LcOwMaterial *material = element && selected ? element->FindMaterialHandle(name.c_str()) : nullptr;
    const bool assignGroup = selected && HasSelectedItems(state);
    if (assignGroup) {
        r.Separator();
        r.Item(eZR_ASSIGN, &ZurenderMaterialCommand);
        r.Item(eZR_ASSIGN_ALL_INSTANCES, &ZurenderMaterialCommand);
        if (SelectionCarries(state, material))
            r.Item(eZR_REMOVE_FROM_SELECTION, &ZurenderMaterialCommand);
    }
    // A material can only have been found through the element, so testing the material is enough
    // before the element is used.
    if (selected && material && element->MaterialIsMapped(material)) {
        // Without the assign group, this group opens with its own separator.
        if (!assignGroup)
            r.Separator();
        r.Item(eZR_REMOVE_EVERYWHERE, &ZurenderMaterialCommand);
        r.Separator();
        r.Item(eZR_SELECT_ITEMS, &ZurenderMaterialCommand);
    }
    r.Separator();
    r.Item(eZR_LOAD_LIBRARY, &ZurenderMaterialCommand);
    // These commands need materials to work with, so they appear only with a selected entry and at
    // least one material in the document; loading a library needs neither.
    if (selected && element && element->GetNumMaterials() > 0) {
        r.Item(eZR_APPEND_LIBRARIES, &ZurenderMaterialCommand);
        r.Item(eZR_MERGE_LIBRARIES, &ZurenderMaterialCommand);
        if (ZurenderMaterialLibrary::CanSave())
            r.Item(eZR_SAVE_LIBRARY, &ZurenderMaterialCommand);
        r.Item(eZR_SAVE_LIBRARY_AS, &ZurenderMaterialCommand);
        r.Item(eZR_REMOVE_ALL_MATERIALS, &ZurenderMaterialCommand);
    }
    r.Separator();
    r.Item(eZR_HELP, &ZurenderMaterialCommand);
    return r.Count();
}

// The archive items come first, then, for a selected material, editing and the ways to bring it
// into the document. A folder or an archive gets only the archive items and help.
unsigned ZurenderBuildMaterialArchiveMenu(_rclickmenu **out, LcOpState *state, ZurenderListCtrl *list,
                                          _LtEntity *selected)
{
    Records r(out);
    AddArchiveItems(r, selected);
    if (selected && LiEntityGetType(selected, nullptr) == kMaterialType) {
        r.Separator();
        r.Item(eZR_EDIT, &ZurenderArchiveMaterialCommand, &NoEntity);
        // A material the document already has is neither added nor
        // assigned from the archive again.
        const bool inList = list && list->HasName(EntityName(selected).c_str());
        if (!inList) {
            r.Separator();
            r.Item(eZR_ADD_TO_DOCUMENT, &ZurenderArchiveMaterialCommand);
            if (HasSelectedItems(state)) {
                r.Separator();
                r.Item(eZR_ASSIGN, &ZurenderArchiveMaterialCommand);
                r.Item(eZR_ASSIGN_ALL_INSTANCES, &ZurenderArchiveMaterialCommand);
            }
        }
    }
    r.Separator();
    // Help goes to the material list's command function, because the archive material function has
    // no case for it and returns early when nothing is selected.
    r.Item(eZR_HELP, &ZurenderMaterialCommand);
    return r.Count();
}

// Making a light needs only the list. Editing and aiming also need a selected light, and removing
// all needs at least one entry, so an empty list shows just the new-light item and help.
unsigned ZurenderBuildLightListMenu(_rclickmenu **out, ZurenderListCtrl *list, _LtEntity *selected)
{
    Records r(out);
    // A light of any kind the kit has, named by the user, is made here.
    if (list) {
        r.Separator();
        r.Item(eZR_NEW_LIGHT, &ZurenderLightCommand);
    }
    if (list && list->GetEntryCount() > 0) {
        if (selected && LiEntityGetType(selected, nullptr) == kLightType) {
            r.Separator();
            r.Item(eZR_EDIT, &ZurenderLightCommand);
            if (ZurenderIsAimableLight(selected))
                r.Item(eZR_AIM_FROM_EYE, &ZurenderLightCommand);
        }
        r.Separator();
        r.Item(eZR_REMOVE_ALL_LIGHTS, &ZurenderLightCommand);
    }
    r.Separator();
    r.Item(eZR_HELP, &ZurenderLightCommand);
    return r.Count();
}

// Unlike the other archive menus, this one stays empty when nothing is selected: the count is 0,
// and out still gets the buffer.
unsigned ZurenderBuildLightArchiveMenu(_rclickmenu **out, _LtEntity *selected)
{
    Records r(out);
    if (!selected)
        return r.Count();
    AddArchiveItems(r, selected);
    const LtNat32 type = LiEntityGetType(selected, nullptr);
    // The type is taken twice: the entry's own type decides the light and studio items, while the
    // type of what it refers to decides whether a new studio can go inside. An entry that refers
    // to a writable folder is thus treated as that folder.
    const LtNat32 held = LiEntityGetType(Target(selected), nullptr);
    if ((held == kDirectoryType || held == kArchiveType) && CanAddInto(selected)) {
        r.Separator();
        r.Item(eZR_NEW_LIGHT_STUDIO, &ZurenderLightCommand);
    }
    if (type == kLightType) {
        r.Item(eZR_ADD_LIGHT, &ZurenderLightCommand);
        r.Separator();
        r.Item(eZR_EDIT, &ZurenderLightCommand);
    } else if (type == kLightStudioType) {
        r.Item(eZR_USE_LIGHT_STUDIO, &ZurenderLightCommand);
    }
    r.Separator();
    r.Item(eZR_HELP, &ZurenderLightCommand);
    return r.Count();
}

// Just the common archive items, for the scenery and render panels, which have no entity commands
// of their own here.
unsigned ZurenderBuildArchiveMenu(_rclickmenu **out, _LtEntity *selected)
{
    Records r(out);
    AddArchiveItems(r, selected);
    return r.Count();
}

// This and the menu functions below collect the current state, manager and selection, and leave
// the choice of items to the builders. Whatever is missing is passed as null, which shortens the
// menu instead of failing.
unsigned ZurenderMaterialListMenu(_rclickmenu **out, void *)
{
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    return ZurenderBuildMaterialListMenu(out, State(), manager ? manager->SelectedListEntity() : nullptr);
}

unsigned ZurenderMaterialArchiveMenu(_rclickmenu **out, void *)
{
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    return ZurenderBuildMaterialArchiveMenu(out, State(), sheet ? sheet->GetMaterialList() : nullptr,
                                            manager ? manager->GetSelectedTreeEntity() : nullptr);
}

unsigned ZurenderLightListMenu(_rclickmenu **out, void *)
{
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetLightManager() : nullptr;
    return ZurenderBuildLightListMenu(out, manager ? &manager->GetList() : nullptr,
                                      manager ? manager->SelectedListEntity() : nullptr);
}

unsigned ZurenderLightArchiveMenu(_rclickmenu **out, void *)
{
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetLightManager() : nullptr;
    return ZurenderBuildLightArchiveMenu(out, manager ? manager->GetSelectedTreeEntity() : nullptr);
}

// The scenery and render managers come from the set given to ZurenderSetMenuArchives, not from the
// sheet; until they are given, the menu is built as if nothing were selected.
unsigned ZurenderSceneryArchiveMenu(_rclickmenu **out, void *)
{
    ZurenderManager *manager = g_archives.scenery_manager;
    return ZurenderBuildArchiveMenu(out, manager ? manager->GetSelectedTreeEntity() : nullptr);
}

unsigned ZurenderRenderArchiveMenu(_rclickmenu **out, void *)
{
    ZurenderManager *manager = g_archives.render_manager;
    return ZurenderBuildArchiveMenu(out, manager ? manager->GetSelectedTreeEntity() : nullptr);
}

// For a place without a menu: no records, but out still gets a valid pointer.
unsigned ZurenderEmptyMenu(_rclickmenu **out, void *)
{
    if (out)
        *out = g_records;
    return 0;
}

// Answers 0 before an edit is opened when there is nothing to do, so no empty undo step is left;
// otherwise 1, which callers take as the sign to switch the render style.
int ZurenderAssignMaterialToSelection(LcOpState *state, const char *name, const LcOpSelection *selection,
                                      int byNode)
{
    if (!state || !name || !selection || selection->IsNoneSelected())
        return 0;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        if (!path)
            continue;
        // A mapping on the node applies to all its instances, one on the path to that item alone.
        // If two selected items share a node, the first way passes that node twice.
        if (byNode)
            LcOwVistrelElement::DeltaAddMapping(state, name, static_cast<const LcOaNode *>(path->GetNode()));
        else
            LcOwVistrelElement::DeltaAddMapping(state, name, path);
    }
    edit.End();
    return 1;
}

// Takes the material off by walking its mappings, not the selection, so items that are not
// selected lose it too. The answer is the sum of what the removals return, and 0 for an unknown
// name.
int ZurenderRemoveMaterialEverywhere(LcOpState *state, const char *name)
{
    const LcOwVistrelElement *element = Element(state);
    LcOwMaterial *material = element && name ? element->FindMaterialHandle(name) : nullptr;
    if (!material)
        return 0;
    // The mappings are collected into objects of our own before the edit, so the loop does not
    // walk the dictionary while its own removals change it.
    std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
    element->GetMaterialDict().GetMappingsForMaterial(material, &mappings);
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
    int removed = 0;
    for (const auto &mapping : mappings) {
        // A mapping is tied to either a path or a node and has to be removed the same way; one
        // with neither is passed over.
        if (mapping->GetPath())
            removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, mapping->GetPath());
        else if (mapping->GetNode())
            removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, mapping->GetNode());
    }
    edit.End();
    return removed;
}

// Works in two passes: the first sorts the selected items into paths and nodes and asks its
// question, the second removes. Nothing has changed yet when the user cancels. Returns -1 for
// cancelled, otherwise the number of mappings removed.
int ZurenderRemoveMaterialFromSelection(LcOpState *state, const char *name)
{
    const LcOpSelection *selection = Selection(state);
    const LcOwVistrelElement *element = Element(state);
    LcOwMaterial *material = element && name ? element->FindMaterialHandle(name) : nullptr;
    if (!selection || !material)
        return 0;
    std::vector<const LcOaPathLink *> paths;
    std::vector<const LcOaNode *> nodes;
    // 0 means not asked yet; after the question it holds the answer for all further nodes.
    int answer = 0;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        if (!path)
            continue;
        // A material on the path concerns this item alone, so it goes without a question and the
        // node is not looked at.
        if (element->FindExactUserMaterial(path) == material) {
            paths.push_back(path);
            continue;
        }
        const LcOaNode *node = path->GetNode();
        if (!node || element->FindExactUserMaterial(node) != material)
            continue;
        // A node's material is on every instance, selected or not: ask once.
        if (!answer) {
            const std::string text = FormatName(
                ResourceText(kRemoveFromNodeText, "Remove \"%s\" from every instance of the selected items?"),
                name);
            answer = LcUError::MessageBoxA(text.c_str(), kYesNoCancel, kQuestionIcon, 0);
        }
        // Cancel gives up the whole command, including paths already collected. No only spares the
        // nodes: the paths are still cleared.
        if (answer == kAnswerCancel)
            return -1;
        // Several selected instances can share a node, which must be removed and counted once.
        // With two items carrying the material by path and three instances of one node, Yes
        // removes 3 mappings, No removes 2.
        if (answer == kAnswerYes && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    }
    // Returning before the edit begins keeps an empty step out of the undo list.
    if (paths.empty() && nodes.empty())
        return 0;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
    int removed = 0;
    for (const LcOaNode *node : nodes)
        removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, node) ? 1 : 0;
    for (const LcOaPathLink *path : paths)
        removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, path) ? 1 : 0;
    edit.End();
    return removed;
}

// Replaces the document's selection with the items the material is mapped to. Returns the number
// of selected paths, or -1 when the selection could not be set.
int ZurenderSelectItemsOfMaterial(LcOpState *state, const char *name)
{
    const LcOwVistrelElement *element = Element(state);
    LcOwMaterial *material = element && name ? element->FindMaterialHandle(name) : nullptr;
    if (!state || !LcOpSelectionElement::GetClass())
        return -1;
    // Stays empty for a material that is unknown or mapped nowhere. It is set all the same, so the
    // old selection is cleared and the answer is 0, not -1.
    LcOpSelection selection;
    if (material) {
        std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
        element->GetMaterialDict().GetMappingsForMaterial(material, &mappings);
        for (const auto &mapping : mappings) {
            // A mapping on a node has no single path to add, so the selection is given the node
            // itself and finds the paths for it.
            if (mapping->GetPath())
                selection.AddPath(mapping->GetPath());
            else if (mapping->GetNode())
                selection.AddAllWithTail(const_cast<LcOaNode *>(mapping->GetNode()));
        }
    }
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kSelectEdit));
    // Keeps -1 if the selection element cannot be edited, so callers can tell that from an empty
    // result.
    int selected = -1;
    {
        // The lock lives in a block of its own so that it is released before the edit is ended.
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0);
        if (LcOpSelectionElement *e = LcOpSelectionElement::Edit(state, lock)) {
            // A plain selection: the element's search paths are cleared.
            e->Set(selection);
            selected = selection.GetNumPaths();
        }
    }
    edit.End();
    return selected;
}

// Puts a copy of an archive's material into the list even when its name is taken, and leaves the
// archive's own entity alone. Returns the name the copy went in under, or an empty string when it
// did not get there.
std::string ZurenderAddArchiveMaterialCopy(LcOpState *state, ZurenderListCtrl *list, _LtEntity *material)
{
    if (!list || !material)
        return std::string();
    const std::string name = EntityName(material);
    // A name the list has already takes the first free "name (n)".
    std::string unique = name;
    // With "Oak" and "Oak (2)" in the list, n = 2 gives a name that is taken and n = 3 gives "Oak
    // (3)", which is used. Counting starts at 2 because the plain name stands for the first.
    for (int n = 2; list->HasName(unique.c_str()); ++n)
        unique = name + " (" + std::to_string(n) + ")";
    _LtEntity *copy = LiEntityCopy(material, unique.c_str());
    if (!copy)
        return std::string();
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAddEdit));
    // PutEntity is handed the copy itself, so it is not destroyed here, unlike the entities given
    // to PutCopy.
    list->PutEntity(copy);
    edit.End();
    // The list is asked again because PutEntity's outcome is not looked at: only a name that is
    // really there is returned.
    return list->HasName(unique.c_str()) ? unique : std::string();
}

// Makes a folder inside the archive folder behind a panel's entry. Null when nothing may be added
// there or a step fails; otherwise the new folder, which by then belongs to its parent and must
// not be destroyed by the caller.
_LtEntity *ZurenderNewArchiveFolder(_LtEntity *entity)
{
    if (!CanAddInto(entity))
        return nullptr;
    // The right to add was tested on the entry; the folder itself has to go into what the entry
    // refers to, so that saving the archive includes it.
    entity = Target(entity);
    LtData mask{};
    // The new folder takes over its parent's content mask. If that cannot be read, the value must
    // not be used, and the folder is created with a null mask.
    if (LiEntityGetVariable(entity, ZurenderArchiveFilter::kContentMaskVariable, &mask) & 2)
        mask.value.ptr = nullptr;
    _LtEntity *folder =
        LiEntityCreateDirectory(Label(eZR_NEW_FOLDER), static_cast<_LtEntityMask *>(mask.value.ptr));
    if (!folder)
        return nullptr;
    LiEntityAction(folder, kNewFolderAction, nullptr);
    // Until this succeeds the folder has no owner but this function, so on failure it is destroyed
    // here.
    if (LiEntitySetEntity(entity, folder, nullptr, kAddIntoFolder) & 2) {
        LiEntityDestroy(folder);
        return nullptr;
    }
    return folder;
}

// Builds a light studio from copies of the document's lights and puts it into an archive folder,
// leaving the document as it was. With no lights the studio is still made, but empty.
_LtEntity *ZurenderNewLightStudio(LcOpState *state, _LtEntity *folder)
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    if (!CanAddInto(folder))
        return nullptr;
    folder = Target(folder);
    const std::string name = ModuleKeyText("zurender_new_user_archive_light_studio", "User Light Studio");
    _LtEntity *studio = LiEntityCreateLightStudio(name.c_str());
    if (!studio)
        return nullptr;
    // Lights that are missing or cannot be copied are skipped. A copy the studio refuses is
    // destroyed at once, and the rest are still added.
    for (int i = 0; lights && i < lights->GetNum(); ++i)
        if (_LtEntity *copy = lights->Get(i) ? LiEntityCopy(lights->Get(i), nullptr) : nullptr) {
            if (LiEntitySetEntity(studio, copy, nullptr, kAddIntoFolder) & 2)
                LiEntityDestroy(copy);
        }
    // The studio is filled before it goes into the archive, so the folder does not hold a
    // half-made one. If the folder refuses it, it is still ours to destroy.
    if (LiEntitySetEntity(folder, studio, nullptr, kAddIntoFolder) & 2) {
        LiEntityDestroy(studio);
        return nullptr;
    }
    return studio;
}

// Makes an archive's studio the current one of the kit session. Anything that is not a light
// studio is refused with 0 and the session is left unchanged.
int ZurenderUseLightStudio(_LtEntity *kitSession, _LtEntity *studio)
{
    if (!kitSession || !studio || LiEntityGetType(studio, nullptr) != kLightStudioType)
        return 0;
    // The session gets a copy, so later changes to the current studio do not reach the archive.
    _LtEntity *copy = LiEntityCopy(studio, nullptr);
    if (!copy)
        return 0;
    LtData value{};
    value.type = kPointerType;
    value.value.ptr = copy;
    // Once this succeeds the copy is left to the session; only after a failure is it destroyed
    // here.
    if (LiEntitySetVariable(kitSession, kLightStudioVariable, &value) & 2) {
        LiEntityDestroy(copy);
        return 0;
    }
    return 1;
}

// Places a light of the document at the camera and points it along the view. Returns 1 when the
// document took the change; 0 when the light is unsuitable, is not in the document, or could not
// be set.
int ZurenderAimLightFromEye(LcOpState *state, _LtEntity *light, const LcNvCamera &camera)
{
    const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
    // A light the document lacks would leave an empty undo step.
    if (!lights || !light || !ZurenderIsAimableLight(light) || lights->Find(light) < 0)
        return 0;
    const LcLPos3f &eye = camera.GetPosition();
    const LcLVec3f view = camera.ViewDir();
    auto vector = [](double x, double y, double z, LtNat32 type = kVectorType) {
        LtData d{};
        d.type = type;
        d.value.v[0] = x;
        d.value.v[1] = y;
        d.value.v[2] = z;
        return d;
    };
    // The new values are set on a copy, so the document's light changes only through
    // DeltaEditLight and not at all if a value is refused.
    _LtEntity *aimed = LiEntityCopy(light, nullptr);
    if (!aimed)
        return 0;
    const LtData from = vector(eye[0], eye[1], eye[2]);
    const LtData direction = vector(view[0], view[1], view[2], kUnitVectorType);
    // The target is the eye plus ten times the view vector: an eye at (1, 2, 3) looking along (0,
    // 0, -1) gives (1, 2, -7). Location, direction and target are set together so that they agree.
    const LtData to = vector(eye[0] + kAimDistance * view[0], eye[1] + kAimDistance * view[1],
                             eye[2] + kAimDistance * view[2]);
    int changed = 0;
    // The first refused value stops the chain, so no edit is opened for a light that is only
    // partly aimed, and the answer stays 0.
    if (!(LiEntitySetVariable(aimed, kLightFromVariable, &from) & 2) &&
        !(LiEntitySetVariable(aimed, kLightDirectionVariable, &direction) & 2) &&
        !(LiEntitySetVariable(aimed, kLightToVariable, &to) & 2)) {
        ZurenderEditScope edit;
        edit.Begin(state, LcOwVistrelResourceFile::eMOVE_LIGHT);
        changed = LcOwLightsElement::DeltaEditLight(state, aimed) ? 1 : 0;
        edit.End();
    }
    // The working copy is ours on both routes, whether or not the document was changed.
    LiEntityDestroy(aimed);
    return changed;
}

// Goes by the light's shader, not by its entity type: 1 for the five shader numbers listed below,
// 0 for other shaders and for an entity with no shader or no readable index.
int ZurenderIsAimableLight(_LtEntity *entity)
{
    LtData shader{};
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &shader) & 2) || !shader.value.ptr)
        return 0;
    LtData index{};
    if (LiEntityGetVariable(entity, kShaderIndexVariable, &index) & 2)
        return 0;
    const unsigned n = index.value.n32;
    return n == kZurenderSpotLight || n == kZurenderPointLight || n == kZurenderAimableLight122 ||
                   n == kZurenderAimableLight415 || n == kZurenderGoniometricLight
               ? 1
               : 0;
}

// Runs the chosen item of the material list's menu. State and sheet are fetched again here, since
// the menu records carry only the command number.
void ZurenderMaterialCommand(int command, _LtEntityRef *reference, void *)
{
    LcOpState *state = State();
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    _LtEntity *selected = Referenced(reference);
    // The entity the menu was opened on comes first; the list's selection stands in when the menu
    // passes none.
    if (!selected && manager)
        selected = manager->SelectedListEntity();
    const std::string name = EntityName(selected);
    switch (command) {
    case eZR_ASSIGN:
    case eZR_ASSIGN_ALL_INSTANCES:
        // The render style is switched only after a material was really assigned, so a command
        // without a selection leaves the view as it was.
        if (ZurenderAssignMaterialToSelection(state, name.c_str(), Selection(state),
                                              command == eZR_ASSIGN_ALL_INSTANCES) &&
            sheet)
            sheet->SetFullRenderStyle();
        break;
    case eZR_REMOVE_FROM_SELECTION:
        ZurenderRemoveMaterialFromSelection(state, name.c_str());
        break;
    case eZR_REMOVE_EVERYWHERE:
        ZurenderRemoveMaterialEverywhere(state, name.c_str());
        break;
    case eZR_SELECT_ITEMS:
        ZurenderSelectItemsOfMaterial(state, name.c_str());
        break;
    case eZR_LOAD_LIBRARY:
    case eZR_APPEND_LIBRARIES:
    case eZR_MERGE_LIBRARIES:
    case eZR_SAVE_LIBRARY:
    case eZR_SAVE_LIBRARY_AS: {
        using L = ZurenderMaterialLibrary;
        // Without a sheet the library commands get a null host. The two save commands need none,
        // as they do not change the list.
        std::unique_ptr<SheetListHost> host = sheet ? std::make_unique<SheetListHost>(sheet) : nullptr;
        if (command == eZR_LOAD_LIBRARY)
            L::LoadMaterialLibrary(state, host.get());
        else if (command == eZR_APPEND_LIBRARIES)
            L::AppendMaterialLibraries(state, host.get());
        else if (command == eZR_MERGE_LIBRARIES)
            L::MergeMaterialLibraries(state, host.get());
        else if (command == eZR_SAVE_LIBRARY)
            L::SaveMaterialLibrary(state);
        else
            L::SaveMaterialLibraryAs(state);
        break;
    }
    // The scope is open while the list gives up its materials, so what changes in the document
    // belongs to this one named edit.
    case eZR_REMOVE_ALL_MATERIALS: {
        ZurenderEditScope edit;
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kRemoveAllMaterialsEdit));
        if (sheet)
            sheet->RemoveDocumentMaterialsFromList();
        edit.End();
        break;
    }
    case eZR_HELP:
        ZurenderInvokeWinHelp(kMaterialHelp, kHelpCommand);
        break;
    default:
        break;
    }
}

// Runs the material items of an archive tree. All of them go through the sheet's list, so without
// a list or a selected entry nothing happens.
void ZurenderArchiveMaterialCommand(int command, _LtEntityRef *reference, void *)
{
    LcOpState *state = State();
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    _LtEntity *selected = Referenced(reference);
    if (!selected && manager)
        selected = manager->GetSelectedTreeEntity();
    ZurenderListCtrl *list = sheet ? sheet->GetMaterialList() : nullptr;
    if (!selected || !list)
        return;
    const std::string name = EntityName(selected);
    switch (command) {
    case eZR_ADD_TO_DOCUMENT: {
        ZurenderEditScope edit;
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAddEdit));
        // PutCopy leaves the archive's own material where it is, so it can be added to other
        // documents too.
        list->PutCopy(selected);
        edit.End();
        break;
    }
    case eZR_EDIT:
        // The copy the material-edit dialog is to show.
        ZurenderAddArchiveMaterialCopy(state, list, selected);
        break;
    // Mappings name their material, so the list must have it before they are made. The archive
    // entry's name can be used for them as it is, because the menu offers these two only while the
    // list has no such name.
    case eZR_ASSIGN:
    case eZR_ASSIGN_ALL_INSTANCES:
        // The document gets the material through the list.
        list->PutCopy(selected);
        if (ZurenderAssignMaterialToSelection(state, name.c_str(), Selection(state),
                                              command == eZR_ASSIGN_ALL_INSTANCES))
            sheet->SetFullRenderStyle();
        break;
    default:
        break;
    }
}

// Serves both the light list and the light archive menu. Unlike the material commands it does not
// fall back to a selection: it works only on the entity the menu passes. The control is needed for
// editing and is handed on to the manager.
void ZurenderLightCommand(int command, _LtEntityRef *reference, void *control)
{
    LcOpState *state = State();
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetLightManager() : nullptr;
    _LtEntity *entity = Referenced(reference);
    switch (command) {
    case eZR_EDIT:
        if (manager && entity)
            manager->OnSetEntity(entity, control);
        break;
    case eZR_NEW_LIGHT: {
        // The new-light dialog over the light page; the document gets the
        // light it made through the list, which keeps a copy.
        if (!manager)
            break;
        _LtEntity *light = nullptr;
        LcLightNewDlg dialog(manager->GetWindow());
        if (dialog.DoModal(&light) == QDialog::Accepted && light)
            manager->GetList().PutCopy(light);
        // Since the list keeps a copy, the light the dialog handed out is destroyed here, also
        // when the dialog was not accepted.
        if (light)
            LiEntityDestroy(light);
        break;
    }
    case eZR_ADD_LIGHT:
        // The document gets the light through the list.
        if (manager && entity && LiEntityGetType(entity, nullptr) == kLightType)
            manager->GetList().PutCopy(entity);
        break;
    case eZR_USE_LIGHT_STUDIO: {
        // A missing session is passed on as null, which ZurenderUseLightStudio answers with 0.
        ZurenderSession *session = ZurenderSession::GetInstance();
        ZurenderUseLightStudio(session ? session->GetLtSession() : nullptr, entity);
        break;
    }
    case eZR_NEW_LIGHT_STUDIO:
        ZurenderNewLightStudio(state, entity);
        break;
    case eZR_AIM_FROM_EYE:
        // The camera is that of the state's viewer at the moment of the command; with no viewer
        // the light stays as it is.
        if (LcOaViewer *viewer = state ? const_cast<LcOaViewer *>(state->GetViewer()) : nullptr)
            ZurenderAimLightFromEye(state, entity, viewer->GetAspectMappedCamera());
        break;
    case eZR_REMOVE_ALL_LIGHTS: {
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        if (!lights)
            break;
        // Copies are taken first because the removals below change the very element this loop
        // reads.
        std::vector<_LtEntity *> all;
        for (int i = 0; i < lights->GetNum(); ++i)
            all.push_back(LiEntityCopy(lights->Get(i), nullptr));
        ZurenderEditScope edit;
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kRemoveAllLightsEdit));
        // Removes from the last light to the first, so three lights go in the order 2, 1, 0, all
        // in one edit. Each copy serves to name the light to remove and is destroyed straight
        // after.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            LcOwLightsElement::DeltaRemoveLight(state, *it);
            LiEntityDestroy(*it);
        }
        edit.End();
        break;
    }
    case eZR_HELP:
        ZurenderInvokeWinHelp(kLightHelp, kHelpCommand);
        break;
    default:
        break;
    }
}

// Runs the common archive items for all the panels. Without a repository they do nothing, apart
// from the web page, which needs none, and a new folder, which depends only on the entity.
void ZurenderArchiveCommand(int command, _LtEntityRef *reference, void *)
{
    ZurenderArchiveRepository *repository = g_archives.repository;
    _LtEntity *entity = Referenced(reference);
    switch (command) {
    // The import runs only when the dialog gave a path. The three directories are passed so that
    // the archive shows in the open panels at once; any of them may be null.
    case eZR_IMPORT_ARCHIVE: {
        std::string chosen;
        if (repository && ZurenderArchiveRepository::ChooseArchiveToImport(&chosen))
            repository->ImportUserArchive(chosen, g_archives.materials, g_archives.scenery,
                                          g_archives.lights);
        break;
    }
    case eZR_KIT_WEB_PAGE:
        ZurenderArchiveRepository::OpenKitWebPage();
        break;
    case eZR_NEW_FOLDER:
        ZurenderNewArchiveFolder(entity);
        break;
    case eZR_SAVE_ARCHIVES:
        // 0 means without asking: choosing the item is the user's consent, so all changed writable
        // archives are saved.
        if (repository)
            repository->SaveModifiedArchives(0);
        break;
    // DeleteArchive asks the user itself, so there is no question here. The entity may be gone
    // afterwards and is not used again.
    case eZR_DELETE_ARCHIVE:
        if (repository && entity)
            repository->DeleteArchive(entity);
        break;
    default:
        break;
    }
}
