// The numbered attributes of one element: attribute values keyed by their
// number. Destroying the set destroys its values (an owned value frees its
// memory with it).
#pragma once

#include "LcElementHashTable.h"
#include "LcTagAttrValue.h"

class LcTagAttributes : public LcElementHashTable, public LcRLObject
{
public:
    LcTagAttributes() : LcElementHashTable(11) {}
    ~LcTagAttributes() override;
    using LcRLObject::operator new;
    using LcRLObject::operator delete;
    // Stores a copy of the record as attribute `number`; with `give` the set
    // owns the record's memory. 2 when the number is present (nothing freed).
    LtStatus Set(LtNat32 number, const LtData &value, bool give);
    LcTagAttrValue *Get(LtNat32 number) const { return static_cast<LcTagAttrValue *>(Find(number & 0xFF)); }
    // Adds owned copies of every attribute of `from` that this set lacks.
    LtStatus CopyFrom(LcTagAttributes &from);
    // Moves one attribute out of the set (the caller owns it), or none.
    LcTagAttrValue *Extract(LtNat32 number);
};
