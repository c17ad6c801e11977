// A material of the module as a kit material entity or a scene model
// description, and its record in the module's elements.
#include "material/LcOwMaterial.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"

#include "material/LcOwMaterialNameIndex.h"
#include "material/LcOwShaderEntity.h"
#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <new>

namespace
{

// From version 15 a record says whether a kit entity follows; before 54 the
// entity is written as the first of a kit sequence, from 54 on alone.
constexpr int kFirstDescribedVersion = 15, kFirstSingleEntityVersion = 54;
// Kit variables of a material entity: its kit material, its name, the float
// a texture space is bound with, and its four shader children in the order
// their files are re-pointed; a texture space answers 0xD08001.
constexpr LtNat32 kMaterialVariable = 66, kNameVariable = 0x8001, kBindFloatVariable = 0x308002,
                  kTextureSpaceAnswer = 0xD08001;
constexpr LtNat32 kShaderChildren[] = {0x300004, 0x300006, 0x300005, 0x300007};
// The kit's entity type number of texture spaces, for the child mask.
constexpr LtNat32 kTextureSpaceType = 13;
constexpr LtNat32 kAttach = 0x30000, kDetach = 0x10000;
constexpr unsigned kAlignment = 8;

// Borrows the entity held in a variable, or null. Status bit 2 counts as no value here and in the
// other variable reads of this file; other bits are let through. Only the texture space probe
// insists on status 0.
_LtEntity *VariableEntity(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return nullptr;
    return static_cast<_LtEntity *>(value.value.ptr);
}

} // namespace

