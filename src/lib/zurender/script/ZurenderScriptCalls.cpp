// The module's table of calls for the control's material and shader
// objects (LcOwScriptCalls): material copies, the element's edits, the
// runtime's repository and the kit entity calls, each guarded against null
// arguments so that a script's object over a missing thing gets a failure,
// never a crash.
#include "zucontrol/vistrel/LcOwScriptCalls.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lisystem.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaExGeometry.h"
#include "material/LcOwMaterial.h"
#include "runtime/ZurenderFileNames.h"
#include "runtime/ZurenderRuntime.h"
#include "state/LcOpNotify.h"
#include "state/LcOpState.h"
#include "util/LcOwUtil.h"

#include <cstring>
#include <string>

namespace
{

// Kit entity variables: the shader of a shader entity, the class of a
// shader entity, the answer only texture spaces give, and the name.
constexpr LtNat32 kShaderVariable = 65, kShaderClassVariable = 0x400003, kTextureSpaceAnswer = 0xD08001,
                  kNameVariable = 0x8001;
constexpr LtNat32 kTextureSpaceClass = 0x50005;
// Binding a shader into a material: as a typed child, replacing the one of
// its class.
constexpr LtNat32 kBindShader = 0x30000;
// The entity actions that read and set one shader argument, and the kind of
// the value they carry.
constexpr LtNat32 kReadArgument = 10, kSetArgument = 0x8009, kQueryValue = 0x170002;
// Entity classes whose names make up a repository path, and the material
// class, whose children are not searched.
constexpr LtNat32 kApplicationClass = 0, kDirectoryClass = 1, kMaterialClass = 3;
constexpr const char *kRepositoryName = "repository";
// Deep enough for any repository a user builds; a deeper one is not
// searched further, so a cycle cannot exhaust the stack.
constexpr int kMaxRepositoryDepth = 64;

struct ArgumentBlock
{
    LtNat32 number;
    LtNat32 kind;
    LtData *value;
};

// The last string an argument read gave, per thread (LcOwScriptValue::text).
thread_local std::string t_text;

LtShader EntityShader(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2))
        return nullptr;
    return static_cast<LtShader>(value.value.ptr);
}

// The kit shader class of a shader entity, 0 for another entity.
LtNat32 EntityClass(_LtEntity *entity)
{
    LtData answer{};
    if (LiEntityGetVariable(entity, kTextureSpaceAnswer, &answer) == 0)
        return kTextureSpaceClass;
    answer = LtData{};
    if (LiEntityGetVariable(entity, kShaderClassVariable, &answer) != 0)
        return 0;
    return answer.value.n32;
}

// Walks the children of the material's entity in the kit's order.
template <class Visit>
void EachChild(LcOwMaterial *material, Visit visit)
{
    _LtEntity *entity = material ? material->GetEntity() : nullptr;
    if (!entity)
        return;
    LtEntityRef list = nullptr;
    LiEntityGetChildren(entity, nullptr, 0, &list);
    for (LtEntityRef node = list; node; node = node->next)
        if (node->entity)
            visit(node->entity);
    if (list)
        LiEntityRefDestroy(list);
}

std::string Trimmed(const char *text)
{
    std::string s = text ? text : "";
    const char *space = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(space) - first + 1);
}

std::string EntityNameText(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kNameVariable, &value) & 2) || value.type != LtTypeString ||
        !value.value.str)
        return std::string();
    return value.value.str;
}

bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the running path (ending with the material's name) matches what
// was asked for: a folder head and a name tail, or the plain name.
bool Matches(const std::string &requested, const std::string &path, const std::string &name)
{
    const std::size_t cut = requested.find('\\');
    if (cut == std::string::npos)
        return name == requested;
    const std::string head = requested.substr(0, cut), tail = requested.substr(cut + 1);
    const std::size_t pathCut = path.find('\\');
    const std::string pathHead = pathCut == std::string::npos ? std::string() : path.substr(0, pathCut);
    const std::string pathTail = pathCut == std::string::npos ? std::string() : path.substr(pathCut + 1);
    return pathHead == head && EndsWith(pathTail, tail);
}

_LtEntity *Search(_LtEntity *entity, const std::string &requested, std::string *path, int depth)
{
    if (!entity || depth > kMaxRepositoryDepth)
        return nullptr;
    const LtNat32 type = LiEntityGetType(entity, nullptr);
    const std::string name = Trimmed(EntityNameText(entity).c_str());
    const std::size_t saved = path->size();
    if ((type == kApplicationClass || type == kDirectoryClass || type == kMaterialClass) &&
        name != kRepositoryName)
        *path += (path->empty() ? "" : "\\") + name;
    _LtEntity *found = nullptr;
    if (type == kMaterialClass) {
        if (Matches(requested, *path, name))
            found = entity;
    } else {
        LtEntityRef list = nullptr;
        LiEntityGetChildren(entity, nullptr, 0, &list);
        for (LtEntityRef node = list; node && !found; node = node->next)
            found = Search(node->entity, requested, path, depth + 1);
        if (list)
            LiEntityRefDestroy(list);
    }
    path->resize(saved);
    return found;
}

// The holder of the short write lock that makes a state's element.
class MakingLock : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *) override {}
};

