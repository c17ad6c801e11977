// The review's materials and their assignments: list operations, unique
// names, the current record, merging on append and overlay, and material
// library lists.
#include "dictionary/LcOwMaterialDict.h"

#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "action/LcOpModelAction.h"
#include "container/LcUWideTempStrVoidPtrDict.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaTempPath.h"
#include "pathset/LcOaPathMap.h"
#include "material/LcOwMaterial.h"
#include "material/LcOwMaterialNameIndex.h"
#include "path/LcOaPathLink.h"
#include "pathset/LcOaObjectProtocol.h"
#include "pathset/LcOaPathVoidPtrDictNodeIt.h"
#include "pathset/LcOaPathVoidPtrDictPathIt.h"
#include "scene/LcOaNode.h"
#include "serial/LcOwSerialize.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <clocale>
#include <cstring>

namespace
{

// From 67 on, file sets keep assignments to nothing and leave out those to
// scene materials (which they store as stubs); published documents the
// reverse.
constexpr int kFirstStubVersion = 67;
// Material library lists: the one form there is; lists of documents up to
// version 53 hold their entities as kit sequences of another cut.
constexpr int kMaterialListForm = 1, kLastOldListVersion = 53;
// The estimate of a write: bytes per material and per assignment.
constexpr int kBytesPerMaterial = 36, kBytesPerMapping = 8;
// The position written for an assignment to nothing.
constexpr int kNoMaterial = -1;
// Forms of the older record, and the kinds of its assignments.
constexpr int kOldestForm = 1, kOlderForm = 2, kPathKind = 0, kNodeKind = 1;

// Gives callers a string they can pass on without a null test. The pointer is into the buffer and
// lasts no longer than it does.
const char *Text(const LcUStringBuffer &buffer)
{
    return buffer.IsNull() ? "" : buffer.GetString();
}

} // namespace

// How the assignment dictionary handles its values: materials by position,
// not owned; which assignments a write keeps. It holds the material list,
// so that a swap of two dictionaries moves list, assignments and protocol
// together.
class LcOwMaterialDict::Protocol : public LcOaObjectProtocol
{
public:
    // The material list owns the materials. One material may have several assignments, so freeing
    // it with an assignment would leave the others pointing at nothing.
    void FreeObject(void *) const override {}
    void SaveObject(LcUWriteStream *stream, const void *value) const override
    {
        // The position is the one last given by SetListIndex, so a write has to number the whole
        // list before it writes the assignments, as WriteContents does.
        stream->WriteInt32(value ? static_cast<const LcOwMaterial *>(value)->GetListIndex() : kNoMaterial);
    }
    void *LoadObject(LcUReadStream *stream) const override
    {
        // Positions refer to m_materials, so the list must have been read before the assignments.
        // With three materials 0 to 2 are found, -1 is an assignment to nothing, and 3 or -2 is a
        // parse error. A null answer alone does not tell an error from nothing, the stream's state
        // does.
        const int index = stream->ReadInt32();
        if (stream->IsError() || index == kNoMaterial)
            return nullptr;
        if (index < 0 || index >= (int)m_materials.size()) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return nullptr;
        }
        return m_materials[index];
    }
    // Partial as soon as one of the two kinds is left out, since ShouldWriteObject then refuses
    // some of the assignments.
    int IsPartialWrite() const override { return !(m_write_scene && m_write_empty); }
    int ShouldWriteObject(const LcUWriteStream *, const void *value) const override
    {
        // Null has to be handled first, as the type below is read from the material.
        if (!value)
            return m_write_empty;
        if (static_cast<const LcOwMaterial *>(value)->GetType() == LcOwSerialize::eENTITY_SCENE)
            return m_write_scene;
        return 1;
    }
    // A copied assignment shares the material, in keeping with FreeObject, which frees none.
    void *CopyObject(const void *value) const override { return const_cast<void *>(value); }

    // The owner of the materials. Their order is what the written positions mean, so nothing may
    // be moved or taken out between the numbering and the writing of the assignments.
    std::vector<LcOwMaterial *> m_materials;
    // The materials above by name; each material keeps it current.
    LcOwMaterialNameIndex m_names;
    // Set by SetWriteFlags for the stream and action at hand, and back to 1 by UpdateModel. Both
    // at 1 means that every assignment is written.
    int m_write_scene = 1, m_write_empty = 1;
};

// The assignments are given the bare protocol pointer, so m_protocol has to be declared before
// m_mappings in the class: members are initialised in the order of declaration, not in the order
// written here.
LcOwMaterialDict::LcOwMaterialDict() : m_protocol(new Protocol), m_mappings(m_protocol.get()) {}

LcOwMaterialDict::~LcOwMaterialDict()
{
    // The assignments go first, so that none is left pointing at a deleted material.
    m_mappings.RemoveAll(0);
    DestroyAll();
}

// Deletes the materials but leaves the assignments alone, so each caller empties m_mappings before
// it calls this.
void LcOwMaterialDict::DestroyAll()
{
    std::vector<LcOwMaterial *> materials;
    // The list is emptied before the first delete, so whatever runs during the deletions finds no
    // material that is already gone.
    materials.swap(m_protocol->m_materials);
    for (LcOwMaterial *material : materials)
        delete material;
}

