// A shader of the module as a kit shader entity or a scene model
// description, its record in the module's elements, and the re-pointing of
// the file its shader names.
#include "material/LcOwShaderEntity.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include "memory/LcUMemory.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "util/LcOwUtil.h"

#include <cstring>

namespace
{

// From version 67 a record begins with its entity type; from 15 it says
// whether a kit entity or a description follows (before, always an entity).
constexpr int kFirstTypedVersion = 67, kFirstDescribedVersion = 15;
// The kit variable of the shader of a shader, light or texture-space entity.
constexpr LtNat32 kShaderVariable = 65;
// The kit's entity action that sets one argument of an entity's shader,
// and the block it takes in place of its argument list: the argument's
// number, the kind of value (0, a plain value) and the value.
constexpr LtNat32 kSetArgumentAction = 0x8009;
// The kit receives this block through a cast to LtData *, so it sees only the memory layout; the
// fields must keep their order and types.
struct SetArgumentBlock
{
    LtNat32 number;
    LtNat32 kind;
    LtData *value;
};
constexpr unsigned kLightClass = 0x50008, kTextureSpaceClass = 0x50005, kFirstClass = 0x50001,
                   kLastClass = 0x50008;
constexpr const char *kFileNameArgument = "file name";
constexpr unsigned kAlignment = 8;

// Asks the kit for the entity's shader variable. Null comes back for a null entity and for a query
// whose result has bit 2 set, so callers test one pointer only. The shader still belongs to the
// entity.
LtShader EntityShader(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kShaderVariable, &value) & 2))
        return nullptr;
    return static_cast<LtShader>(value.value.ptr);
}

// The shader's "file name" argument widened from UTF-8; 0 without one.
int FileName(LtShader shader, LcUWideStringBuffer *name)
{
    LtData value{};
    // A null shader, a failed query and an argument that is not a string all count as having no
    // file name, and name is left untouched.
    if (!shader || LiShaderGetArg(shader, kFileNameArgument, &value) != 0 || value.type != LtTypeString)
        return 0;
    // A string argument with a null pointer becomes an empty name and still returns 1.
    name->SetFromUTF8String(value.value.str ? value.value.str : "");
    return 1;
}

} // namespace

