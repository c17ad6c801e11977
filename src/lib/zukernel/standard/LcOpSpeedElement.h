// LcOpSpeedElement: the frame time the viewer aims for, in seconds.
#pragma once

#include "element/LcOpElementT.h"

class LcOpSpeedElement : public LcOpElementT<LcOpSpeedElement>
{
public:
    static constexpr const char *kClassName = "LcOpSpeedElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_SPEED;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    LcOpSpeedElement() = default;
    LcOpSpeedElement(const LcOpSpeedElement &other) = default;
    LcOpSpeedElement &operator=(const LcOpSpeedElement &other) = default;

    double GetTargetFrameTime() const { return m_target_frame_time; }
    // The value is kept as given, with no clamping; 60 frames a second would be about 0.0167.
    void SetTargetFrameTime(double seconds) { m_target_frame_time = seconds; }

    void CopyFrom(const LcOpElement *other) override;
    // Float the target frame time.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    // The single value read here must match what WriteContents puts out.
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    // A new element aims for 0.1 seconds, which is ten frames a second, until a value is set,
    // copied or read.
    double m_target_frame_time = 0.1;
};