// Takes over ownership and puts the material at the end, so the positions of the others stay as
// they are. The name is not checked here: callers that want unique names settle them first. From
// SetNameIndex on, the material can be found by name.
LcOwMaterial *LcOwMaterialDict::Append(LcOwMaterial *material)
{
    m_protocol->m_materials.push_back(material);
    material->SetNameIndex(&m_protocol->m_names);
    return material;
}

LcOwMaterial *LcOwMaterialDict::FirstNamed(const unsigned short *name) const
{
    // The index answers with all materials of the name but not with their order in the list, hence
    // the walk below when there are several.
    const std::vector<LcOwMaterial *> *holders = m_protocol->m_names.Find(name);
    if (!holders || holders->empty())
        return nullptr;
    if (holders->size() == 1)
        return holders->front();
    // Several of one name: the first in the list is the one.
    for (LcOwMaterial *material : m_protocol->m_materials)
        if (std::find(holders->begin(), holders->end(), material) != holders->end())
            return material;
    return nullptr;
}

int LcOwMaterialDict::GetNumMaterials() const
{
    return (int)m_protocol->m_materials.size();
}

// An index outside the list answers null, so callers may pass the -1 of a failed look-up by name.
LcOwMaterial *LcOwMaterialDict::GetMaterial(int index) const
{
    return index >= 0 && index < GetNumMaterials() ? m_protocol->m_materials[index] : nullptr;
}

int LcOwMaterialDict::GetMaterialIndex(const unsigned short *name) const
{
    const LcOwMaterial *material = FirstNamed(name);
    if (!material)
        return -1;
    const std::vector<LcOwMaterial *> &list = m_protocol->m_materials;
    // With several materials of one name this is the position of the first, the same one that
    // GetMaterial finds by that name.
    return (int)(std::find(list.begin(), list.end(), material) - list.begin());
}

LcOwMaterial *LcOwMaterialDict::GetMaterial(const unsigned short *name) const
{
    return FirstNamed(name);
}

LcOwMaterial *LcOwMaterialDict::FindMaterialHandle(const char *name) const
{
    if (!name)
        return nullptr;
    // The index knows the names the materials were given, which are their
    // entities' names; the entity of the one found is asked to be sure.
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(name);
    // The index is kept in wide strings, while the kit's names are multibyte, hence the conversion
    // before the look-up.
    LcOwMaterial *named = FirstNamed(wide.GetString());
    if (!named)
        return nullptr;
    if (char *kitName = named->GetName()) {
        // Compared before the string is freed, since GetName hands out a string that the caller
        // has to destroy.
        const int equal = std::strcmp(kitName, name) == 0;
        LiGStringDestroy(kitName);
        if (equal)
            return named;
    }
    // An entity renamed behind the list's back: look at every entity.
    for (LcOwMaterial *material : m_protocol->m_materials) {
        char *kitName = material->GetName();
        const int equal = kitName && std::strcmp(kitName, name) == 0;
        if (kitName)
            LiGStringDestroy(kitName);
        if (equal)
            return material;
    }
    return nullptr;
}

// A name already taken wins: the material of that name is returned as it is and the description is
// not looked at. AddTKMaterialNonLossy is the one that keeps both.
LcOwMaterial *LcOwMaterialDict::AddTKMaterial(const unsigned short *name,
                                              const LcOaVistrelMaterial &description)
{
    if (LcOwMaterial *existing = GetMaterial(name))
        return existing;
    auto *material = new LcOwMaterial;
    material->SetWideName(name);
    material->SetTKMaterial(description);
    return Append(material);
}

LcOwMaterial *LcOwMaterialDict::AddTKMaterialNonLossy(const unsigned short *name,
                                                      const LcOaVistrelMaterial &description,
                                                      const unsigned short *qualifier)
{
    LcOwMaterial *existing = GetMaterial(name);
    // Only a material equal in both name and description is shared. If the name is taken by a
    // different description, the new one is added under a name made from the qualifier, and the
    // caller has to go by the returned material, not by the name asked for.
    if (existing && existing->GetTKMaterial() == description)
        return existing;
    LcUWideStringBuffer unique;
    MakeUniqueName(&unique, name, qualifier);
    auto *material = new LcOwMaterial;
    material->SetWideName(unique.GetString());
    material->SetTKMaterial(description);
    return Append(material);
}

// When the name is known, the existing material is returned and the entity is not used. A null
// name matches no material, so such an entity is added each time.
LcOwMaterial *LcOwMaterialDict::AddEntity(_LtEntity *entity, const char *name)
{
    if (LcOwMaterial *existing = FindMaterialHandle(name))
        return existing;
    auto *material = new LcOwMaterial;
    material->SetEntity(entity);
    // Without a name the material is left with whatever SetEntity gave it.
    if (name && *name)
        material->SetName(name);
    return Append(material);
}