void *LcOwShaderEntity::operator new(size_t size)
{
    void *block = LcUMemory::Alloc((unsigned)size, kAlignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void LcOwShaderEntity::operator delete(void *block, size_t size)
{
    // The block must go back with the size and alignment it was allocated with, hence the sized
    // form of delete and the shared kAlignment.
    LcUMemory::Dealloc(block, (unsigned)size, kAlignment);
}

LcOwShaderEntity::LcOwShaderEntity(const LcOwShaderEntity &other)
    : m_type(other.m_type), m_entity(LcOwUtil::CopyEntity(other.m_entity, nullptr)),
      m_description(other.m_description)
{
    // The copy owns a kit entity of its own, so it needs its own hold; a copy that has only a
    // description does without.
    if (m_entity)
        m_kit_hold.Take();
}

LcOwShaderEntity &LcOwShaderEntity::operator=(const LcOwShaderEntity &other)
{
    if (this == &other)
        return *this;
    // The copy is made before the old entity is destroyed, so the object still holds its old
    // entity while the kit is copying.
    _LtEntity *copy = LcOwUtil::CopyEntity(other.m_entity, nullptr);
    if (m_entity)
        LiEntityDestroy(m_entity);
    m_entity = copy;
    m_kit_hold.Take();
    m_type = other.m_type;
    m_description = other.m_description;
    return *this;
}

LcOwShaderEntity::~LcOwShaderEntity()
{
    // The entity goes in the destructor's body because members are destroyed after it: m_kit_hold
    // is then still in force while the kit does its work.
    if (m_entity)
        LiEntityDestroy(m_entity);
}

void LcOwShaderEntity::Clear()
{
    if (m_entity)
        LiEntityDestroy(m_entity);
    m_entity = nullptr;
    m_description.Clear();
}

void LcOwShaderEntity::SetEntity(_LtEntity *entity)
{
    m_description.Clear();
    // Copying comes before destroying, so a caller may pass the very entity this object holds, for
    // instance the result of GetEntity.
    _LtEntity *copy = LcOwUtil::CopyEntity(entity, nullptr);
    if (m_entity)
        LiEntityDestroy(m_entity);
    m_entity = copy;
    m_kit_hold.Take();
}

_LtEntity *LcOwShaderEntity::GetEntity(unsigned shaderClass)
{
    // An entity already held is returned whatever class is asked for; shaderClass counts only on
    // the call that builds it. An empty description name means there is nothing to build from.
    if (m_entity || !*m_description.GetName())
        return m_entity;
    LtShader shader = LcOwUtil::MakeShader(m_description, shaderClass);
    if (!shader)
        shader = LcOwUtil::MakeDefaultShader(shaderClass);
    if (shader && shaderClass == kTextureSpaceClass) {
        // A texture-space entity keeps a copy: the shader stays ours.
        m_entity = LiEntityCreateTextureSpace("Texture Space", shader);
        m_kit_hold.Take();
        LiShaderDestroy(shader);
    } else if (shader) {
        // A shader entity takes the shader, made or not.
        m_entity = LiEntityCreateShader("Shader", shader);
        m_kit_hold.Take();
    }
    // A kit that makes no entity leaves the description, so nothing is lost.
    if (m_entity)
        m_description.Clear();
    // Null here means the kit made no entity. The description is still in place, so the next call
    // tries to build again.
    return m_entity;
}

LcOwFileResolver::FileType LcOwShaderEntity::GetFileType(unsigned shaderClass)
{
    // The class test comes first so that texture spaces and classes outside 0x50001 to 0x50008 are
    // answered without building an entity.
    if (shaderClass == kTextureSpaceClass || shaderClass < kFirstClass || shaderClass > kLastClass)
        return LcOwFileResolver::eFILE_NONE;
    if (shaderClass != kLightClass)
        return LcOwFileResolver::eFILE_IMAGE;
    const char *type = nullptr;
    // For a light the class alone does not decide, only the kit's type name does. GetEntity may
    // therefore turn the description into an entity here, which is why this query is not const.
    LtShader shader = EntityShader(GetEntity(shaderClass));
    if (shader)
        LiShaderEnquire(shader, nullptr, &type, nullptr, nullptr);
    if (type && std::strcmp(type, "goniometric") == 0)
        return LcOwFileResolver::eFILE_PHOTOMETRIC;
    if (type && std::strcmp(type, "projector") == 0)
        return LcOwFileResolver::eFILE_IMAGE;
    // Reached by a light of another type and by one without a shader; ResolveFilenames stops on
    // this value.
    return LcOwFileResolver::eFILE_NOT_A_FILE;
}

void LcOwShaderEntity::ResolveFilenames(unsigned shaderClass)
{
    const LcOwFileResolver::FileType type = GetFileType(shaderClass);
    // Only eFILE_NOT_A_FILE ends the work here; eFILE_NONE is passed on to the resolver like the
    // other types.
    if (type != LcOwFileResolver::eFILE_NOT_A_FILE)
        ResolveShaderFilenames(type, GetEntity(shaderClass), nullptr);
}

// Reads the present name, asks the resolver for a new one and writes it back through an entity
// action. Each early return of 0 leaves the entity as it was.
int LcOwShaderEntity::ResolveShaderFilenames(LcOwFileResolver::FileType type, _LtEntity *entity,
                                             _LtEntity *reference)
{
    if (!entity)
        return 0;
    LtShader shader = EntityShader(entity);
    LcUWideStringBuffer name;
    if (!FileName(shader, &name))
        return 0;
    LcUWideStringBuffer theirs;
    if (reference && FileName(EntityShader(reference), &theirs) &&
        LcUWideString::Equal(theirs.GetString(), name.GetString()))
        return 0;
    LcUWideStringBuffer resolved, alternative;
    // A null result or one equal to the present name counts as no change, so the entity is not
    // touched and the caller is not told of an edit.
    if (!LcOwUtil::ResolveFileName(name.GetString(), type, &resolved, &alternative) || resolved.IsNull() ||
        LcUWideString::Equal(resolved.GetString(), name.GetString()))
        return 0;
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(resolved.GetString(), &multi);
    LtNat32 shaderClass = 0;
    const char *typeName = nullptr;
    // The class and type name are needed to find the argument's number, since the action addresses
    // arguments by number and not by name.
    LiShaderEnquire(shader, &shaderClass, &typeName, nullptr, nullptr);
    const char *classString = LcOwUtil::GetShaderClassString(shaderClass);
    if (!classString || !typeName)
        return 0;
    // Only the low 16 bits are the number: a result of 0x30002 would give 2.
    const LtNat32 index = LiShaderStringGetIndex(classString, typeName, kFileNameArgument) & 0xFFFF;
    LtData value = RlDataText(multi.IsNull() ? "" : multi.GetString());
    // The block points at value, so both must stay in scope until LiEntityAction has returned.
    SetArgumentBlock block{index, 0, &value};
    return (LiEntityAction(entity, kSetArgumentAction, reinterpret_cast<LtData *>(&block)) & 2) ? 0 : 1;
}

int LcOwShaderEntity::WriteEntityType(LcUWriteStream *stream, LcOpElementRWContext::Action action,
                                      LcOwSerialize::EntityType type)
{
    if (stream->GetFormatVersion() < kFirstTypedVersion)
        return 1;
    // A TKD record is marked as a scene entity whatever type the object has, and its contents
    // follow.
    if (action == LcOpElementRWContext::eACTION_TKD) {
        stream->WriteEnum(LcOwSerialize::eENTITY_SCENE);
        return 1;
    }
    // In a TKF record a scene entity shrinks to a stub; the 0 makes WriteContents write nothing
    // after it.
    if (action == LcOpElementRWContext::eACTION_TKF && type == LcOwSerialize::eENTITY_SCENE) {
        stream->WriteEnum(LcOwSerialize::eENTITY_STUB);
        return 0;
    }
    stream->WriteEnum(type);
    return 1;
}

LcOwSerialize::EntityType LcOwShaderEntity::ReadEntityType(LcUReadStream *stream,
                                                           LcOpElementRWContext::Action action)
{
    // Older records carry no type, so nothing is read and the action decides.
    if (stream->GetCurrentReadVersion() < kFirstTypedVersion)
        return action == LcOpElementRWContext::eACTION_TKD ? LcOwSerialize::eENTITY_SCENE
                                                           : LcOwSerialize::eENTITY_USER;
    const unsigned type = stream->ReadEnum();
    // eENTITY_STUB is the highest value accepted. Anything above it marks the stream as faulty and
    // is answered as a stub, so ReadContents stops before reading a body.
    if (type > LcOwSerialize::eENTITY_STUB) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return LcOwSerialize::eENTITY_STUB;
    }
    return static_cast<LcOwSerialize::EntityType>(type);
}

void LcOwShaderEntity::WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action,
                                     LcOwSerialize::Hint)
{
    if (!WriteEntityType(stream, action, m_type))
        return;
    // The version decides which parts precede the body: version 70 writes type, flag and body,
    // version 20 flag and body, version 10 the body alone. ReadContents has to test the same
    // limits in the same order.
    const int described = stream->GetFormatVersion() >= kFirstDescribedVersion;
    if (described)
        stream->WriteBoolean(m_entity != nullptr);
    if (m_entity || !described)
        LcOwUtil::WriteEntity(stream, m_entity, LcOwSerialize::eHINT_SINGLE);
    else
        m_description.WriteContents(stream);
}

void LcOwShaderEntity::ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action,
                                    LcOwSerialize::Hint)
{
    // Emptied first, so a stub or a failed read leaves neither an old entity nor an old
    // description behind.
    Clear();
    m_type = ReadEntityType(stream, action);
    if (m_type == LcOwSerialize::eENTITY_STUB || stream->IsError())
        return;
    // Below version 15 the test short-circuits and ReadBoolean is not called, since those records
    // have no flag to consume.
    const int entity =
        stream->GetCurrentReadVersion() < kFirstDescribedVersion || stream->ReadBoolean() ? 1 : 0;
    // After a failed read the flag means nothing, so it must not choose a branch.
    if (stream->IsError())
        return;
    if (entity) {
        m_entity = LcOwUtil::ReadEntity(stream, LcOwSerialize::eHINT_SINGLE);
        m_kit_hold.Take();
    } else {
        m_description.ReadContents(stream);
    }
}
