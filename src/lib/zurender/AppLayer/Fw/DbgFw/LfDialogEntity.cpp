/*
 * Hands out one shared object of the Dialog kind, constructed on first call.
 */
#include "DbgFw/LfDialogEntity.h"

LcDebugEntityClass &LfDialogEntity()
{
    static LcDebugEntityClass entityClass(LcDebugEntityClass::Kind::Dialog);
    return entityClass;
}