LcOwMaterial *LcOwMaterialDict::AddEntity(_LtEntity *entity)
{
    char *name = LcOwMaterial::GetName(entity);
    LcOwMaterial *material = AddEntity(entity, name);
    // Freed only after AddEntity is done with it, for the look-up as well as for naming the new
    // material.
    if (name)
        LiGStringDestroy(name);
    return material;
}

LcOwMaterial *LcOwMaterialDict::AddMaterialNonLossy(_LtEntity *entity, const unsigned short *name,
                                                    const unsigned short *qualifier)
{
    LcUWideStringBuffer unique;
    // The name is made unique before AddEntity looks it up, so that the look-up does not find the
    // material already holding the name asked for and return that instead of adding this one.
    MakeUniqueName(&unique, name, qualifier);
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(unique.GetString(), &multi);
    return AddEntity(entity, Text(multi));
}

void LcOwMaterialDict::RemoveMaterial(LcOwMaterial *material)
{
    if (!material)
        return;
    // Done while the material still exists and before it leaves the list, so no assignment
    // outlives it.
    RemoveMappings(material);
    std::vector<LcOwMaterial *> &list = m_protocol->m_materials;
    const size_t before = list.size();
    list.erase(std::remove(list.begin(), list.end(), material), list.end());
    // Deleted only if it was in this list. A material of another dictionary is not ours to free,
    // and deleting it would leave its owner with a dead pointer.
    if (list.size() != before)
        delete material;
}

void LcOwMaterialDict::RemoveAllMaterials()
{
    m_mappings.RemoveAll(0);
    DestroyAll();
}

int LcOwMaterialDict::ReplaceMaterial(const char *oldName, const char *newName, _LtEntity *entity)
{
    LcOwMaterial *material = FindMaterialHandle(oldName);
    if (!material)
        return 0;
    // Asked before the entity is changed, so the answer is about the names as they were. If
    // another material has the new name, or the old and new names are equal, the rename is left
    // out and only the entity is replaced.
    const int newExisted = FindMaterialHandle(newName) != nullptr;
    // The material object stays the same, so its assignments and its position in the list are
    // kept.
    material->SetEntity(entity);
    if (!newExisted && newName)
        material->SetName(newName);
    return 1;
}

// Answers 0 when the name can be used as it is; OverlayContents relies on this to rename only
// where something else came out. The free name is found through the index alone, without building
// a table of all names.
int LcOwMaterialDict::MakeUniqueName(LcUWideStringBuffer *result, const unsigned short *name,
                                     const unsigned short *qualifier) const
{
    // A name no material has is its own answer; only a taken one needs the
    // names of all.
    if (name && !FirstNamed(name)) {
        result->SetString(name);
        return 0;
    }
    LcUWideTempStrVoidPtrDict names;
    EnterNames(&names);
    return names.MakeUniqueName(result, name, qualifier);
}

// Leaves an entry alone once it is there, so entering the materials in list order gives the same
// answer as FirstNamed. A material without a name is not entered.
void LcOwMaterialDict::EnterName(LcUWideTempStrVoidPtrDict *names, LcOwMaterial *material)
{
    // The first material of a name is the one a look-up by name finds.
    void *found = nullptr;
    if (material->GetWideName() && !names->Find(material->GetWideName(), &found))
        names->Enter(material->GetWideName(), material);
}

void LcOwMaterialDict::EnterNames(LcUWideTempStrVoidPtrDict *names) const
{
    for (LcOwMaterial *material : m_protocol->m_materials)
        EnterName(names, material);
}

LcOwMaterial *LcOwMaterialDict::FindByName(const LcUWideTempStrVoidPtrDict &names,
                                           const unsigned short *name) const
{
    // The table holds no nameless materials, so a null name is passed on to the ordinary look-up.
    if (!name)
        return GetMaterial(name);
    void *found = nullptr;
    return names.Find(name, &found) ? static_cast<LcOwMaterial *>(found) : nullptr;
}

// Collects the values of both kinds of assignment. Null is in the set too when something is
// assigned to nothing, which does no harm as callers ask only for materials from the list.
std::unordered_set<const void *> LcOwMaterialDict::MappedMaterials() const
{
    std::unordered_set<const void *> mapped;
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next())
        mapped.insert(it.GetValue());
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next())
        mapped.insert(it.GetValue());
    return mapped;
}

void LcOwMaterialDict::ResolveFilenames()
{
    for (LcOwMaterial *material : m_protocol->m_materials)
        material->ResolveFilenames(nullptr);
}

void LcOwMaterialDict::AddMaterialMapping(const LcOaPathLink *path, LcOwMaterial *material)
{
    // The material is not checked against the list. It should be in this dictionary, since a write
    // stores its position in this list. Null makes an assignment to nothing.
    m_mappings.Enter(path, material);
}

void LcOwMaterialDict::AddMaterialMapping(const LcOaNode *node, LcOwMaterial *material)
{
    m_mappings.Enter(node, material);
}

int LcOwMaterialDict::RemoveMaterialMapping(const LcOaPathLink *path)
{
    return m_mappings.Remove(path);
}

