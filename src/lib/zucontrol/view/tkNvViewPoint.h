// tkNvViewPoint: a viewpoint for scripts and hosts — camera, walker
// settings, world up, focal distance, speeds, paradigm, lighting and render
// style, each present or absent. Reading an absent part answers 511;
// setting a part makes it present. Enumerated parts take any integer.
//
// The camera and the world up vector are handed out as live views (one
// cached wrapper each, handed out again while it still refers to that part),
// the walker settings as a new live view on every call. A standalone
// viewpoint owns its value under the state's permanent lock; when it goes,
// every view of its parts is detached and answers 513 instead of reaching
// freed memory.
#pragma once

#include "ItkNvViewPoint2.h"
#include "view/tkNvCamera.h"
#include "viewpoint/LcNvViewPoint.h"

// {AD543A1A-9F77-40A6-B02B-B92C8008BDA9}: the viewpoint's first interface,
// which the extension repeats.
constexpr IID IID_ItkNvViewPoint = {
    0xAD543A1A, 0x9F77, 0x40A6, {0xB0, 0x2B, 0xB9, 0x2C, 0x80, 0x08, 0xBD, 0xA9}};

class tkNvViewPoint : public tkWrapper<tkNvViewPoint, ItkNvViewPoint2, LcNvViewPoint>
{
public:
    static constexpr const char16_t *kObjectName = u"tkNvViewPoint";
    static constexpr const char *kKernelType = "LcNvViewPoint";
    static constexpr bool kCopyable = true;
    static const LcAuMemberTable &Table() { return kItkNvViewPoint2Table; }
    static bool AnswersBase(REFIID iid) { return iid == IID_ItkNvViewPoint; }

    tkNvViewPoint() : tkWrapper(Table()) {}

    // A new standalone viewpoint with no part present, owned under
    // `permanent` (what the state's object factory hands out).
    static HRESULT CreateStandalone(const LcOcomLockRef &permanent, tkNvViewPoint **out);
    // Detaches every wrapper of the viewpoint's camera (and its parts),
    // walker settings and world up vector.
    static void DetachParts(LcNvViewPoint *viewpoint);
    static void DeleteOwned(LcNvViewPoint *viewpoint);

    HRESULT put_Lighting(std::int32_t value) override;
    HRESULT get_Lighting(std::int32_t *result) override;
    HRESULT put_Paradigm(std::int32_t value) override;
    HRESULT get_Paradigm(std::int32_t *result) override;
    HRESULT put_RenderStyle(std::int32_t value) override;
    HRESULT get_RenderStyle(std::int32_t *result) override;
    HRESULT put_Camera(IDispatch *value) override;
    HRESULT get_Camera(IDispatch **result) override;
    HRESULT put_LinearSpeed(double value) override;
    HRESULT get_LinearSpeed(double *result) override;
    HRESULT put_AngularSpeed(double value) override;
    HRESULT get_AngularSpeed(double *result) override;
    HRESULT put_WorldUpVector(IDispatch *value) override;
    HRESULT get_WorldUpVector(IDispatch **result) override;
    HRESULT put_FocalDistance(double value) override;
    HRESULT get_FocalDistance(double *result) override;
    HRESULT put_Viewer(IDispatch *value) override;
    HRESULT get_Viewer(IDispatch **result) override;
    // Whether the stored paradigm lets the walker collide (walk, fly) or
    // fall (walk). A viewpoint without a paradigm answers as the fixed one.
    HRESULT IsParadigmCollisionDetectionAllowed(VARIANT_BOOL *result) override;
    HRESULT IsParadigmGravityAllowed(VARIANT_BOOL *result) override;

private:
    ~tkNvViewPoint() override;
    // The read prologue of a part: the viewpoint, or 511 when `part` is absent.
    const LcNvViewPoint *ReadPart(unsigned part) const;
    template <class Set>
    HRESULT Put(Set &&set);
    HRESULT GetDouble(unsigned part, double (LcNvViewPoint::*get)() const, double *result);

    tkNvCamera *m_camera = nullptr;
    tkLUnitVec3f *m_world_up = nullptr;
};
