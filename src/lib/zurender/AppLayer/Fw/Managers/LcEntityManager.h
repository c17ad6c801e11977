#pragma once
// LcEntityManager: the part of an entity control that knows its current
// entity (the root whose children it shows) and the entities of interest
// filed under it (a material's shaders by class, its texture space), and
// decides which entity messages concern that entity: its deletion, its
// removal from its parent, or an exchange that replaces it. A removal is
// kept pending, so that a replacement added under the same parent becomes
// current in its place.
struct _LtEntity;

class LcEntityManager
{
public:
    // Shader classes the manager files; 0x50005 is the texture space.
    static constexpr unsigned kSurface = 0x50001, kReflectance = 0x50002, kTransparency = 0x50003,
                              kDisplacement = 0x50004, kTextureSpace = 0x50005, kLight = 0x50006,
                              kBackground = 0x50007, kAnyShader = 0x5000B, kToneShader = 0x8C0001;
    // The five filed slots.
    enum Slot
    {
        eSLOT_TEXTURE_SPACE,
        eSLOT_TRANSPARENCY,
        eSLOT_REFLECTANCE,
        eSLOT_DISPLACEMENT,
        eSLOT_SURFACE,
        eSLOT_COUNT
    };

    LcEntityManager() = default;
    virtual ~LcEntityManager() = default;

    void SetEntity(_LtEntity *entity);
    int IsCurrentEntity(_LtEntity *entity) const;
    int DropEntity(_LtEntity *entity);
    int NoteRemove(_LtEntity *parent, _LtEntity *entity);
    int IsExchangeForMe(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags) const;
    int Exchange(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags);

    static int HasFlagsFrom1024(unsigned flags);
    static int HasFlag800Below3072(unsigned flags);

    _LtEntity *GetEntity() const { return m_entity; }
    _LtEntity *GetClassEntity() const { return m_classEntity; }
    _LtEntity *GetFiled(Slot slot) const { return m_filed[slot]; }
    unsigned GetFoundClass() const { return m_foundClass; }
    unsigned GetEntityType() const { return m_entityType; }
    int GetToneValue() const { return m_toneValue; }
    _LtEntity *GetPendingParent() const { return m_pendingParent; }

    // The switches the controls set directly.
    unsigned m_wantedClass = kAnyShader;
    unsigned m_monitoredFlags = 0;
    int m_skipLeaves = 0;
    int m_findMode = 0;
    int m_fileMode = 0;
    _LtEntity *m_defaultTextureSpace = nullptr;

private:
    bool IsFiled(_LtEntity *entity) const;
    void FindUnderMaterial();
    void FileUnderMaterial();
    void FindUnderGroup();
    void FileOrTake(_LtEntity *entity);

    _LtEntity *m_entity = nullptr;
    _LtEntity *m_classEntity = nullptr;
    _LtEntity *m_filed[eSLOT_COUNT] = {};
    unsigned m_foundClass = 0;
    int m_toneValue = 0;
    _LtEntity *m_pendingParent = nullptr;
    _LtEntity *m_pendingEntity = nullptr;
    unsigned m_entityType = 0;
    unsigned m_rememberedFlags = 0;
};
