// LcOpBackgroundElement: the colour the view is cleared to.
#pragma once

#include "element/LcOpElementT.h"
#include "vector/LcLVec3f.h"

// Holds a single colour by value, so the defaulted copy operations duplicate the whole state. It
// is locked by parts, under ePART_BACKGROUND.
class LcOpBackgroundElement : public LcOpElementT<LcOpBackgroundElement>
{
public:
    static constexpr const char *kClassName = "LcOpBackgroundElement";
    // Null, so code that shows the name must be ready for no string.
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_BACKGROUND;
    static constexpr LockType kClassLockType = eLOCK_PARTS;

    LcOpBackgroundElement() = default;
    LcOpBackgroundElement(const LcOpBackgroundElement &other) = default;
    LcOpBackgroundElement &operator=(const LcOpBackgroundElement &other) = default;

    // Refers into the element, so it must not outlive it.
    const LcLVec3f &GetColor() const { return m_color; }
    // Stored as given; no component is clamped here.
    void SetColor(const LcLVec3f &color) { m_color = color; }

    void CopyFrom(const LcOpElement *other) override;
    // FloatArray of three: red, green, blue.
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;

private:
    // A new element is black.
    LcLVec3f m_color = LcLVec3f(0.0, 0.0, 0.0);
};
