// A declaration learned from an archive's tag dictionary: it carries the
// learned mark, so kept attributes of its number travel with their value.
#pragma once

#include "LcTagArg.h"

class LcTagArgUnknown : public LcTagArg
{
public:
    LcTagArgUnknown(LtNat32 number, const char *name, LtNat32 type) : LcTagArg(number, name, type, 1) {}
};
