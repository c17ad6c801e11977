// LcOpMeasureTransformObjectsElement: how many measured segments the measure
// tool has already applied to the selection, so that each "move by the
// measurement" takes the next segment. It is review state only so that the
// moves and the count undo together: the class is undoable and never stored
// in documents. A state without the element has applied nothing.
#pragma once

#include "element/LcOpElementT.h"

class LcOpMeasureTransformObjectsElement : public LcOpElementT<LcOpMeasureTransformObjectsElement>
{
public:
    static constexpr const char *kClassName = "LcOpMeasureTransformObjectsElement";
    // The class name itself.
    static const unsigned short *ClassUserName();
    static constexpr unsigned kClassFlags = eELEMENT_UNDO;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    LcOpMeasureTransformObjectsElement() = default;
    LcOpMeasureTransformObjectsElement(const LcOpMeasureTransformObjectsElement &other)
        : LcOpElementT(other), m_count(other.m_count)
    {}
    LcOpMeasureTransformObjectsElement &operator=(const LcOpMeasureTransformObjectsElement &other)
    {
        m_count = other.m_count;
        return *this;
    }

    int GetCount() const { return m_count; }
    void SetCount(int count) { m_count = count; }

    void CopyFrom(const LcOpElement *other) override;
    // The count as one 32-bit integer; a negative one read is refused
    // (parse error, count 0).
    void WriteContents(LcOpElementWriteContext *context, void *item) const override;
    void ReadContents(LcOpElementReadContext *context, void *item) override;

private:
    int m_count = 0;
};
