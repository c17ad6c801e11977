// The current entity of an entity control and the messages that concern it.
#include "Managers/LcEntityManager.h"

#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <vector>

namespace
{
// Kit entity types: material, shader group, texture space, light and
// background holders, and a material's four kinds of shader children;
// the kit files a material's shaders as plain shader entities (type 4)
// told apart by their class bits.
constexpr unsigned kShaderType = 4, kMaterialType = 3, kGroupType = 8, kTextureSpaceType = 13,
                   kLightHolderType = 18, kBackgroundHolderType = 19, kSurfaceChildType = 192,
                   kReflectanceChildType = 193, kTransparencyChildType = 194, kDisplacementChildType = 195;
// Kit variables: a shader's class, the tone value, the shader marker and
// the class bits of a child.
constexpr LtNat32 kClassVariable = 71, kToneVariable = 79, kShaderMarkVariable = 0x18045,
                  kClassBitsVariable = 0x400003;

unsigned TypeOf(_LtEntity *entity)
{
    // Null gives 0, which matches none of the types named above.
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

bool ReadWord(_LtEntity *entity, LtNat32 code, unsigned *out)
{
    LtData value{};
    // Bit 2 of the status is taken as failure. out is then left untouched, so callers start from
    // 0, and a null out merely asks whether the variable can be read.
    if (!entity || (LiEntityGetVariable(entity, code, &value) & 2))
        return false;
    if (out)
        *out = value.value.n32;
    return true;
}

// The children of the entity whose kit type is one of the types (all
// children when no type is given).
std::vector<_LtEntity *> Children(_LtEntity *entity, std::initializer_list<unsigned> types)
{
    std::vector<_LtEntity *> out;
    for (_LtEntity *child : LfEntityChildren(entity)) {
        // An empty type list accepts each child.
        bool wanted = types.size() == 0;
        for (unsigned t : types)
            wanted |= TypeOf(child) == t;
        if (wanted)
            out.push_back(child);
    }
    return out;
}

int SlotOfClass(unsigned shaderClass)
{
    switch (shaderClass) {
    case LcEntityManager::kTransparency:
        return LcEntityManager::eSLOT_TRANSPARENCY;
    case LcEntityManager::kReflectance:
        return LcEntityManager::eSLOT_REFLECTANCE;
    case LcEntityManager::kDisplacement:
        return LcEntityManager::eSLOT_DISPLACEMENT;
    case LcEntityManager::kSurface:
        return LcEntityManager::eSLOT_SURFACE;
    default:
        // Classes without a slot, such as kLight, give -1 and must not be used as an index.
        // kTextureSpace gives -1 too, as texture spaces are filed by entity type instead.
        return -1;
    }
}
} // namespace

void LcEntityManager::SetEntity(_LtEntity *entity)
{
    // A leaf refused here is handled as null, so it clears the current entity rather than keeping
    // the old one.
    if (entity && m_skipLeaves && LiEntityIsLeaf(entity))
        entity = nullptr;
    // Only a real entity ends a pending removal. NoteRemove relies on this: it sets the pending
    // pair and then calls SetEntity with null.
    if (entity)
        m_pendingParent = m_pendingEntity = nullptr;
    m_entity = entity;
    m_entityType = TypeOf(entity);
    m_classEntity = nullptr;
    m_toneValue = 0;
    for (_LtEntity *&slot : m_filed)
        slot = nullptr;
    if (!entity)
        return;
    switch (m_entityType) {
    case kMaterialType:
        // Both switches may be on; filing then runs last and leaves m_foundClass at kSurface.
        if (m_findMode)
            FindUnderMaterial();
        if (m_fileMode)
            FileUnderMaterial();
        break;
    case kGroupType:
        FindUnderGroup();
        break;
    case kTextureSpaceType:
        m_foundClass = kTextureSpace;
        if (m_fileMode)
            m_filed[eSLOT_TEXTURE_SPACE] = entity;
        else
            m_classEntity = entity;
        break;
    default:
        FileOrTake(entity);
        break;
    }
}

void LcEntityManager::FileOrTake(_LtEntity *entity)
{
    unsigned shaderClass = 0;
    // The marker only has to be readable, its value is not looked at. A failed check leaves the
    // entity current, but with nothing filed or taken.
    if (!LfEntityHaveReadAccess(entity) || !ReadWord(entity, kShaderMarkVariable, nullptr) ||
        !ReadWord(entity, kClassVariable, &shaderClass))
        return;
    // Set even when the class has no slot, so in file mode a class can be reported with no slot
    // filled.
    m_foundClass = shaderClass;
    if (m_fileMode) {
        if (const int slot = SlotOfClass(shaderClass); slot >= 0)
            m_filed[slot] = entity;
        return;
    }
    m_classEntity = entity;
    unsigned tone = 0;
    if (shaderClass == kToneShader && ReadWord(entity, kToneVariable, &tone))
        m_toneValue = static_cast<int>(tone);
}

void LcEntityManager::FindUnderGroup()
{
    std::vector<_LtEntity *> children;
    if (m_wantedClass == kLight)
        children = Children(m_entity, {kLightHolderType});
    else if (m_wantedClass == kBackground || m_wantedClass == kAnyShader)
        children = Children(m_entity, {kBackgroundHolderType});
    else
        children = Children(m_entity, {});
    for (_LtEntity *child : children) {
        unsigned shaderClass = 0;
        // The class must match exactly, and the first match wins. Without a match m_classEntity
        // stays null and m_foundClass keeps its earlier value.
        if (ReadWord(child, kClassVariable, &shaderClass) && shaderClass == m_wantedClass) {
            m_classEntity = child;
            m_foundClass = shaderClass;
            return;
        }
    }
}

void LcEntityManager::FindUnderMaterial()
{
    std::vector<_LtEntity *> children;
    switch (m_wantedClass) {
    case kSurface:
    case kAnyShader:
        // Each shader class is searched among its own child type and the plain shader type, since
        // a shader may be filed under either.
        children = Children(m_entity, {kSurfaceChildType, kShaderType});
        break;
    case kReflectance:
        children = Children(m_entity, {kReflectanceChildType, kShaderType});
        break;
    case kTransparency:
        children = Children(m_entity, {kTransparencyChildType, kShaderType});
        break;
    case kDisplacement:
        children = Children(m_entity, {kDisplacementChildType, kShaderType});
        break;
    case kTextureSpace:
        children = Children(m_entity, {kTextureSpaceType});
        break;
    default:
        children = Children(m_entity, {});
        break;
    }
    // Records the class searched for, not a success: a null m_classEntity is what tells that
    // nothing was found.
    m_foundClass = m_wantedClass;
    for (_LtEntity *child : children) {
        if (!LfEntityHaveReadAccess(child))
            continue;
        unsigned bits = 0;
        const bool space = TypeOf(child) == kTextureSpaceType;
        // A plain shader child carries its whole class, which shares its
        // high bits with every other material class: it must be the one.
        const bool plain = TypeOf(child) == kShaderType;
        // With kSurface (0x50001) wanted, a plain child of 0x50002 shares the bits 0x50000, so a
        // mask test would wrongly accept it; equality refuses it. A texture space is accepted by
        // type alone, without reading its class bits.
        if ((space && m_wantedClass == kTextureSpace) ||
            (ReadWord(child, kClassBitsVariable, &bits) &&
             (plain ? m_wantedClass == kAnyShader || bits == m_wantedClass : (bits & m_wantedClass) != 0))) {
            m_classEntity = child;
            return;
        }
    }
    if (m_wantedClass == kTextureSpace)
        m_classEntity = m_defaultTextureSpace;
}

void LcEntityManager::FileUnderMaterial()
{
    for (_LtEntity *child :
         Children(m_entity, {kSurfaceChildType, kTransparencyChildType, kDisplacementChildType,
                             kReflectanceChildType, kTextureSpaceType, kShaderType})) {
        if (TypeOf(child) == kTextureSpaceType) {
            m_filed[eSLOT_TEXTURE_SPACE] = child;
            continue;
        }
        unsigned bits = 0;
        if (!ReadWord(child, kClassBitsVariable, &bits))
            continue;
        // The whole value must equal a known class. When two children have the same class the
        // later one keeps the slot, unlike the search above, which stops at the first.
        if (const int slot = SlotOfClass(bits); slot >= 0)
            m_filed[slot] = child;
    }
    // The default may itself be null, which leaves the slot empty.
    if (!m_filed[eSLOT_TEXTURE_SPACE])
        m_filed[eSLOT_TEXTURE_SPACE] = m_defaultTextureSpace;
    m_foundClass = kSurface;
}

bool LcEntityManager::IsFiled(_LtEntity *entity) const
{
    // Without this test null would match an empty slot and count as filed.
    if (!entity)
        return false;
    if (entity == m_classEntity)
        return true;
    for (_LtEntity *slot : m_filed)
        if (slot == entity)
            return true;
    return false;
}

int LcEntityManager::IsCurrentEntity(_LtEntity *entity) const
{
    if (!entity || !m_entity)
        return 0;
    // An entity also counts as current when it is the one the current entity targets.
    return entity == m_entity || entity == LfEntityTarget(m_entity) ? 1 : 0;
}

int LcEntityManager::DropEntity(_LtEntity *entity)
{
    if (!entity)
        return 0;
    // All places are checked without an early return, because one entity can be held twice: a
    // texture space set outside file mode is both m_entity and m_classEntity.
    int dropped = 0;
    if (entity == m_entity) {
        m_entity = nullptr;
        m_entityType = 0;
        dropped = 1;
    }
    if (entity == m_classEntity) {
        m_classEntity = nullptr;
        dropped = 1;
    }
    for (_LtEntity *&slot : m_filed) {
        if (slot == entity) {
            slot = nullptr;
            dropped = 1;
        }
    }
    return dropped;
}

int LcEntityManager::NoteRemove(_LtEntity *parent, _LtEntity *entity)
{
    if (!entity || entity != m_entity)
        return 0;
    // Stored before SetEntity clears m_entity, so that Exchange can later recognise a replacement
    // by its parent. Only the current entity is handled so; the removal of a filed one returns 0.
    m_pendingParent = parent;
    m_pendingEntity = entity;
    // The control lets go of it; a replacement may take its place.
    SetEntity(nullptr);
    return 1;
}

int LcEntityManager::IsExchangeForMe(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) const
{
    // Makes the same tests as Exchange in the same order but changes nothing. The pending case
    // does not compare parents here, so Exchange can still return 0 after this gave 1.
    if ((oldEntity && (oldEntity == m_entity || IsFiled(oldEntity))) ||
        (m_monitoredFlags && flags == m_monitoredFlags))
        return 1;
    if (!oldEntity && newEntity && !m_entity && flags == m_rememberedFlags)
        return 1;
    if (m_pendingParent && !m_entity && newEntity && !oldEntity)
        return 1;
    return 0;
}

int LcEntityManager::Exchange(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // Monitored flags match whichever entities are named; 0 turns that test off.
    if ((oldEntity && (oldEntity == m_entity || IsFiled(oldEntity))) ||
        (m_monitoredFlags && flags == m_monitoredFlags)) {
        SetEntity(newEntity);
        // Kept so that a removal and an addition sent as two messages can be paired. Exchange(A,
        // null, 5) clears the control and remembers 5; Exchange(null, B, 5) then makes B current
        // and resets it to 0.
        m_rememberedFlags = flags;
        return 1;
    }
    if (!oldEntity && newEntity && !m_entity && flags == m_rememberedFlags) {
        SetEntity(newEntity);
        m_rememberedFlags = 0;
        return 1;
    }
    if (m_pendingParent && !m_entity && newEntity && !oldEntity) {
        // An addition under another parent is refused, and the removal stays pending for a later
        // one.
        if (LfEntityParent(newEntity) != m_pendingParent)
            return 0;
        // Cleared here because SetEntity does so only for an entity it keeps; a leaf skipped there
        // would leave the parent pending.
        m_pendingParent = nullptr;
        SetEntity(newEntity);
        return 1;
    }
    // Reached when NoteRemove came first: A is no longer current, so the first test misses it. Its
    // flags are remembered, and an addition with the same flags is then taken by the second test,
    // whatever its parent.
    if (oldEntity && oldEntity == m_pendingEntity) {
        m_pendingEntity = nullptr;
        m_rememberedFlags = flags;
    }
    return 0;
}

int LcEntityManager::HasFlagsFrom1024(unsigned flags)
{
    // True for low 12 bits from 1024 to 2047; higher bits are ignored. 0x1400 gives 0x400 and
    // passes, while 0xC00 fails because 0x800 is set.
    return (flags & 0xFFF) >= 1024 && !(flags & 0x800) ? 1 : 0;
}

int LcEntityManager::HasFlag800Below3072(unsigned flags)
{
    // True for low 12 bits from 2048 to 3071: 0x900 passes, 0xC00 is 3072 and fails.
    return (flags & 0x800) && (flags & 0xFFF) < 3072 ? 1 : 0;
}
