// An element kept without interpretation: its code, its attributes and
// the values its children handed up, so that content no tag class here
// interprets survives a read and a write. Reference counted.
#pragma once

#include "LcArchiveValue.h"

class LcTagAttributes;

class LcUnknownElement : public LcRLObject
{
public:
    LcUnknownElement() = default;
    ~LcUnknownElement() override;
    LcUnknownElement(const LcUnknownElement &) = delete;
    LcUnknownElement &operator=(const LcUnknownElement &) = delete;
    // Appends a child record; 0x20000006 without memory.
    LtStatus Push(const RlArchiveValue &child);

    int32_t code = -1;
    LcTagAttributes *attributes = nullptr;
    LtNat32 references = 1;
    RlArchiveValue *children = nullptr;
    LtNat32 childCount = 0;

private:
    LtNat32 m_capacity = 0;
};

LcUnknownElement *RlArchiveUnknownElementCreate();
void RlArchiveUnknownElementRetain(LcUnknownElement *element);
// Drops one reference; none when the record was destroyed, else the record.
LcUnknownElement *RlArchiveUnknownElementRelease(LcUnknownElement *element);