int LcOwMaterialDict::RemoveMaterialMapping(const LcOaNode *node)
{
    return m_mappings.Remove(node);
}

void LcOwMaterialDict::RemoveAllMappings()
{
    m_mappings.RemoveAll(0);
}

int LcOwMaterialDict::GetNumMappings() const
{
    return m_mappings.Size();
}

// Looks only at the path itself; FindMaterial is the one that goes up to its parents. Null stands
// both for no assignment and for an assignment to nothing.
LcOwMaterial *LcOwMaterialDict::GetMaterial(const LcOaPathLink *path) const
{
    void *value = nullptr;
    return m_mappings.Find(path, &value) ? static_cast<LcOwMaterial *>(value) : nullptr;
}

LcOwMaterial *LcOwMaterialDict::GetMaterial(const LcOaNode *node) const
{
    void *value = nullptr;
    return m_mappings.Find(node, &value) ? static_cast<LcOwMaterial *>(value) : nullptr;
}

// Walks from the path up to the root, and the first material found wins. At each level an
// assignment to the path comes before one to its node, so a material on a parent's path gives way
// even to one on the child's node. An assignment to nothing reads as null and does not stop the
// walk.
LcOwMaterial *LcOwMaterialDict::FindMaterial(const LcOaPathLink *path) const
{
    for (const LcOaPathLink *link = path; link; link = link->GetParent()) {
        if (LcOwMaterial *own = GetMaterial(link))
            return own;
        if (LcOwMaterial *node = GetMaterial(static_cast<const LcOaNode *>(link->GetNode())))
            return node;
    }
    return nullptr;
}

// The string comes from the material's GetName, so the caller has to free it with
// LiGStringDestroy, as FindMaterialHandle does. Null without a material.
char *LcOwMaterialDict::GetMaterialName(LcOwMaterial *material) const
{
    return material ? material->GetName() : nullptr;
}

char *LcOwMaterialDict::GetMaterialName(const LcOaPathLink *path) const
{
    return GetMaterialName(GetMaterial(path));
}

char *LcOwMaterialDict::GetMaterialName(const LcOaNode *node) const
{
    return GetMaterialName(GetMaterial(node));
}

_LtMaterial *LcOwMaterialDict::GetMaterial(const LcOwMaterial *material) const
{
    return material ? const_cast<LcOwMaterial *>(material)->GetMaterial() : nullptr;
}

// Looks through the assignments up to the first match. To ask about many materials,
// MappedMaterials needs a single pass for them all.
int LcOwMaterialDict::MaterialIsMapped(const LcOwMaterial *material) const
{
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next())
        if (it.GetValue() == material)
            return 1;
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next())
        if (it.GetValue() == material)
            return 1;
    return 0;
}

// Adds to out without clearing it, path assignments first and node assignments after. Each record
// carries either a path or a node, and RemoveMappings tells the two apart by whether GetPath
// answers null.
void LcOwMaterialDict::GetMappings(std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const
{
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next())
        out->push_back(
            std::make_unique<LcOwMaterialMapping>(static_cast<LcOwMaterial *>(it.GetValue()), it.GetKey()));
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next())
        out->push_back(
            std::make_unique<LcOwMaterialMapping>(static_cast<LcOwMaterial *>(it.GetValue()), it.GetKey()));
}