void *LcOwMaterial::operator new(size_t size)
{
    // Size and alignment must match those given to Dealloc in operator delete.
    void *block = LcUMemory::Alloc((unsigned)size, kAlignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void LcOwMaterial::operator delete(void *block, size_t size)
{
    LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}

// The copy has its own kit entity but starts outside any name index, as m_name_index keeps its
// null default. The hold is needed only once there is an entity to outlive.
LcOwMaterial::LcOwMaterial(const LcOwMaterial &other)
    : m_name(other.m_name), m_type(other.m_type), m_entity(LcOwUtil::CopyEntity(other.m_entity, nullptr)),
      m_description(other.m_description), m_list_index(other.m_list_index)
{
    if (m_entity)
        m_kit_hold.Take();
}

// Replaces the content but not the place in a list: list index and name index stay this material's
// own, and the name goes through AssignName so that the index follows.
LcOwMaterial &LcOwMaterial::operator=(const LcOwMaterial &other)
{
    if (this == &other)
        return *this;
    _LtEntity *copy = LcOwUtil::CopyEntity(other.m_entity, nullptr);
    DestroyEntity();
    m_entity = copy;
    m_kit_hold.Take();
    m_type = other.m_type;
    AssignName(other.m_name.GetString());
    m_description = other.m_description;
    return *this;
}

LcOwMaterial::~LcOwMaterial()
{
    // The index must forget this material while its name is still intact. The kit hold is a
    // member, so it is released only after this body has destroyed the entity.
    SetNameIndex(nullptr);
    DestroyEntity();
}

void LcOwMaterial::SetNameIndex(LcOwMaterialNameIndex *index)
{
    if (index == m_name_index)
        return;
    if (m_name_index)
        m_name_index->Leave(this);
    m_name_index = index;
    if (m_name_index)
        m_name_index->Enter(this);
}

void LcOwMaterial::AssignName(const unsigned short *name)
{
    // Leave runs under the old name and Enter under the new one, so an index ordered by name can
    // still find the entry it has to remove.
    if (m_name_index)
        m_name_index->Leave(this);
    m_name = name;
    if (m_name_index)
        m_name_index->Enter(this);
}

void LcOwMaterial::DestroyEntity()
{
    if (m_entity)
        LiEntityDestroy(m_entity);
    m_entity = nullptr;
}

// With a kit entity the name is assigned twice: SetName converts the multi-byte text back and
// stores that, so the wide name ends up equal to what the entity can hold. Without one the wide
// text is kept as given.
void LcOwMaterial::SetWideName(const unsigned short *name)
{
    AssignName(name);
    if (m_entity) {
        LcUStringBuffer multi;
        LcUWideString::ExtractMultiString(name, &multi);
        SetName(multi.IsNull() ? "" : multi.GetString());
    }
}

void LcOwMaterial::SetName(const char *name)
{
    if (m_entity) {
        const LtData value = RlDataText(name ? name : "");
        LiEntitySetVariable(m_entity, kNameVariable, &value);
    }
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(name ? name : "");
    AssignName(wide.GetString());
}

void LcOwMaterial::SetEntity(_LtEntity *entity)
{
    // Name and copy are both taken before the old entity goes, because entity may be the very one
    // this material holds. The name is a string of our own and is released at the end.
    char *name = GetName(entity);
    _LtEntity *copy = LcOwUtil::CopyEntity(entity, name);
    DestroyEntity();
    m_entity = copy;
    m_kit_hold.Take();
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(name ? name : "");
    AssignName(wide.GetString());
    if (name)
        LiGStringDestroy(name);
}

// Does not make a kit entity on demand as GetMaterial does: a material with only a description is
// left unchanged.
void LcOwMaterial::SetMaterial(_LtMaterial *kitMaterial)
{
    if (!m_entity || !kitMaterial)
        return;
    const LtData value = RlDataPointer(LiMaterialCopy(kitMaterial));
    LiEntitySetVariable(m_entity, kMaterialVariable, &value);
}

void LcOwMaterial::SetEntityTS(_LtEntity *entity)
{
    if (!m_entity || !entity)
        return;
    if (_LtEntity *theirs = GetTextureSpace(entity)) {
        LiEntitySetEntity(m_entity, theirs, nullptr, kAttach);
    } else if (_LtEntity *own = GetTextureSpace(m_entity)) {
        // The texture space is taken off its parent before it is destroyed, so that the material
        // entity keeps no child that is gone.
        LiEntitySetEntity(nullptr, own, nullptr, kDetach);
        LiEntityDestroy(own);
    }
    LtData theirs{}, own{};
    // The float is written only when entity has one and ours is missing or different: 0.5 against
    // 0.5 writes nothing, 0.5 against no value writes 0.5. When entity has none, ours stays.
    if (!(LiEntityGetVariable(entity, kBindFloatVariable, &theirs) & 2) &&
        (LiEntityGetVariable(m_entity, kBindFloatVariable, &own) & 2 || own.value.d != theirs.value.d)) {
        const LtData value = RlDataReal(theirs.value.d, LtTypeFloat);
        LiEntitySetVariable(m_entity, kBindFloatVariable, &value);
    }
}

// The description reaches the kit only through RequireEntity, which reads it while there is no
// entity.
void LcOwMaterial::SetTKMaterial(const LcOaVistrelMaterial &description)
{
    m_description = description;
    m_type = LcOwSerialize::eENTITY_SCENE;
}

// Once this has run, the material counts as an entity for good: WriteContents then writes the kit
// entity instead of the description. GetEntity, GetMaterial, GetName and ResolveFilenames all come
// through here, so merely asking for one of them changes the form of the record.
int LcOwMaterial::RequireEntity()
{
    if (m_entity)
        return 1;
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(m_name.GetString(), &multi);
    _LtMaterial *material = LcOwUtil::MakeMaterial(m_description);
    m_entity = LiEntityCreateMaterial(multi.IsNull() ? "" : multi.GetString(), material);
    m_kit_hold.Take();
    // The entity holds a reference of its own.
    if (material)
        LiMaterialDestroy(material);
    return 1;
}

_LtEntity *LcOwMaterial::GetEntity()
{
    RequireEntity();
    return m_entity;
}

_LtMaterial *LcOwMaterial::GetMaterial()
{
    RequireEntity();
    return GetMaterial(m_entity);
}

char *LcOwMaterial::GetName()
{
    RequireEntity();
    return GetName(m_entity);
}

char *LcOwMaterial::GetName(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kNameVariable, &value) & 2) || value.type != LtTypeString ||
        !value.value.str)
        return nullptr;
    // The kit answers the entity's own text; the caller gets its own.
    return LiGStringCreate(value.value.str);
}

_LtMaterial *LcOwMaterial::GetMaterial(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kMaterialVariable, &value) & 2))
        return nullptr;
    return static_cast<_LtMaterial *>(value.value.ptr);
}

