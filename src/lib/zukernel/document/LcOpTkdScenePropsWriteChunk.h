// LcOpTkdScenePropsWriteChunk: the scene props record of every review
// document ("LcOpQelScenePropsChunk"): the name under which the document
// was last saved (WideString) and, from format version 49, a reserved Nat64
// that is always 0.
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOpSceneProps;
class LcOpTkdWriteStream;

class LcOpTkdScenePropsWriteChunk : public LcUWriteChunk
{
public:
    static constexpr const char *kName = "LcOpQelScenePropsChunk";
    // The first format version with the reserved word.
    static constexpr int kReservedVersion = 49;

    // props may be null: an empty name is written.
    LcOpTkdScenePropsWriteChunk(LcOpTkdWriteStream *container, const LcOpSceneProps *props);
    ~LcOpTkdScenePropsWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    const LcOpSceneProps *m_props;
};
