/*
 * Keeps sky types as plain heap objects that the caller creates, copies and destroys. Arguments
 * are read and written by number from 1 to 4, others being refused. Each accepted write is also
 * logged in order.
 */
#include "FakeSkyTypes.h"

LtSkyType LiSkyTypeCreate()
{
    return new _LtSkyType;
}

LtStatus LiSkyTypeDestroy(LtSkyType sky)
{
    delete sky;
    return 0;
}

LtSkyType RlSkyTypeCopy(LtSkyType sky)
{
    return sky ? new _LtSkyType(*sky) : nullptr;
}

LtStatus LiSkyTypeGetArg(LtSkyType sky, LtNat32 argument, LtData *value)
{
    if (!sky || !value || argument < 1 || argument > 4)
        return 0x20000012;
    *value = {};
    // The answer carries the same type whatever type the caller set, since only the double is
    // kept.
    value->type = 3;
    value->value.d = sky->arguments[argument];
    return 0;
}

LtStatus LiSkyTypeSetArg(LtSkyType sky, LtNat32 argument, const LtData *value)
{
    if (!sky || !value || argument < 1 || argument > 4)
        return 0x20000012;
    sky->arguments[argument] = value->value.d;
    // Repeated writes of one argument are logged each time.
    sky->setOrder.push_back(argument);
    return 0;
}
