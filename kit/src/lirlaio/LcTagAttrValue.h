// One attribute value of an element: the attribute number as its code and
// a kit data record. An owned value frees the memory its record points to
// (a text, an array's elements, each text of a text array) with itself.
#pragma once

#include "LcElement.h"

class LcTagAttrValue : public LcElement
{
public:
    LcTagAttrValue(LtNat32 number, const LtData &value, bool owned)
        : LcElement(number & 0xFF, nullptr), m_value(value), m_owned(owned)
    {}
    ~LcTagAttrValue() override;
    LcTagAttrValue(const LcTagAttrValue &) = delete;
    // An owned copy of the value with its memory; none without memory.
    LcTagAttrValue *CopyOwned() const;
    // Hands the record to the caller, who then owns its memory.
    LtData Take();
    const LtData &Value() const { return m_value; }
    bool Owned() const { return m_owned; }
    // Frees the memory a kit data record points to, by its type.
    static void FreeData(LtData &value);
    // Copies that memory into `to`; false without memory (nothing kept).
    static bool CopyData(const LtData &from, LtData &to);

private:
    LtData m_value;
    bool m_owned;
};