void LcOwMaterialDict::GetMappingsForMaterial(const LcOwMaterial *material,
                                              std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const
{
    // Each call makes records for all assignments and moves the matching ones over, so its cost
    // follows the whole dictionary and not the one material. A null material gives the assignments
    // to nothing.
    std::vector<std::unique_ptr<LcOwMaterialMapping>> all;
    GetMappings(&all);
    for (std::unique_ptr<LcOwMaterialMapping> &mapping : all)
        if (mapping->GetMaterial() == material)
            out->push_back(std::move(mapping));
}

void LcOwMaterialDict::RemoveMappings(const LcOwMaterial *material)
{
    // Collected before the first removal, because removing entries while iterating over the same
    // dictionary would pull them from under the iterator.
    std::vector<std::unique_ptr<LcOwMaterialMapping>> mine;
    GetMappingsForMaterial(material, &mine);
    for (const std::unique_ptr<LcOwMaterialMapping> &mapping : mine) {
        if (mapping->GetPath())
            m_mappings.Remove(mapping->GetPath());
        else
            m_mappings.Remove(mapping->GetNode());
    }
}

void LcOwMaterialDict::SwitchMappingsBetweenMaterials(const LcOwMaterial *from, LcOwMaterial *to)
{
    // Collected first, as in RemoveMappings, since the loop below enters into the dictionary that
    // the collection walks.
    std::vector<std::unique_ptr<LcOwMaterialMapping>> moved;
    GetMappingsForMaterial(from, &moved);
    for (const std::unique_ptr<LcOwMaterialMapping> &mapping : moved) {
        if (mapping->GetPath())
            m_mappings.Enter(mapping->GetPath(), to);
        else
            m_mappings.Enter(mapping->GetNode(), to);
    }
}

// Chooses which assignments a write keeps. Version 66 leaves out those to nothing, whatever the
// action. From 67 on, eACTION_TKF leaves out those to scene materials, eACTION_TKD those to
// nothing, and other actions keep all.
void LcOwMaterialDict::SetWriteFlags(const LcUWriteStream *stream, LcOpElementRWContext::Action action)
{
    int scene = 1, empty = 1;
    if (stream->GetFormatVersion() < kFirstStubVersion) {
        empty = 0;
    } else if (action == LcOpElementRWContext::eACTION_TKF) {
        scene = 0;
    } else if (action == LcOpElementRWContext::eACTION_TKD) {
        empty = 0;
    }
    m_protocol->m_write_scene = scene;
    m_protocol->m_write_empty = empty;
}

void LcOwMaterialDict::UpdateModel(LcOpModelAction *action)
{
    // Flags left over from an earlier write would otherwise hide assignments from this action.
    m_protocol->m_write_scene = m_protocol->m_write_empty = 1;
    // Only the paths of assignments the write will keep enter its table.
    if (action->GetType() == LcOpModelAction::ePREWRITE) {
        LcOpElementWriteContext *context = action->PrewritePathLinkContext();
        // The same flags are worked out again in WriteContents. The two have to agree, or an
        // assignment would be written whose path never entered the table.
        if (context && context->GetStream())
            SetWriteFlags(context->GetStream(), context->GetAction());
    }
    action->Apply(&m_mappings);
}

int LcOwMaterialDict::EstimateWriteSize() const
{
    // Ten materials and five assignments come to 36 * 10 + 8 * 5 = 400 bytes.
    return kBytesPerMaterial * GetNumMaterials() + kBytesPerMapping * GetNumMappings();
}

void LcOwMaterialDict::WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action)
{
    const int count = GetNumMaterials();
    stream->WriteInt32(count);
    for (int i = 0; i < count; ++i) {
        LcOwMaterial *material = m_protocol->m_materials[i];
        // The position is stored in the material so that SaveObject can write it without searching
        // the list.
        material->SetListIndex(i);
        material->WriteContents(stream, action, LcOwSerialize::SequenceHint(i, 0, count));
    }
    // The assignments follow the materials, so all positions are set by now, and a reader has the
    // whole list before the first position refers to it.
    SetWriteFlags(stream, action);
    m_mappings.WriteContents(stream);
}

// Replaces the list and drops all assignments. Answers 0 only when the count could not be read. A
// 1 does not mean success: the stream may have failed further on, so callers ask it again before
// they read more.
int LcOwMaterialDict::ReadMaterialList(LcUReadStream *stream, LcOpElementRWContext::Action action)
{
    const int count = stream->ReadInt32();
    // The old contents go even when the count could not be read, so a failed read leaves an empty
    // dictionary and not the previous one.
    m_mappings.RemoveAll(0);
    DestroyAll();
    if (stream->IsError())
        return 0;
    // The count comes from the stream, so the memory set aside for it is bounded; a longer list
    // still grows as it is read. A negative count reserves nothing and reads nothing.
    m_protocol->m_materials.reserve((size_t)std::clamp(count, 0, kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        auto *material = new LcOwMaterial;
        material->ReadContents(stream, action, LcOwSerialize::SequenceHint(i, 0, count));
        // A record the data ran out in is no material; one whose entity the
        // kit could not read stands marked in its place.
        if (stream->IsError() && !material->IsEntityRep()) {
            delete material;
            break;
        }
        Append(material);
    }
    return 1;
}

void LcOwMaterialDict::ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action)
{
    if (!ReadMaterialList(stream, action))
        return;
    // Read while the stubs are still in the list, as the written positions count them. With a stub
    // at 1, position 2 is the third material; taking the stub out first would make it the fourth.
    if (!stream->IsError())
        m_mappings.ReadContents(stream, 0);
    // Stubs only kept the numbering; no assignment refers to one.
    std::vector<LcOwMaterial *> &list = m_protocol->m_materials;
    // Goes backwards, so that an erase moves only entries already looked at. This also runs after
    // a failed read, so no stub stays in the list.
    for (int i = (int)list.size() - 1; i >= 0; --i) {
        if (list[i]->GetType() != LcOwSerialize::eENTITY_STUB)
            continue;
        LcOwMaterial *stub = list[i];
        RemoveMappings(stub);
        list.erase(list.begin() + i);
        delete stub;
    }
}

