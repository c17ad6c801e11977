// The sequence hint of an entity in a list sharing one kit object stream.
#include "serial/LcOwSerialize.h"

LcOwSerialize::Hint LcOwSerialize::SequenceHint(int index, int first, int end)
{
    if (end == first + 1)
        return eHINT_SINGLE;
    if (index == first)
        return eHINT_FIRST;
    if (end == index + 1)
        return eHINT_LAST;
    return eHINT_MIDDLE;
}
