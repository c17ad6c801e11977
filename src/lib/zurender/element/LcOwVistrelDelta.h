#pragma once
// LcOwVistrelDelta: one change to the Vistrel element, and, once applied,
// the change that undoes it.
//
// Kinds: 1 add material, 2 edit material, 3 rename material, 4 remove
// material, 5 add assignment, 6 remove assignment, 7 change background,
// 8 set a geometry node's texture-space mapping. The entity and both names
// are owned; the key (path or node) belongs to the model.
//
// Record: the Enum kind, then by kind: 1, 2, 4 the entity and the Enum
// entity type; 3 the old name, the new name and the type; 5, 6 the name,
// the type, a Boolean (true for a path) and the path link or the node; 7
// the type and the entity; 8 the Enum mapping, the node, a Boolean (an
// entity follows) and the entity. A background change to no background
// (the inverse of the first change of an empty one) writes kNoEntity in
// place of the type, then the type, and no entity. A kind outside 1 to 8
// ends the record. Reading trusts nothing: an unknown type or mapping, a
// key not found or an entity the kit cannot read fails the stream with
// error 16.

#include "element/LcOwKitHold.h"
#include "element/LcOpDelta.h"
#include "serial/LcOwSerialize.h"

class LcOaExGeometry;
class LcOaNode;
class LcOaPathLink;
struct _LtEntity;

class LcOwVistrelDelta : public LcOpDelta
{
public:
    enum Kind : unsigned
    {
        eNONE = 0,
        eADD_MATERIAL = 1,
        eEDIT_MATERIAL = 2,
        eRENAME_MATERIAL = 3,
        eREMOVE_MATERIAL = 4,
        eADD_MAPPING = 5,
        eREMOVE_MAPPING = 6,
        eCHANGE_BACKGROUND = 7,
        eSET_TEXTURE_SPACE = 8
    };
    // The type slot of a background change without an entity.
    static constexpr unsigned kNoEntity = 3;
    // Entity actions the record runs: the thumbnail variable cleared before
    // an undo record is written, and the thumbnail made again after one is
    // read.
    static constexpr unsigned kThumbnailVariable = 0x8040, kThumbnailAction = 0x8001;

    LcOwVistrelDelta() = default;
    ~LcOwVistrelDelta() override;
    LcOwVistrelDelta(const LcOwVistrelDelta &) = delete;
    LcOwVistrelDelta &operator=(const LcOwVistrelDelta &) = delete;

    Kind GetKind() const { return m_kind; }
    void SetKind(Kind kind) { m_kind = kind; }
    LcOwSerialize::EntityType GetEntityType() const { return m_type; }
    void SetEntityType(LcOwSerialize::EntityType type) { m_type = type; }
    const LcOaPathLink *GetPath() const { return m_path; }
    const LcOaNode *GetNode() const { return m_node; }
    // One key: the other is cleared.
    void SetKey(const LcOaPathLink *path, const LcOaNode *node)
    {
        m_path = path;
        m_node = path ? nullptr : node;
    }
    const char *GetName() const { return m_name; }
    const char *GetNewName() const { return m_new_name; }
    // Copies of the texts (null stays null).
    void SetName(const char *name);
    void SetNewName(const char *name);
    // Takes over the kit strings.
    void TakeName(char *name);
    void TakeNewName(char *name);
    char *ReleaseName();
    char *ReleaseNewName();
    _LtEntity *GetEntity() const { return m_entity; }
    // Takes over entity (a previous one is destroyed).
    void TakeEntity(_LtEntity *entity);
    _LtEntity *ReleaseEntity();
    int GetMapping() const { return m_mapping; }
    void SetMapping(int mapping) { m_mapping = mapping; }

    // For the kernel's pre-write pass: the key enters the path-link map.
    void UpdateModel(LcOpModelAction *action) override;
    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;

private:
    Kind m_kind = eNONE;
    LcOwSerialize::EntityType m_type = LcOwSerialize::eENTITY_USER;
    const LcOaPathLink *m_path = nullptr;
    const LcOaNode *m_node = nullptr;
    char *m_name = nullptr;
    char *m_new_name = nullptr;
    _LtEntity *m_entity = nullptr;
    // Keeps the kit running until the entity above has been destroyed.
    LcOwKitHold m_kit_hold;
    int m_mapping = 0;
};