// Merges other into this dictionary and leaves it empty. Assignments already here stay unless
// other has one for the same path or node, and other's materials are taken over, replaced by an
// identical one, or renamed.
void LcOwMaterialDict::AppendContents(LcOwMaterialDict *other, const unsigned short *qualifier)
{
    if (!other || other == this)
        return;
    std::vector<LcOwMaterial *> theirs;
    // From here on other's list is empty and its materials belong to this function, which must
    // either append or delete each of them.
    theirs.swap(other->m_protocol->m_materials);
    LcUWideTempStrVoidPtrDict names;
    EnterNames(&names);
    // An incoming material identical to one of ours of the same name goes;
    // its assignments come over pointing at ours. The pointers of the gone
    // materials are only looked up as keys, never followed.
    std::unordered_map<const void *, LcOwMaterial *> replaced;
    for (LcOwMaterial *material : theirs) {
        LcOwMaterial *ours = FindByName(names, material->GetWideName());
        if (!ours) {
            // Entered into the table at once, so that later incoming materials are also compared
            // with those that came before them.
            EnterName(&names, Append(material));
        } else if (LcOwUtil::UpdateMaterial(material->GetMaterial(), ours->GetMaterial(), 1) == 0) {
            replaced.emplace(material, ours);
            delete material;
        } else {
            LcUWideStringBuffer unique;
            names.MakeUniqueName(&unique, material->GetWideName(), qualifier);
            material->SetWideName(unique.GetString());
            EnterName(&names, Append(material));
        }
    }
    // Turns a deleted material into the one that stands in for it. Everything else passes
    // unchanged, null included, so assignments to nothing come over as such.
    const auto kept = [&replaced](void *value) -> void * {
        const auto it = replaced.find(value);
        return it == replaced.end() ? value : it->second;
    };
    for (LcOaPathVoidPtrDictPathIt it = other->m_mappings.BeginPaths(); it.IsValid(); it.Next())
        m_mappings.Enter(it.GetKey(), kept(it.GetValue()));
    for (LcOaPathVoidPtrDictNodeIt it = other->m_mappings.BeginNodes(); it.IsValid(); it.Next())
        m_mappings.Enter(it.GetKey(), kept(it.GetValue()));
    // Other's assignments still point at materials that are now ours or deleted, so they have to
    // go.
    other->m_mappings.RemoveAll(0);
}

// Unlike AppendContents this never merges identical materials: each incoming one is kept, renamed
// if its name is taken. Scene materials that lose their last assignment to the overlay are
// deleted.
void LcOwMaterialDict::OverlayContents(LcOwMaterialDict *other, const unsigned short *qualifier)
{
    if (!other || other == this)
        return;
    std::vector<LcOwMaterial *> &list = m_protocol->m_materials;
    // Scene materials in use are marked; those the overlay leaves in use
    // are unmarked again, and what stays marked goes.
    std::unordered_set<const void *> mapped = MappedMaterials();
    // Only scene materials in use before the overlay are marked. One that had no assignment to
    // begin with keeps its type and so stays in the list.
    for (LcOwMaterial *material : list)
        if (material->GetType() == LcOwSerialize::eENTITY_SCENE && mapped.count(material))
            material->SetType(LcOwSerialize::eENTITY_STUB);
    // Entered before the materials themselves come over, because the sweep below has to see which
    // of ours are still in use once the overlay's assignments are in place.
    for (LcOaPathVoidPtrDictPathIt it = other->m_mappings.BeginPaths(); it.IsValid(); it.Next())
        m_mappings.Enter(it.GetKey(), it.GetValue());
    for (LcOaPathVoidPtrDictNodeIt it = other->m_mappings.BeginNodes(); it.IsValid(); it.Next())
        m_mappings.Enter(it.GetKey(), it.GetValue());
    mapped = MappedMaterials();
    for (LcOwMaterial *material : list)
        if (material->GetType() == LcOwSerialize::eENTITY_STUB && mapped.count(material))
            material->SetType(LcOwSerialize::eENTITY_SCENE);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](LcOwMaterial *material) {
                                  // What is still marked has no assignment any more, so deleting
                                  // it leaves none dangling.
                                  if (material->GetType() != LcOwSerialize::eENTITY_STUB)
                                      return false;
                                  delete material;
                                  return true;
                              }),
               list.end());
    std::vector<LcOwMaterial *> theirs;
    theirs.swap(other->m_protocol->m_materials);
    LcUWideTempStrVoidPtrDict names;
    // Built after the sweep, so the names of the deleted materials are free again. If the only
    // holder of a name has just gone, an incoming material of that name keeps it.
    EnterNames(&names);
    for (LcOwMaterial *material : theirs) {
        LcUWideStringBuffer unique;
        if (names.MakeUniqueName(&unique, material->GetWideName(), qualifier))
            material->SetWideName(unique.GetString());
        EnterName(&names, Append(material));
    }
    other->m_mappings.RemoveAll(0);
}

// Removes nothing: answers 1 when the list holds no material of type eENTITY_USER, an empty list
// included, and 0 as soon as it finds one.
int LcOwMaterialDict::RemoveOverlayContents() const
{
    for (LcOwMaterial *material : m_protocol->m_materials)
        if (material->GetType() == LcOwSerialize::eENTITY_USER)
            return 0;
    return 1;
}

// Turns all materials into scene materials, those of type eENTITY_USER too. From then on
// RemoveOverlayContents answers 1, and an eACTION_TKF write from version 67 on leaves their
// assignments out.
void LcOwMaterialDict::PostWriteSceneOk()
{
    for (LcOwMaterial *material : m_protocol->m_materials)
        material->SetType(LcOwSerialize::eENTITY_SCENE);
}

