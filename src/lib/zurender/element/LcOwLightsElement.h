#pragma once
// LcOwLightsElement: the lights of the materials-lighting module in a
// review, an ordered list of kit light entities known by their names.
//
// A delta element: every edit goes through the static Delta operations,
// which build an LcOwLightsDelta (add, edit, rename or remove one light)
// and commit it under the kernel's lock, so each is undoable and watchers
// learn exactly what changed. Documents carry the whole list. A state
// without lights can take them from the loaded model
// (AddSceneLightsIfNeeded), so that the first render is lit like the model.
//
// Names on reading: a light without a name, or named "<Null>", becomes
// "???", and every name is made unique among the lights read before it with
// the base library's unique-name rule ("???", "??? (1)", ...).

#include "element/LcOwKitHold.h"
#include "element/LcOpDelta.h"
#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementT.h"
#include "material/LcOwShaderEntity.h"
#include "state/LcOpPluginEnum.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class LcOpState;
class LcUComponent;
struct _LtEntity;
struct _LtShader;

// A light shader entity (kit class 0x50008). Equal when the descriptions
// are, as for the foreground.
class LcOwLightEntity : public LcOwShaderEntity
{
public:
    static constexpr unsigned kShaderClass = 0x50008;

    bool operator==(const LcOwLightEntity &other) const { return GetShader() == other.GetShader(); }
    bool operator!=(const LcOwLightEntity &other) const { return !(*this == other); }
};

// One change of the lights: its kind, the light entity it concerns (an
// owned copy) and, for a rename, the new name (an owned kit string). An
// add or remove may carry the light's place in the list, so that undoing
// a removal puts the light back where it was; -1 for the end (add) or the
// first light of the name (remove).
class LcOwLightsDelta : public LcOpDelta
{
public:
    enum Kind : unsigned
    {
        eNONE = 0,
        eADD = 1,
        eEDIT = 2,
        eRENAME = 3,
        eREMOVE = 4
    };

    LcOwLightsDelta() = default;
    ~LcOwLightsDelta() override;
    LcOwLightsDelta(const LcOwLightsDelta &) = delete;
    LcOwLightsDelta &operator=(const LcOwLightsDelta &) = delete;

    unsigned GetKind() const { return m_kind; }
    void SetKind(unsigned kind) { m_kind = kind; }
    _LtEntity *GetEntity() const { return m_entity; }
    // Takes entity (destroying the one held).
    void TakeEntity(_LtEntity *entity);
    const char *GetNewName() const { return m_new_name; }
    // Keeps a new kit string of name (null for none).
    void SetNewName(const char *name);
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }

    // Enum kind; for kinds 1 to 4 the entity, then for a rename the new
    // name and for an add or remove the position (Int32).
    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;

private:
    unsigned m_kind = eNONE;
    char *m_new_name = nullptr;
    _LtEntity *m_entity = nullptr;
    // Keeps the kit running until the entity above has been destroyed.
    LcOwKitHold m_kit_hold;
    int m_position = -1;
};

class LcOwLightsElement : public LcOpElementT<LcOwLightsElement, LcOpDeltaElement>
{
    using ElementT = LcOpElementT<LcOwLightsElement, LcOpDeltaElement>;

public:
    static constexpr const char *kClassName = "LcOwLightsElement";
    static const unsigned short *ClassUserName();
    // Undo (optional), published documents and file sets (both optional),
    // modifies the review, a delta element.
    static constexpr unsigned kClassFlags = 0x9333;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;
    // Room is reserved for at most this many lights of a count read.
    static constexpr int kMaxReserve = 1000;
    // The write estimate per light.
    static constexpr unsigned kBytesPerLight = 4;

    LcOwLightsElement() = default;
    ~LcOwLightsElement() override;
    LcOwLightsElement(const LcOwLightsElement &) = delete;
    LcOwLightsElement &operator=(const LcOwLightsElement &) = delete;

    // Counted start of the component "LcOwLightsElement": the Vistrel
    // element's component first, then the class; the stop in reverse.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    using ElementT::Get;
    int GetNum() const { return (int)m_lights.size(); }
    // The kit entity of light i; null outside the list.
    _LtEntity *Get(int i) const;
    const std::vector<std::unique_ptr<LcOwLightEntity>> &GetLights() const { return m_lights; }

    // The first light whose kit name equals entity's (compared as kit
    // data); -1 when none.
    int Find(_LtEntity *entity) const;
    // The light Find finds takes a copy of entity; 0 when none is found.
    int EditLight(_LtEntity *entity);
    // Removes and destroys the light Find finds; 0 when none.
    int RemoveLight(_LtEntity *entity);
    // Names the light Find finds newName; 1 when the kit took the name.
    int RenameLight(_LtEntity *entity, const char *newName);

    // Own lights destroyed, then a copy of each of other's; no delta
    // pending after.
    void CopyFrom(const LcOpElement *other) override;
    unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const override;
    LcOpDelta *CreateDelta() override;
    // Int32 count, then each light's shader-entity record (action 0).
    void WriteValue(LcOpElementWriteContext *context, void *detail) const override;
    // The list as written, names made unique; a record whose light the kit
    // cannot make is logged and dropped. Published documents and file sets
    // then have their lights' file names re-pointed.
    void ReadValue(LcOpElementReadContext *context, void *detail) override;
    // Applies an LcOwLightsDelta, which becomes its own inverse; null when
    // the delta changed nothing (an unknown kind, or a light not found).
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override;

    // Edits committed through the kernel; 1 when committed. Adding makes
    // the element when the state has none; the others need the element and
    // a light of the entity's (or the old) name, else they answer 0.
    static int DeltaAddLight(LcOpState *state, _LtEntity *entity);
    // A light made from the shader under name; the shader is the kit
    // light's from then on (destroyed when no light can be made).
    static int DeltaAddLight(LcOpState *state, const unsigned short *name, _LtShader *shader);
    static int DeltaRemoveLight(LcOpState *state, _LtEntity *entity);
    static int DeltaEditLight(LcOpState *state, _LtEntity *entity);
    static int DeltaRenameLight(LcOpState *state, const char *oldName, const char *newName);

    // When the state has no lights yet: the spot, point and distant lights
    // of the state's model ("Spot Light 1", "Spot Light 2", ...) and a
    // light for its global ambient colour, added as one undo step.
    static void AddSceneLightsIfNeeded(LcOpState *state);

private:
    // The light at position when it has entity's name, else Find's.
    int FindAt(_LtEntity *entity, int position) const;
    void Insert(_LtEntity *entity, int position);
    // The first light of each name, built when a look-up needs it and kept
    // while lights are only added at the end (a studio of thousands of
    // lights goes in one by one, each asked about first); any other change
    // forgets it.
    void ForgetNames() const;

    std::vector<std::unique_ptr<LcOwLightEntity>> m_lights;
    mutable std::unordered_map<std::string, int> m_names;
    mutable bool m_namesKnown = false;
};
