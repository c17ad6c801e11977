// LcOpCommentRenumberer: gives comments new ids, for a caller that merges
// comments from elsewhere and must keep their ids apart. A comment source
// hands every comment id it holds to GetNewId and stores the answer.
#pragma once

#include <cstdint>

class LcOpCommentRenumberer
{
public:
    virtual ~LcOpCommentRenumberer() = default;
    // Nonzero with the new id in *newId when the comment with id is to take
    // one; 0 leaves the comment as it is.
    virtual int GetNewId(std::uint64_t id, std::uint64_t *newId) = 0;
};
