// LcOpCommentList: the owning, ordered list of comments that every commented
// review object holds; copies are deep.
#pragma once

#include "comment/LcOpComment.h"
#include "container/LcUOwnPtrVector.h"

class LcOpCommentList : public LcUOwnPtrVector<LcOpComment>
{
public:
    LcOpCommentList() = default;
    LcOpCommentList(const LcOpCommentList &other) = default;
    LcOpCommentList &operator=(const LcOpCommentList &other) = default;
    ~LcOpCommentList() = default;

    // Appends a copy of each of the other's comments; the other is unchanged.
    void Append(const LcOpCommentList &other);
    // Moves the other's comments to the end of this list, deleting those
    // equal to one this list held before the merge; the other ends empty.
    void Merge(LcOpCommentList *other);

    // Int32 count, then each comment.
    void WriteContents(LcUWriteStream *stream) const;
    // Replaces the comments. A comment whose read failed is kept and the
    // reading stops there; a negative count gives an empty list.
    void ReadContents(LcUReadStream *stream);
};
