// The right-click menus of the pages' lists and archive trees.
#include "panels/ZurenderContextMenus.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lisystem.h"
#include "sn_api.h"

#include "element/LcOwLightsElement.h"
#include "element/LcOwVistrelElement.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderManager.h"
#include "panels/ZurenderPropertySheet.h"
#include "panels/ZurenderShaderNumbers.h"
#include "scope/ZurenderEditScope.h"
#include "scope/ZurenderHelp.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "util/LcOwUtil.h"

#include "Utils/LfEntityHelpers.h"
#include "path/LcOaPathLink.h"
#include "resource/LcUResource.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "zucontrol/attribute/LcOwMaterialMapping.h"

#include <QString>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr LtNat32 kMaterialType = 3, kShaderVariable = 65, kShaderIndexVariable = 0x1308002;
// Help topics of the material and light pages.
constexpr unsigned long kMaterialHelp = 0x20387, kLightHelp = 0x2038E;
constexpr unsigned kHelpCommand = 10;
// Kernel edits named by the module's texts.
constexpr int kAssignEdit = 1, kAddEdit = 2, kRemoveAllMaterialsEdit = 53, kRemoveAllLightsEdit = 63;

_rclickmenu g_records[kZurenderMaxMenuRecords];

// The label of a command: the module's text of its label number, else an
// English default.
const char *Label(unsigned command)
{
    struct Default
    {
        unsigned command;
        int number;
        const char *text;
    };
    static const Default kDefaults[] = {
        {eZR_ASSIGN, 4, "Assign Material"},
        {eZR_REMOVE_FROM_SELECTION, 5, "Remove Material From Selection"},
        {eZR_REMOVE_EVERYWHERE, 6, "Remove Material From All Items"},
        {eZR_ADD_TO_DOCUMENT, 10, "Add To Document"},
        {eZR_HELP, 48, "Help"},
        {eZR_REMOVE_ALL_MATERIALS, 52, "Remove All"},
        {eZR_ASSIGN_ALL_INSTANCES, 55, "Assign Material To All Instances"},
    };
    static std::map<unsigned, std::string> labels;
    auto found = labels.find(command);
    if (found != labels.end())
        return found->second.c_str();
    std::string text;
    for (const Default &d : kDefaults)
        if (d.command == command) {
            const std::string key = "lcowvistrel_res_" + std::to_string(d.number);
            const unsigned short *wide = LcUResource::FindString(key.c_str());
            text = wide && *wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(wide)).toStdString()
                                 : d.text;
        }
    return labels.emplace(command, text).first->second.c_str();
}

int Never(int, _LtEntityRef *, void *)
{
    return 0;
}

using Select = void (*)(int, _LtEntityRef *, void *);

class Records
{
public:
    explicit Records(_rclickmenu **out) : m_out(out) {}
    ~Records()
    {
        if (m_out)
            *m_out = g_records;
    }
    Records(const Records &) = delete;
    Records &operator=(const Records &) = delete;

    void Separator() { Put(1, nullptr, nullptr, true); }
    void Item(unsigned command, Select select) { Put(command, Label(command), select, false); }
    unsigned Count() const { return m_count; }

private:
    void Put(unsigned command, const char *text, Select select, bool separator)
    {
        if (m_count >= kZurenderMaxMenuRecords)
            return;
        _rclickmenu &r = g_records[m_count++];
        r = _rclickmenu{};
        r.item.cbSize = LtMenuItemInfo::kRecordSize;
        r.item.fMask = LtMenuItemInfo::kMaskIdType;
        r.item.fType = separator ? LtMenuItemInfo::kTypeSeparator : LtMenuItemInfo::kTypeString;
        r.item.fState = separator ? 3 : 0;
        r.item.wID = command;
        r.item.dwTypeData = text ? text : "";
        r.item.cch = unsigned(std::strlen(r.item.dwTypeData));
        r.select = select;
        r.enable = &Never;
    }

    _rclickmenu **m_out;
    unsigned m_count = 0;
};

ZurenderPropertySheet *Sheet()
{
    ZurenderSession *session = ZurenderSession::GetInstance();
    ZurenderStateFacade *facade = session ? session->GetFacade() : nullptr;
    return facade ? dynamic_cast<ZurenderPropertySheet *>(facade->m_sheet) : nullptr;
}

LcOpState *State()
{
    ZurenderSession *session = ZurenderSession::GetInstance();
    return session ? session->GetState() : nullptr;
}

const LcOpSelection *Selection(LcOpState *state)
{
    return state ? state->GetSelection() : nullptr;
}

bool HasSelectedItems(LcOpState *state)
{
    const LcOpSelection *selection = Selection(state);
    return selection && !selection->IsNoneSelected();
}

const LcOwVistrelElement *Element(LcOpState *state)
{
    return LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
}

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
        if (!own && path)
            own = element->FindExactUserMaterial(path->GetNode());
        if (own == material)
            return true;
    }
    return false;
}
} // namespace

