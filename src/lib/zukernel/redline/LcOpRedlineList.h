// LcOpRedlineList: the redlines of a view in drawing order; it owns them,
// and a copy of the list copies every redline through its own Copy.
#pragma once

#include "container/LcUOwnAbstractPtrVector.h"
#include "redline/LcOpRedline.h"

class LcOpRedlineList : public LcUOwnAbstractPtrVector<LcOpRedline>
{
public:
    LcOpRedlineList() = default;
    LcOpRedlineList(const LcOpRedlineList &other) = default;
    LcOpRedlineList &operator=(const LcOpRedlineList &other) = default;
};
