/*
 * Hands out one shared object of the Frame kind, constructed on first call.
 */
#include "DbgFw/LfFrameEntity.h"

LcDebugEntityClass &LfFrameEntity()
{
    static LcDebugEntityClass entityClass(LcDebugEntityClass::Kind::Frame);
    return entityClass;
}
