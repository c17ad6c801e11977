// LcOpElementSerializedCopy: an element copy that keeps the element's
// contents as the bytes of an object-archive stream, in a chain of 4064-byte
// blocks, so that any element class can make copies from its own
// WriteContents and ReadContents.
//
// Stream form: per block an Int32 length (4064 for every block but the
// last, 1 to 4064 for the last) and that many bytes, then Int32 -1. A
// reader trusts no length: a value outside -1..4064, or a block following a
// short one, is an error 16 and leaves the copy empty.
#pragma once

#include "element/LcOpBlockChain.h"
#include "element/LcOpElementCopy.h"

class LcOaPartition;
class LcOpElement;

class LcOpElementSerializedCopy : public LcOpElementCopy
{
public:
    explicit LcOpElementSerializedCopy(const LcOpElementClass *elementClass) : LcOpElementCopy(elementClass)
    {}
    ~LcOpElementSerializedCopy() override;

    void WriteContents(LcOpElementWriteContext *context) const override;
    void ReadContents(LcOpElementReadContext *context) override;
    // 4064 per block before the last, plus the last block's length.
    unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const override;
    // Reads the element back; the archive's EndRead result, 0 when the read
    // cannot begin.
    virtual int Apply(LcOaPartition *partition, LcOpElement *element) const;

    // Writes the element into the chain; a failed write leaves it empty.
    void Capture(const LcOaPartition *partition, const LcOpElement *element);

    int IsEmpty() const { return m_chain.IsEmpty(); }
    int GetNumBlocks() const { return m_chain.GetNumBlocks(); }
    int GetLastLength() const { return m_chain.GetLastLength(); }

private:
    LcOpBlockChain m_chain;
};
