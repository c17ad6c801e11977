// One attribute declaration of a tag class: the attribute number (0 to
// 255; 0 is the element's content and has no name), its name, its kit type
// (0 = any: the value carries its own type) and whether it was learned from
// an archive's tag dictionary rather than declared by the program.
#pragma once

#include "LcElement.h"

class LcTagArg : public LcElement
{
public:
    LcTagArg(LtNat32 number, const char *name, LtNat32 type, LtNat32 learned = 0)
        : LcElement(number & 0xFF, name), m_type(type), m_learned(learned)
    {}
    LcTagArg(const LcTagArg &other) = default;
    LtNat32 Type() const { return m_type; }
    LtNat32 Learned() const { return m_learned; }
    void SetLearned(LtNat32 learned) { m_learned = learned; }

private:
    LtNat32 m_type;
    LtNat32 m_learned;
};
