/*
 * Hands out one shared object of the Widget kind, constructed on first call.
 */
#include "DbgFw/LfWidgetEntity.h"

LcDebugEntityClass &LfWidgetEntity()
{
    static LcDebugEntityClass entityClass(LcDebugEntityClass::Kind::Widget);
    return entityClass;
}