LcOwMaterial *MaterialNew()
{
    return new LcOwMaterial();
}

void MaterialDelete(LcOwMaterial *material)
{
    delete material;
}

_LtEntity *MaterialEntity(LcOwMaterial *material)
{
    return material ? material->GetEntity() : nullptr;
}

LcOwMaterial *MaterialCopy(LcOwMaterial *source)
{
    _LtEntity *entity = source ? source->GetEntity() : nullptr;
    if (!entity)
        return nullptr;
    auto *copy = new LcOwMaterial();
    copy->SetEntity(entity);
    char *name = LcOwMaterial::GetName(entity);
    if (!copy->GetEntity()) {
        delete copy;
        copy = nullptr;
    } else if (name) {
        copy->SetName(name);
    }
    if (name)
        LiGStringDestroy(name);
    return copy;
}

LcOwMaterial *MaterialCreate(const char *name)
{
    LtMaterial kit = LiMaterialCreate();
    if (!kit)
        return nullptr;
    _LtEntity *entity = LiEntityCreateMaterial(name, kit);
    LiMaterialDestroy(kit);
    if (!entity)
        return nullptr;
    auto *material = new LcOwMaterial();
    material->SetEntity(entity);
    LiEntityDestroy(entity);
    if (!material->GetEntity()) {
        delete material;
        return nullptr;
    }
    material->SetName(name);
    return material;
}

char *MaterialName(LcOwMaterial *material)
{
    return material && material->GetEntity() ? material->GetName() : nullptr;
}

int MaterialSetName(LcOwMaterial *material, const char *name)
{
    if (!material || !material->GetEntity())
        return 0;
    const std::string wanted = name ? name : "";
    material->SetName(wanted.c_str());
    // The kit keeps the old name of an entity when it refuses the new one
    // (an empty name, say): that is no rename.
    char *now = material->GetName();
    const bool renamed = (now ? std::string(now) : std::string()) == wanted;
    if (now)
        LiGStringDestroy(now);
    return renamed ? 1 : 0;
}

_LtEntity *MaterialFindShader(LcOwMaterial *material, std::uint32_t shaderClass)
{
    _LtEntity *found = nullptr;
    EachChild(material, [&](_LtEntity *child) {
        if (EntityClass(child) == shaderClass)
            found = child;
    });
    return found;
}

int MaterialShaders(LcOwMaterial *material, _LtEntity **out, int max)
{
    int count = 0;
    EachChild(material, [&](_LtEntity *child) {
        if (count < max && out && EntityClass(child))
            out[count++] = child;
    });
    return count;
}

std::uint32_t MaterialBind(LcOwMaterial *material, _LtEntity *shader)
{
    _LtEntity *entity = material ? material->GetEntity() : nullptr;
    if (!entity || !shader)
        return 0x20000012;
    return LiEntitySetEntity(entity, shader, nullptr, kBindShader);
}

void EntityDestroy(_LtEntity *entity)
{
    if (entity)
        LiEntityDestroy(entity);
}

_LtEntity *EntityCopy(_LtEntity *entity, const char *name)
{
    return entity ? LiEntityCopy(entity, name) : nullptr;
}

char *EntityName(_LtEntity *entity)
{
    return entity ? LcOwMaterial::GetName(entity) : nullptr;
}

void StringFree(char *text)
{
    if (text)
        LiGStringDestroy(text);
}

std::uint32_t ShaderDescribe(_LtEntity *entity, std::uint32_t *shaderClass, const char **typeName,
                             std::uint32_t *count, const char *const **names)
{
    LtShader shader = EntityShader(entity);
    if (!shader)
        return 0x20000012;
    return LiShaderEnquire(shader, shaderClass, typeName, count, names);
}

