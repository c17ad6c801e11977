/*
 * Packs the argument number, query code and a value pointer into one block, which the entity
 * action receives through its LtData pointer.
 */
#include "Api/LfShaderArg.h"

#include "lisesman.h"
#include "sn_api.h"
#include "sn_shdes.h"

LtStatus LfShaderArgGet(_LtEntity *entity, unsigned argument, LtNat32 query, LtData &value)
{
    if (!entity)
        return 0x40000002;
    value = LtData{};
    RlShaderDescArgBlock block{argument & 0xFFFFu, query, &value};
    return LiEntityAction(entity, 10, reinterpret_cast<LtData *>(&block));
}

LtStatus LfShaderArgSet(_LtEntity *entity, unsigned argument, const LtData &value)
{
    if (!entity)
        return 0x40000002;
    // The block takes a non-const pointer, so the caller's value is copied first.
    LtData copy = value;
    RlShaderDescArgBlock block{argument & 0xFFFFu, 0, &copy};
    return LiEntityAction(entity, 0x8009, reinterpret_cast<LtData *>(&block));
}