_LtEntity *LcOwMaterial::GetTextureSpace(_LtEntity *entity)
{
    if (!entity)
        return nullptr;
    LtEntityRef list = nullptr;
    // The mask narrows the children to the texture space type, and the variable probe confirms the
    // candidate. The entity found is still a child of its parent; only the list of references is
    // released here.
    LiEntityGetChildren(entity, LiEntityMaskFlagOperation(nullptr, 1, kTextureSpaceType), 0, &list);
    _LtEntity *found = nullptr;
    for (LtEntityRef node = list; node && !found; node = node->next) {
        LtData answer{};
        if (node->entity && LiEntityGetVariable(node->entity, kTextureSpaceAnswer, &answer) == 0)
            found = node->entity;
    }
    if (list)
        LiEntityRefDestroy(list);
    return found;
}

int LcOwMaterial::ResolveFilenames(_LtEntity *reference)
{
    RequireEntity();
    return ResolveFilenames(m_entity, reference);
}

int LcOwMaterial::ResolveFilenames(_LtEntity *entity, _LtEntity *reference)
{
    int changed = 0;
    // The results are joined with |=, which does not short-circuit, so all four shaders are
    // handled even after one has changed. A null reference simply gives null counterparts.
    for (LtNat32 variable : kShaderChildren)
        changed |= LcOwShaderEntity::ResolveShaderFilenames(LcOwFileResolver::eFILE_IMAGE,
                                                            VariableEntity(entity, variable),
                                                            VariableEntity(reference, variable));
    return changed;
}

bool LcOwMaterial::operator==(const LcOwMaterial &other) const
{
    return LcUWideString::Equal(m_name.GetString(), other.m_name.GetString()) != 0;
}

void LcOwMaterial::WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action,
                                 LcOwSerialize::Hint)
{
    if (!LcOwShaderEntity::WriteEntityType(stream, action, m_type))
        return;
    const int version = stream->GetFormatVersion();
    // The flag tells ReadContents which form follows. At version 60 a description-only material
    // writes false, name and description; at version 14 there is no flag, so the entity is made
    // and written with eHINT_FIRST.
    if (version >= kFirstDescribedVersion) {
        stream->WriteBoolean(m_entity != nullptr);
        if (!m_entity) {
            stream->WriteWideString(m_name.GetString());
            m_description.WriteContents(stream);
            return;
        }
    }
    RequireEntity();
    LcOwUtil::WriteEntity(stream, m_entity,
                          version < kFirstSingleEntityVersion ? LcOwSerialize::eHINT_FIRST
                                                              : LcOwSerialize::eHINT_SINGLE);
}

void LcOwMaterial::ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action,
                                LcOwSerialize::Hint)
{
    // Everything is reset first, so a stub or a stream already in error leaves a material without
    // name or entity and with a default description.
    DestroyEntity();
    AssignName(nullptr);
    m_description = LcOaVistrelMaterial();
    m_type = LcOwShaderEntity::ReadEntityType(stream, action);
    if (m_type == LcOwSerialize::eENTITY_STUB || stream->IsError())
        return;
    const int version = stream->GetCurrentReadVersion();
    // The version is tested first because older records have no flag; reading one would consume
    // the first bytes of the entity.
    if (version >= kFirstDescribedVersion && !stream->ReadBoolean()) {
        LcUWideStringBuffer name;
        stream->ReadWideString(&name);
        AssignName(name.GetString());
        m_description.ReadContents(stream);
        return;
    }
    if (stream->IsError())
        return;
    // The hint must be chosen by the same version limit as in WriteContents, or the entity is read
    // in the wrong layout.
    m_entity =
        LcOwUtil::ReadEntity(stream, version < kFirstSingleEntityVersion ? LcOwSerialize::eHINT_FIRST
                                                                         : LcOwSerialize::eHINT_SINGLE);
    m_kit_hold.Take();
    if (!m_entity) {
        // The list keeps its numbering: the material stands there, marked.
        stream->SetError(LcUStream::ePARSE_ERROR);
        _LtMaterial *empty = LiMaterialCreate();
        m_entity = LiEntityCreateMaterial(kUnreadableName, empty);
        m_kit_hold.Take();
        if (empty)
            LiMaterialDestroy(empty);
        // The entity already bears this name; the call brings the wide name, cleared at the start,
        // and the name index into line with it.
        SetName(kUnreadableName);
        return;
    }
    // This form of the record has no separate name, so the wide name is taken from the entity; an
    // entity without one gives an empty name.
    char *name = GetName(m_entity);
    LcUWideStringBuffer wide;
    wide.SetFromMultiString(name ? name : "");
    AssignName(wide.GetString());
    if (name)
        LiGStringDestroy(name);
}