const char *ShaderClassString(std::uint32_t shaderClass)
{
    return LcOwUtil::GetShaderClassString(shaderClass);
}

std::uint32_t ShaderArgumentIndex(const char *classString, const char *typeName, const char *argument)
{
    if (!classString || !typeName || !argument)
        return 0;
    return LiShaderStringGetIndex(classString, typeName, argument) & 0xFFFF;
}

std::uint32_t ArgumentRead(_LtEntity *entity, std::uint32_t index, LcOwScriptValue *out)
{
    if (!entity || !index || !out)
        return 0x20000012;
    LtData value{};
    ArgumentBlock block{index, kQueryValue, &value};
    const LtStatus status = LiEntityAction(entity, kReadArgument, reinterpret_cast<LtData *>(&block));
    if (status & 2)
        return status ? status : 2;
    *out = LcOwScriptValue{};
    out->type = value.type;
    switch (value.type) {
    case eSCRIPT_INTEGER:
    case eSCRIPT_ENUM:
    case eSCRIPT_BOOLEAN:
        out->integer = value.value.i32;
        break;
    case eSCRIPT_REAL:
        out->real = value.value.d;
        break;
    case eSCRIPT_COLOUR:
    case eSCRIPT_VECTOR:
    case eSCRIPT_POINT:
        std::memcpy(out->triple, value.value.v, sizeof out->triple);
        break;
    case eSCRIPT_STRING:
        t_text = value.value.str ? value.value.str : "";
        out->text = t_text.c_str();
        break;
    default:
        break;
    }
    return 0;
}

std::uint32_t ArgumentWrite(_LtEntity *entity, std::uint32_t index, const LcOwScriptValue *in)
{
    if (!entity || !index || !in)
        return 0x20000012;
    LtData value{};
    value.type = in->type;
    switch (in->type) {
    case eSCRIPT_INTEGER:
    case eSCRIPT_ENUM:
    case eSCRIPT_BOOLEAN:
        value.value.i32 = in->integer;
        break;
    case eSCRIPT_REAL:
        value.value.d = in->real;
        break;
    case eSCRIPT_COLOUR:
    case eSCRIPT_VECTOR:
    case eSCRIPT_POINT:
        std::memcpy(value.value.v, in->triple, sizeof in->triple);
        break;
    case eSCRIPT_STRING:
        value.value.str = in->text;
        break;
    default:
        return 0x20000012;
    }
    ArgumentBlock block{index, 0, &value};
    const LtStatus status = LiEntityAction(entity, kSetArgument, reinterpret_cast<LtData *>(&block));
    return (status & 2) ? (status ? status : 2) : 0;
}

int FileNameAllowed(const char *name)
{
    if (!name)
        return 1;
    const std::string text = name;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return 0;
    // A URL only when the module would fetch it; a local name is checked
    // where it is read and where a publish copies it.
    if (ZurenderFileNames::IsURL(ZurenderFileNames::Normalise(text)))
        return ZurenderFileNames::IsFetchable(text);
    return 1;
}

_LtEntity *ShaderCreate(int kind, const char *typeName, const char *name)
{
    static const LtNat32 kClasses[] = {0x50001,           0x50002, 0x50003, 0x50004, kTextureSpaceClass,
                                       kTextureSpaceClass};
    if (kind >= 0 && kind <= 3) {
        LtShader shader = LiShaderCreate(kClasses[kind], typeName);
        // The entity takes the shader, on success and failure alike.
        return shader ? LiEntityCreateShader(name, shader) : nullptr;
    }
    if (kind == 4 || kind == 5) {
        LtShader shader = LiShaderCreate(kTextureSpaceClass, typeName);
        if (!shader)
            return nullptr;
        // The texture space keeps a copy.
        _LtEntity *entity = LiEntityCreateTextureSpace(name, shader);
        LiShaderDestroy(shader);
        return entity;
    }
    if (kind == 6) {
        const LtNat32 index = typeName ? LiShaderStringGetIndex("background", typeName, "") : 0;
        if (!index)
            return nullptr;
        return LiEntityCreateBackground(name, reinterpret_cast<LtShader>(static_cast<std::uintptr_t>(index)));
    }
    return nullptr;
}

