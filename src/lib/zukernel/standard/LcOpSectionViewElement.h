// LcOpSectionViewElement: the section view the review keeps beside the current
// one; undoable, written into documents and marking them modified.
#pragma once

#include "standard/LcOpViewElementT.h"

class LcOpSectionViewElement : public LcOpViewElementT<LcOpSectionViewElement>
{
public:
    static constexpr const char *kClassName = "LcOpSectionViewElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x3333;
    static constexpr Part kClassPart = ePART_SECTION_VIEW;
    static constexpr LockType kClassLockType = eLOCK_PARTS;
};
