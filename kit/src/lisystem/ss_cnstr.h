// The record of a parameter constraint type: a collectible element of kind
// 0x1200 whose id is the type number, with its eight function slots.
// Internal to the kit.
#pragma once

#include "lisystem.h"

enum RlConstraintSlot
{
    RlConstraintSlotCheck = 0,
    RlConstraintSlotConvert = 1,
    RlConstraintSlotCreate = 2,
    RlConstraintSlotDestroy = 3,
    RlConstraintSlotEnquire = 4,
    RlConstraintSlotModify = 5,
    RlConstraintSlotPrint = 6,
    RlConstraintSlotCompare = 7
};

struct RlParamConstraintType
{
    // The collectible element's header: kind, id (the type number), no
    // name, no version.
    uint32_t kind;
    uint32_t id;
    const char *name;
    uint32_t version;
    LtFunc slots[8];
};

// The built-in constraint type numbers.
constexpr LtNat32 kRlConstraintRange = 1;
constexpr LtNat32 kRlConstraintEnum = 2;
constexpr LtNat32 kRlConstraintStringList = 3;
constexpr LtNat32 kRlConstraintBitfield = 4;
constexpr LtNat32 kRlConstraintShader = 5;
