// LcOpCullingElement: what the viewer may leave out of a frame: items whose
// projected area is below a threshold, the bounds of the near and far
// planes, and back faces.
#pragma once

#include "element/LcOpElementT.h"
#include "state/ZuglContext.h"

class LcOpCullingElement : public LcOpElementT<LcOpCullingElement>
{
public:
    static constexpr const char *kClassName = "LcOpCullingElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_CULLING;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    LcOpCullingElement() = default;
    LcOpCullingElement(const LcOpCullingElement &other) = default;
    LcOpCullingElement &operator=(const LcOpCullingElement &other) = default;

    double GetAreaCullThreshold() const { return m_area_cull_threshold; }
    double GetMaxNearDistance() const { return m_max_near_distance; }
    double GetMinFarDistance() const { return m_min_far_distance; }
    ZuglContext::BackfaceCull GetBackfaceCull() const { return m_backface_cull; }
    void SetAreaCullThreshold(double value) { m_area_cull_threshold = value; }
    void SetMaxNearDistance(double value) { m_max_near_distance = value; }
    void SetMinFarDistance(double value) { m_min_far_distance = value; }
    void SetBackfaceCull(ZuglContext::BackfaceCull mode) { m_backface_cull = mode; }

    void CopyFrom(const LcOpElement *other) override;
    // Three Floats; then, from format version 65, Enum the back-face mode
    // (older documents read as mode 1).
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    double m_area_cull_threshold = 0.0;
    double m_max_near_distance = 0.0;
    double m_min_far_distance = 0.0;
    ZuglContext::BackfaceCull m_backface_cull = ZuglContext::eBACKFACE_SOLID;
};
