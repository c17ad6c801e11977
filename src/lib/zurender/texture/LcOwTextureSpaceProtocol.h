#pragma once
// LcOwTextureSpaceProtocol: how the texture-space dictionary's path
// dictionary deletes, writes, reads and copies its LcOwTextureSpace values.
//
// Values are written and read with the action of the current element write
// or read, which the dictionary sets before each. In the partial form (a
// file set of a version that stores entity types) only the texture spaces
// made in this review are written: those of the published model come back
// from the model itself.

#include "element/LcOpElementRWContext.h"
#include "pathset/LcOaObjectProtocol.h"

class LcOwTextureSpaceProtocol : public LcOaObjectProtocol
{
public:
    using Action = LcOpElementRWContext::Action;

    void FreeObject(void *value) const override;
    void SaveObject(LcUWriteStream *stream, const void *value) const override;
    // A new texture space read from its record; the stream's error tells
    // whether it was whole.
    void *LoadObject(LcUReadStream *stream) const override;
    int IsPartialWrite() const override { return m_partial_write; }
    // True for a texture space of type 0.
    int ShouldWriteObject(const LcUWriteStream *stream, const void *value) const override;
    void *CopyObject(const void *value) const override;

    Action GetAction() const { return m_action; }
    void SetAction(Action action) { m_action = action; }
    void SetPartialWrite(int partial) { m_partial_write = partial; }

private:
    Action m_action = LcOpElementRWContext::eACTION_NONE;
    int m_partial_write = 0;
};
