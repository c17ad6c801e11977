// LcOpHeadlightElement: the light the viewer carries: its ambient part and
// its intensity.
#pragma once

#include "element/LcOpElementT.h"

// Two independent numbers held by value, locked by parts under ePART_HEADLIGHT.
class LcOpHeadlightElement : public LcOpElementT<LcOpHeadlightElement>
{
public:
    static constexpr const char *kClassName = "LcOpHeadlightElement";
    // Null, so code that shows the name must be ready for no string.
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_HEADLIGHT;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    LcOpHeadlightElement() = default;
    LcOpHeadlightElement(const LcOpHeadlightElement &other) = default;
    LcOpHeadlightElement &operator=(const LcOpHeadlightElement &other) = default;

    double GetAmbient() const { return m_ambient; }
    double GetIntensity() const { return m_intensity; }
    // Stored as given, without a range check; the same holds for the intensity.
    void SetAmbient(double ambient) { m_ambient = ambient; }
    void SetIntensity(double intensity) { m_intensity = intensity; }

    void CopyFrom(const LcOpElement *other) override;
    // Float ambient, Float intensity.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    // Has to take the values in the order they were written: both are doubles, so the compiler
    // would not notice a swap.
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    // A new element starts with both values at zero.
    double m_ambient = 0.0;
    double m_intensity = 0.0;
};
