// LcOpPlanViewElement: the plan view the review keeps beside the current
// one; undoable, written into documents and marking them modified.
#pragma once

#include "standard/LcOpViewElementT.h"

class LcOpPlanViewElement : public LcOpViewElementT<LcOpPlanViewElement>
{
public:
    static constexpr const char *kClassName = "LcOpPlanViewElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_PLAN_VIEW;
    static constexpr LockType kClassLockType = eLOCK_PARTS;
};
