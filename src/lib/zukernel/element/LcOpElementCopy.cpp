/*
 * Supplies the defaults for copies that override neither hook: an estimated size of zero and no
 * model update.
 */
#include "element/LcOpElementCopy.h"

LcOpElementCopy::~LcOpElementCopy() = default;

unsigned LcOpElementCopy::EstimateWriteSize(LcOpElementWriteContext *, void *) const
{
    return 0;
}

void LcOpElementCopy::UpdateModel(LcOpModelAction *) {}