void LcOwMaterialDict::Swap(LcOwMaterialDict &other)
{
    // The list lives in the protocol, so it has to move together with the assignments: they point
    // into it, and their values are saved and loaded through it.
    std::swap(m_protocol, other.m_protocol);
    m_mappings.Swap(other.m_mappings);
}

// Has to run on the same path map before WriteTK3, which writes the assignments' paths through
// that map.
void LcOwMaterialDict::WritePathsToPathMapTK3(LcOaPathMap *pathMap) const
{
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next())
        pathMap->AddPath(it.GetKey());
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next())
        pathMap->AddPathsBetween(const_cast<LcOaNode *>(it.GetKey()));
}

void LcOwMaterialDict::WriteTK3(LcUWriteStream *stream, LcOpElementWriteContext *, const LcOaPathMap *pathMap)
{
    const int count = GetNumMaterials();
    stream->WriteInt32(kOlderForm);
    stream->WriteInt32(count);
    // Numbers the materials as in WriteContents, since the assignments below refer to them by
    // position.
    for (int i = 0; i < count; ++i) {
        LcOwMaterial *material = m_protocol->m_materials[i];
        material->SetListIndex(i);
        material->WriteContents(stream, LcOpElementRWContext::eACTION_NONE,
                                LcOwSerialize::SequenceHint(i, 0, count));
    }
    // Assignments to nothing have no place in this form.
    int assigned = 0;
    // Counted beforehand, as the number stands in front of the records. The two loops below must
    // skip exactly what is not counted here: three path assignments, one of them to nothing, and
    // two to nodes give 4.
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next())
        assigned += it.GetValue() ? 1 : 0;
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next())
        assigned += it.GetValue() ? 1 : 0;
    stream->WriteInt32(assigned);
    for (LcOaPathVoidPtrDictPathIt it = m_mappings.BeginPaths(); it.IsValid(); it.Next()) {
        if (!it.GetValue())
            continue;
        // Each record is its kind, then its path or node, then the position of its material, in
        // the order ReadFileVersion2 takes them.
        stream->WriteInt32(kPathKind);
        pathMap->WritePathContents(stream, it.GetKey());
        stream->WriteInt32(static_cast<LcOwMaterial *>(it.GetValue())->GetListIndex());
    }
    for (LcOaPathVoidPtrDictNodeIt it = m_mappings.BeginNodes(); it.IsValid(); it.Next()) {
        if (!it.GetValue())
            continue;
        stream->WriteInt32(kNodeKind);
        pathMap->WritePathsBetween(stream, it.GetKey());
        stream->WriteInt32(static_cast<LcOwMaterial *>(it.GetValue())->GetListIndex());
    }
}

// Reads the form number and hands the rest on. The later form needs the path map read before it;
// without one, or with an unknown form, the stream is put in error and the dictionary stays as it
// was.
void LcOwMaterialDict::ReadTK3(LcUReadStream *stream, LcOpElementReadContext *context,
                               const LcOaPathMap *pathMap)
{
    const int form = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (form == kOldestForm)
        ReadFileVersion1(stream, context);
    else if (form == kOlderForm && pathMap)
        ReadFileVersion2(stream, context, pathMap);
    else
        stream->SetError(LcUStream::ePARSE_ERROR);
}

void LcOwMaterialDict::ReadFileVersion2(LcUReadStream *stream, LcOpElementReadContext *context,
                                        const LcOaPathMap *pathMap)
{
    const LcOpElementRWContext::Action action =
        context ? context->GetAction() : LcOpElementRWContext::eACTION_NONE;
    if (!ReadMaterialList(stream, action))
        return;
    // A list that failed on the way still answers 1, so the stream is asked again before the count
    // of assignments is taken.
    const int n = stream->IsError() ? 0 : stream->ReadInt32();
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        const int kind = stream->ReadInt32();
        LcOaNode *node = nullptr;
        LcOaTempPath path;
        const LcOaBasePath::ImplicitMatch match = kind != kPathKind
                                                      ? pathMap->ReadPathsBetween(stream, &node)
                                                      : pathMap->ReadPathContents(stream, &path);
        // Read before the match is judged, so that a skipped assignment leaves the stream at the
        // start of the next one.
        const int index = stream->ReadInt32();
        if (stream->IsError())
            break;
        // The path is not in this model, so the assignment is dropped and the reading goes on.
        if (match == LcOaBasePath::ImplicitNone)
            continue;
        if (index < 0 || index >= GetNumMaterials()) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        LcOwMaterial *material = m_protocol->m_materials[index];
        if (kind != kPathKind) {
            if (node)
                m_mappings.Enter(node, material);
        } else if (const LcOaPathLink *link = path.FindLink()) {
            m_mappings.Enter(link, material);
        }
    }
}

