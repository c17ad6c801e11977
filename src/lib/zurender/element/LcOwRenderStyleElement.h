#pragma once
// LcOwRenderStyleElement: the review's kit render style and whether the
// renders expose automatically.
//
// A plain element: every change replaces the whole value, and the kernel
// records the element for undo. Its record is one shader-entity record and,
// in documents of version 66 on, the automatic-exposure switch; an older
// record leaves the switch as it is.

#include "element/LcOpElementT.h"
#include "material/LcOwShaderEntity.h"
#include "state/LcOpPluginEnum.h"

class LcUComponent;
struct _LtEntity;

// A render-style shader (the kit's render-style interface class). Equal
// when the descriptions are, as for the foreground.
class LcOwRenderStyleEntity : public LcOwShaderEntity
{
public:
    static constexpr unsigned kShaderClass = 0x8C0001;

    bool operator==(const LcOwRenderStyleEntity &other) const { return GetShader() == other.GetShader(); }
    bool operator!=(const LcOwRenderStyleEntity &other) const { return !(*this == other); }
};

class LcOwRenderStyleElement : public LcOpElementT<LcOwRenderStyleElement, LcOpElement>
{
    using ElementT = LcOpElementT<LcOwRenderStyleElement, LcOpElement>;

public:
    static constexpr const char *kClassName = "LcOwRenderStyleElement";
    static const unsigned short *ClassUserName();
    // Undo, published documents and file sets (both optional), modifies the
    // review.
    static constexpr unsigned kClassFlags = 0x1331;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;
    // The first document version whose record carries the switch.
    static constexpr int kFirstAutoExposureVersion = 66;

    LcOwRenderStyleElement() = default;
    LcOwRenderStyleElement(const LcOwRenderStyleElement &other) = default;
    LcOwRenderStyleElement &operator=(const LcOwRenderStyleElement &other) = default;

    // Counted start of the component "LcOwRenderStyleElement": the Vistrel
    // element's component first, then the class; the stop in reverse.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    _LtEntity *Get() { return m_entity.GetEntity(LcOwRenderStyleEntity::kShaderClass); }
    // Keeps a copy of entity; null clears the render style.
    void Set(_LtEntity *entity) { m_entity.SetEntity(entity); }
    const LcOwRenderStyleEntity &GetEntity() const { return m_entity; }
    LcOwRenderStyleEntity &EditEntity() { return m_entity; }
    int GetAutoExposure() const { return m_auto_exposure; }
    void SetAutoExposure(int on) { m_auto_exposure = on ? 1 : 0; }

    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    LcOwRenderStyleEntity m_entity;
    int m_auto_exposure = 0;
};