LcOwVistrelElement *Element(LcOpState *state, int make)
{
    if (!state || !LcOwVistrelElement::GetClass())
        return nullptr;
    if (const LcOwVistrelElement *present = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state)))
        return const_cast<LcOwVistrelElement *>(present);
    if (!make)
        return nullptr;
    // Making an empty element is no change of the review: the lock is given
    // back without an update, so the document does not count as modified.
    MakingLock maker;
    LcOpLock *lock = state->Lock(LcOwVistrelElement::GetClass(), LcOpState::eACCESS_WRITE, &maker, 0);
    if (!lock)
        return nullptr;
    LcOwVistrelElement *element = LcOwVistrelElement::Edit(state, lock);
    state->Unlock(lock);
    return element;
}

LcOwMaterialMappingElement *ElementMappings(LcOwVistrelElement *element)
{
    return element;
}

int ElementMaterialCount(LcOwVistrelElement *element)
{
    return element ? element->GetNumMaterials() : 0;
}

LcOwMaterial *ElementMaterial(LcOwVistrelElement *element, int index)
{
    return element && index >= 0 && index < element->GetNumMaterials() ? element->GetMaterial(index)
                                                                       : nullptr;
}

int ElementTextureSpace(LcOwVistrelElement *element, const LcOaExGeometry *geometry)
{
    const LcOwTextureSpace *space =
        element && geometry ? element->GetTextureSpaceDict().Find(geometry) : nullptr;
    return space ? space->GetMapping() : -1;
}

_LtEntity *ElementBackground(LcOwVistrelElement *element)
{
    return element ? element->GetBackgroundShader() : nullptr;
}

int HasTextureCoordinates(const LcOaNode *node)
{
    return node ? LcOwVistrelElement::HasTextureCoordinates(node) : 0;
}

int DeltaAddMaterial(LcOpState *state, _LtEntity *entity)
{
    return LcOwVistrelElement::DeltaAddMaterial(state, entity);
}

int DeltaRemoveMaterial(LcOpState *state, _LtEntity *entity)
{
    return LcOwVistrelElement::DeltaRemoveMaterial(state, entity);
}

int DeltaEditMaterial(LcOpState *state, const char *name, _LtEntity *entity)
{
    return LcOwVistrelElement::DeltaEditMaterial(state, name, entity);
}

int DeltaRenameMaterial(LcOpState *state, const char *oldName, const char *newName)
{
    return LcOwVistrelElement::DeltaRenameMaterial(state, oldName, newName);
}

int DeltaChangeBackground(LcOpState *state, _LtEntity *entity)
{
    return LcOwVistrelElement::DeltaChangeBackground(state, entity);
}

int DeltaAddTextureSpaceMapping(LcOpState *state, const LcOaExGeometry *geometry, int mapping)
{
    return LcOwVistrelElement::DeltaAddTextureSpaceMapping(state, geometry, mapping, nullptr);
}

_LtEntity *Repository()
{
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    return runtime ? runtime->GetRepository() : nullptr;
}

_LtEntity *RepositoryFind(_LtEntity *repository, const char *requested)
{
    std::string path;
    return repository ? Search(repository, requested ? requested : "", &path, 0) : nullptr;
}

const LcOwScriptCalls kCalls = {
    sizeof(LcOwScriptCalls),
    MaterialNew,
    MaterialDelete,
    MaterialEntity,
    MaterialCopy,
    MaterialCreate,
    MaterialName,
    MaterialSetName,
    MaterialFindShader,
    MaterialShaders,
    MaterialBind,
    EntityDestroy,
    EntityCopy,
    EntityName,
    StringFree,
    ShaderDescribe,
    ShaderClassString,
    ShaderArgumentIndex,
    ArgumentRead,
    ArgumentWrite,
    FileNameAllowed,
    ShaderCreate,
    Element,
    ElementMappings,
    ElementMaterialCount,
    ElementMaterial,
    ElementTextureSpace,
    ElementBackground,
    HasTextureCoordinates,
    DeltaAddMaterial,
    DeltaRemoveMaterial,
    DeltaEditMaterial,
    DeltaRenameMaterial,
    DeltaChangeBackground,
    DeltaAddTextureSpaceMapping,
    Repository,
    RepositoryFind,
};

} // namespace

extern "C" __attribute__((visibility("default"))) const LcOwScriptCalls *ZurenderScriptCalls()
{
    return &kCalls;
}
