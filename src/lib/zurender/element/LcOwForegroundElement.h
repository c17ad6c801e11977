#pragma once
// LcOwForegroundElement: the review's kit foreground shader (fog and
// similar effects laid over the rendered picture).
//
// A plain element: every change replaces the whole value, and the kernel
// records the element for undo. Its record is one shader-entity record, so
// a foreground that a model file described is kept as its description
// until the kit entity is first asked for.

#include "element/LcOpElementT.h"
#include "material/LcOwShaderEntity.h"
#include "state/LcOpPluginEnum.h"

class LcUComponent;
struct _LtEntity;

// A foreground shader (kit class 0x50006). Two are equal when their
// descriptions are, so that equal model descriptions compare equal before
// the kit has made either entity.
class LcOwForegroundEntity : public LcOwShaderEntity
{
public:
    static constexpr unsigned kShaderClass = 0x50006;

    bool operator==(const LcOwForegroundEntity &other) const { return GetShader() == other.GetShader(); }
    bool operator!=(const LcOwForegroundEntity &other) const { return !(*this == other); }
};

class LcOwForegroundElement : public LcOpElementT<LcOwForegroundElement, LcOpElement>
{
    using ElementT = LcOpElementT<LcOwForegroundElement, LcOpElement>;

public:
    static constexpr const char *kClassName = "LcOwForegroundElement";
    static const unsigned short *ClassUserName();
    // Undo, published documents and file sets (both optional), modifies the
    // review.
    static constexpr unsigned kClassFlags = 0x1331;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    LcOwForegroundElement() = default;
    LcOwForegroundElement(const LcOwForegroundElement &other) = default;
    LcOwForegroundElement &operator=(const LcOwForegroundElement &other) = default;

    // Counted start of the component "LcOwForegroundElement": the Vistrel
    // element's component first, then the class; the stop in reverse.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The kit foreground entity, made from the description on first use;
    // null when there is neither.
    _LtEntity *Get() { return m_entity.GetEntity(LcOwForegroundEntity::kShaderClass); }
    // Keeps a copy of entity; null clears the foreground.
    void Set(_LtEntity *entity) { m_entity.SetEntity(entity); }
    const LcOwForegroundEntity &GetEntity() const { return m_entity; }
    LcOwForegroundEntity &EditEntity() { return m_entity; }

    // The shader-entity record. File names are not re-pointed on reading.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    LcOwForegroundEntity m_entity;
};
