// What receives the element events of an archive: the object reader, and
// the format writers (which write each event out, so that copying an
// archive feeds a reader's events straight into a writer).
#pragma once

#include "LcRLObject.h"

class LcDataSource;
class LcTagAttributes;

// The header of the next element: its group id, key word and reference
// number.
struct RlElementHeader
{
    uint8_t group = 0;
    LtNat32 key = 0;
    LtNat32 reference = 0;
    // Option bits (key word, skip) the element's code word carries when
    // its tag class begins it with the bare code.
    LtNat32 options = 0;
};

class LcElementHandler
{
public:
    virtual ~LcElementHandler() = default;
    // The object reader takes the attribute set (or none); a format writer
    // only reads it and its caller keeps it.
    virtual LtStatus BeginElement(LtNat32 codeWord, LcTagAttributes *attributes) = 0;
    // -1 ends the element opened last.
    virtual LtStatus EndElement(int32_t code) = 0;
    virtual LtStatus Content(LtData *) { return 0; }
    virtual LtStatus EndOfInput() { return 0; }
    virtual LtStatus HeaderInfo(const RlElementHeader &) { return 0; }
    // The value of an earlier shared element, or none with its number in
    // the header for the handler to resolve.
    virtual LtStatus BackReference(void *, int32_t, const RlElementHeader &) { return 256; }
    virtual LtStatus SharedObject(LtNat32, LtNat32, LcDataSource *) { return 256; }
    // A reference, numbered in the header, to a shared element not read
    // yet: the handler resolves it when the element has been read.
    virtual LtStatus ReferenceAhead(int32_t, const RlElementHeader &) { return 256; }
};
