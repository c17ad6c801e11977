/*
 * Builds masks as sets of class numbers and answers membership as 1 or 0, with a null mask
 * containing nothing.
 */
#include "FakeEntityMasks.h"

#include <deque>
#include <set>

struct _LtEntityMask
{
    std::set<LtNat32> numbers;
};

_LtEntityMask *FakeMask(std::initializer_list<LtNat32> numbers)
{
    // A deque does not move its elements when it grows at the end, so mask pointers handed out
    // earlier stay valid.
    static std::deque<_LtEntityMask> masks;
    masks.push_back(_LtEntityMask{std::set<LtNat32>(numbers)});
    return &masks.back();
}

int RlEntityMaskHasFlags(_LtEntityMask *mask, LtNat32 number)
{
    return mask && mask->numbers.count(number) ? 1 : 0;
}
