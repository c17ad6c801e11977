#pragma once
// LcOwMaterial: one named material of the module, held as a kit material
// entity, or as the scene model's description of a material that a model
// file brought, with its entity type.
//
// While the kit entity is present the name equals the entity's name; with
// only a description the kit entity is made on first use (RequireEntity).
// The list index is scratch that the material dictionary sets just before
// writing its list, so that its assignment records can refer to materials
// by position.

#include "element/LcOwKitHold.h"
#include "element/LcOpElementRWContext.h"
#include "serial/LcOwSerialize.h"
#include "string/LcUWideString.h"
#include "vistrel/LcOaVistrelMaterial.h"

class LcUReadStream;
class LcUWriteStream;
struct _LtEntity;
struct _LtMaterial;

class LcOwMaterialNameIndex;

class LcOwMaterial
{
public:
    LcOwMaterial() = default;
    LcOwMaterial(const LcOwMaterial &other);
    LcOwMaterial &operator=(const LcOwMaterial &other);
    ~LcOwMaterial();

    static void *operator new(size_t size);
    static void operator delete(void *block, size_t size);

    const unsigned short *GetWideName() const { return m_name.GetString(); }
    // Sets the name, and the kit entity's when there is one.
    void SetWideName(const unsigned short *name);
    // Names the kit entity (which must be present) and sets the wide name
    // from the same multi-byte text.
    void SetName(const char *name);
    // Keeps a copy of entity under entity's own name.
    void SetEntity(_LtEntity *entity);
    // Gives the own entity a copy of kitMaterial.
    void SetMaterial(_LtMaterial *kitMaterial);
    // Takes over entity's texture space (or drops the own one when entity
    // has none) and its float variable 0x308002.
    void SetEntityTS(_LtEntity *entity);
    // Replaces the description; the material becomes the scene's.
    void SetTKMaterial(const LcOaVistrelMaterial &description);
    const LcOaVistrelMaterial &GetTKMaterial() const { return m_description; }

    LcOwSerialize::EntityType GetType() const { return m_type; }
    void SetType(LcOwSerialize::EntityType type) { m_type = type; }
    int IsEntityRep() const { return m_entity != nullptr; }
    int GetListIndex() const { return m_list_index; }
    void SetListIndex(int index) { m_list_index = index; }
    // The index of the list the material is in (null: none): the material
    // leaves the one it was in, enters this one and keeps it told of its
    // name until it leaves or is destroyed. A copy is in no list.
    void SetNameIndex(LcOwMaterialNameIndex *index);
    LcOwMaterialNameIndex *GetNameIndex() const { return m_name_index; }

    // Makes the kit entity from the description when there is none; 1.
    int RequireEntity();
    _LtEntity *GetEntity();
    // The kit material of the entity (variable 66), the entity's.
    _LtMaterial *GetMaterial();
    // A new kit string of the entity's name, which the caller releases
    // (LiGStringDestroy); null without a name.
    char *GetName();

    // The same two variables of any material entity; GetName's text is new.
    static char *GetName(_LtEntity *entity);
    static _LtMaterial *GetMaterial(_LtEntity *entity);
    // The first texture-space child of a material entity; null when none.
    static _LtEntity *GetTextureSpace(_LtEntity *entity);

    // Re-points the file names of the four shader children through the
    // installed resolver, leaving those that reference names alike.
    int ResolveFilenames(_LtEntity *reference);
    static int ResolveFilenames(_LtEntity *entity, _LtEntity *reference);

    // Equal names.
    bool operator==(const LcOwMaterial &other) const;

    // The record: the entity type (from version 67), then the description
    // with the name, or the kit entity. The hint is not used.
    void WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action, LcOwSerialize::Hint hint);
    void ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action, LcOwSerialize::Hint hint);

    // The name a material takes whose entity could not be read.
    static constexpr const char *kUnreadableName = "ERROR !!!";

private:
    void DestroyEntity();
    // Every change of m_name goes through here, so that the list's index
    // follows it.
    void AssignName(const unsigned short *name);

    LcUWideString m_name;
    LcOwMaterialNameIndex *m_name_index = nullptr;
    LcOwSerialize::EntityType m_type = LcOwSerialize::eENTITY_USER;
    _LtEntity *m_entity = nullptr;
    // Keeps the kit running until the entity above has been destroyed.
    LcOwKitHold m_kit_hold;
    LcOaVistrelMaterial m_description;
    int m_list_index = 0;
};
