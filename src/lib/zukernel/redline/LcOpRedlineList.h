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

    // Int32 the number of redlines the stream's format version can hold,
    // then each of them: Enum its kind and its contents.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the redlines; a kind that cannot be made sets stream error 16
    // and ends the list.
    void ReadContents(LcUReadStream *stream);
    // Moves the other's redlines here, deleting those equal to one this list
    // held before; the other ends empty.
    void Merge(LcOpRedlineList *other);
};