// The oldest form: bare entities first, then its own path table, then pairs of path and position.
// It has no node assignments and no types, so the type is set here from the context's action.
void LcOwMaterialDict::ReadFileVersion1(LcUReadStream *stream, LcOpElementReadContext *context)
{
    const int published = context && context->GetAction() == LcOpElementRWContext::eACTION_TKD;
    const int count = stream->ReadInt32();
    m_mappings.RemoveAll(0);
    DestroyAll();
    if (stream->IsError())
        return;
    // The materials by their place in the record; a place whose entity could
    // not be read holds none.
    std::vector<LcOwMaterial *> places;
    places.reserve((size_t)std::clamp(count, 0, kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        _LtEntity *entity = LcOwUtil::ReadEntity(stream, LcOwSerialize::eHINT_SINGLE);
        // Nothing says where an unreadable entity ends, so neither the
        // entities after it nor the path table can be found.
        if (!entity) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            return;
        }
        auto *material = new LcOwMaterial;
        material->SetEntity(entity);
        // ReadEntity's result is ours to destroy once the material has been given it.
        LiEntityDestroy(entity);
        if (published)
            material->SetType(LcOwSerialize::eENTITY_SCENE);
        places.push_back(Append(material));
    }
    LcOaPartition *partition = context ? context->GetPartition() : nullptr;
    if (stream->IsError() || !partition) {
        // The path table can only be matched against a partition, so without one the stream is put
        // in error. The materials read so far stay in the list, without assignments.
        if (!partition)
            stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcOaPathMap own;
    // This form carries its path table between the materials and the assignments, so the table has
    // to be read here, before the first path is asked of it.
    own.ReadContentsImplicit(partition, stream, 0);
    const int n = stream->IsError() ? 0 : stream->ReadInt32();
    for (int i = 0; i < n && !stream->IsError(); ++i) {
        LcOaTempPath path;
        const LcOaBasePath::ImplicitMatch match = own.ReadPathTK3(stream, &path);
        const int index = stream->ReadInt32();
        if (stream->IsError())
            break;
        // Checked before the match, so a bad position is an error here even for a path that is not
        // in the model.
        if (index < 0 || index >= (int)places.size()) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        if (match == LcOaBasePath::ImplicitNull || match == LcOaBasePath::ImplicitNone || !places[index])
            continue;
        if (const LcOaPathLink *link = path.FindLink())
            m_mappings.Enter(link, places[index]);
    }
}

void LcOwMaterialDict::WriteMaterialList(LcUWriteStream *stream)
{
    const int count = GetNumMaterials();
    stream->WriteInt32(kMaterialListForm);
    stream->WriteInt32(count);
    // From the version on which documents store each entity alone, a list
    // does too: a sequence shares one object interface, whose reader hands
    // out the entities' own parts ($Colour, ...) as the next entries.
    const int single = stream->GetFormatVersion() > kLastOldListVersion;
    for (int i = 0; i < count; ++i)
        LcOwUtil::WriteEntity(stream, m_protocol->m_materials[i]->GetEntity(),
                              single ? LcOwSerialize::eHINT_SINGLE
                                     : LcOwSerialize::SequenceHint(i, 0, count));
}

// Hands each entity of a library list to take and destroys it afterwards, so take must not keep
// the pointer itself. The reading of a dictionary's own list has the same name; a call passing an
// Action goes to that one, since a plain function is preferred to a template that matches equally
// well.
template <typename Take>
void LcOwMaterialDict::ReadMaterialList(LcUReadStream *stream, Take take)
{
    // A list of another form is left unread and take is never called; this path puts no error on
    // the stream.
    if (stream->ReadInt32() != kMaterialListForm || stream->IsError())
        return;
    const int count = stream->ReadInt32();
    const int old = stream->GetCurrentReadVersion() <= kLastOldListVersion;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        unsigned hint = LcOwSerialize::eHINT_SINGLE;
        if (old)
            hint = LcOwSerialize::SequenceHint(i, 0, count) == LcOwSerialize::eHINT_FIRST
                       ? LcOwSerialize::eHINT_SINGLE
                       : LcOwSerialize::eHINT_FIRST;
        _LtEntity *entity = LcOwUtil::ReadEntity(stream, hint);
        // Nothing says where an unreadable entity ends, so nothing after it
        // can be found: the list ends there.
        if (!entity) {
            stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        take(entity);
        LiEntityDestroy(entity);
    }
}

// Adds each entity of the list under a name of its own, so the materials already here keep their
// names and entities.
void LcOwMaterialDict::ReadAppendMaterialList(LcUReadStream *stream, const unsigned short *qualifier)
{
    ReadMaterialList(stream, [&](_LtEntity *entity) {
        LcUWideStringBuffer name;
        LcOwUtil::GetEntityName(entity, &name);
        AddMaterialNonLossy(entity, name.GetString(), qualifier);
    });
}

// Here the list wins: a material of the same name gets the new entity but remains the same object,
// so its assignments now show the new look. Names not yet known are added.
void LcOwMaterialDict::ReadMergeMaterialList(LcUReadStream *stream)
{
    ReadMaterialList(stream, [&](_LtEntity *entity) {
        char *name = LcOwMaterial::GetName(entity);
        if (LcOwMaterial *existing = FindMaterialHandle(name))
            existing->SetEntity(entity);
        else
            AddEntity(entity, name);
        // Freed last, as both the look-up and AddEntity above use it.
        if (name)
            LiGStringDestroy(name);
    });
}