unsigned ZurenderBuildMaterialListMenu(_rclickmenu **out, LcOpState *state, _LtEntity *selected)
{
    Records r(out);
    const LcOwVistrelElement *element = Element(state);
    const std::string name = EntityName(selected);
    LcOwMaterial *material = element && selected ? element->FindMaterialHandle(name.c_str()) : nullptr;
    if (selected && HasSelectedItems(state)) {
        r.Separator();
        r.Item(eZR_ASSIGN, &ZurenderMaterialCommand);
        r.Item(eZR_ASSIGN_ALL_INSTANCES, &ZurenderMaterialCommand);
        if (SelectionCarries(state, material))
            r.Item(eZR_REMOVE_FROM_SELECTION, &ZurenderMaterialCommand);
    }
    if (selected && material && element->MaterialIsMapped(material))
        r.Item(eZR_REMOVE_EVERYWHERE, &ZurenderMaterialCommand);
    if (selected && element && element->GetNumMaterials() > 0) {
        r.Separator();
        r.Item(eZR_REMOVE_ALL_MATERIALS, &ZurenderMaterialCommand);
    }
    r.Separator();
    r.Item(eZR_HELP, &ZurenderMaterialCommand);
    return r.Count();
}

unsigned ZurenderBuildMaterialArchiveMenu(_rclickmenu **out, LcOpState *state, ZurenderListCtrl *list,
                                          _LtEntity *selected)
{
    Records r(out);
    if (selected && LiEntityGetType(selected, nullptr) == kMaterialType) {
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
    r.Item(eZR_HELP, &ZurenderMaterialCommand);
    return r.Count();
}

unsigned ZurenderBuildLightListMenu(_rclickmenu **out, ZurenderListCtrl *list, _LtEntity *)
{
    Records r(out);
    if (list && list->GetEntryCount() > 0) {
        r.Separator();
        r.Item(eZR_REMOVE_ALL_LIGHTS, &ZurenderLightCommand);
    }
    r.Separator();
    r.Item(eZR_HELP, &ZurenderLightCommand);
    return r.Count();
}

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

unsigned ZurenderEmptyMenu(_rclickmenu **out, void *)
{
    if (out)
        *out = g_records;
    return 0;
}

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
        if (byNode)
            LcOwVistrelElement::DeltaAddMapping(state, name, static_cast<const LcOaNode *>(path->GetNode()));
        else
            LcOwVistrelElement::DeltaAddMapping(state, name, path);
    }
    edit.End();
    return 1;
}

int ZurenderRemoveMaterialEverywhere(LcOpState *state, const char *name)
{
    const LcOwVistrelElement *element = Element(state);
    LcOwMaterial *material = element && name ? element->FindMaterialHandle(name) : nullptr;
    if (!material)
        return 0;
    std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
    element->GetMaterialDict().GetMappingsForMaterial(material, &mappings);
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
    int removed = 0;
    for (const auto &mapping : mappings) {
        if (mapping->GetPath())
            removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, mapping->GetPath());
        else if (mapping->GetNode())
            removed += LcOwVistrelElement::DeltaRemoveMapping(state, name, mapping->GetNode());
    }
    edit.End();
    return removed;
}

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

void ZurenderMaterialCommand(int command, _LtEntityRef *reference, void *)
{
    LcOpState *state = State();
    ZurenderPropertySheet *sheet = Sheet();
    ZurenderManager *manager = sheet ? sheet->GetMaterialManager() : nullptr;
    _LtEntity *selected = Referenced(reference);
    if (!selected && manager)
        selected = manager->SelectedListEntity();
    const std::string name = EntityName(selected);
    switch (command) {
    case eZR_ASSIGN:
    case eZR_ASSIGN_ALL_INSTANCES:
        if (ZurenderAssignMaterialToSelection(state, name.c_str(), Selection(state),
                                              command == eZR_ASSIGN_ALL_INSTANCES) &&
            sheet)
            sheet->SetFullRenderStyle();
        break;
    case eZR_REMOVE_FROM_SELECTION: {
        const LcOpSelection *selection = Selection(state);
        const LcOwVistrelElement *element = Element(state);
        if (!selection || !element)
            break;
        ZurenderEditScope edit;
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kAssignEdit));
        LcOwMaterial *material = element->FindMaterialHandle(name.c_str());
        for (int i = 0; material && i < selection->GetNumPaths(); ++i) {
            const LcOaPathLink *path = selection->GetPath(i);
            const LcOwVistrelElement *now = Element(state);
            if (!now || !path)
                continue;
            if (now->FindExactUserMaterial(path) == material)
                LcOwVistrelElement::DeltaRemoveMapping(state, name.c_str(), path);
        }
        edit.End();
        break;
    }
    case eZR_REMOVE_EVERYWHERE:
        ZurenderRemoveMaterialEverywhere(state, name.c_str());
        break;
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
        list->PutCopy(selected);
        edit.End();
        break;
    }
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

void ZurenderLightCommand(int command, _LtEntityRef *, void *)
{
    LcOpState *state = State();
    switch (command) {
    case eZR_REMOVE_ALL_LIGHTS: {
        const LcOwLightsElement *lights = LcOwLightsElement::Get(static_cast<const LcOpState *>(state));
        if (!lights)
            break;
        std::vector<_LtEntity *> all;
        for (int i = 0; i < lights->GetNum(); ++i)
            all.push_back(LiEntityCopy(lights->Get(i), nullptr));
        ZurenderEditScope edit;
        edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(kRemoveAllLightsEdit));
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
