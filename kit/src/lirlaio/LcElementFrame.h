// One element being read: its tag class, attributes, the values its
// children hand up, and what the reading code asked for (stop, skip).
// Tag classes get it in their read operations.
#pragma once

#include "LcArchiveValue.h"
#include "LcValueRing.h"

class LcTagIntBase;
class LcTagAttributes;
class LcDataSource;

struct LcElementFrame
{
    static constexpr LtNat32 kStop = 1, kSkip = 2;
    LcTagIntBase *tag = nullptr;
    LcTagAttributes *attributes = nullptr;
    LcElementFrame *parent = nullptr;
    LcValueRing *values = nullptr;
    // The last ring node before the current child began (none: the start).
    LcValueRing::Node *childStart = nullptr;
    intptr_t userWord = 0;
    LtNat32 flags = 0;
    uint8_t group = 0;
    LtStatus status = 0;
    int32_t resultCode = -1;
    void *resultValue = nullptr;
    LcDataSource *source = nullptr;
    int64_t pendingReference = -1;
    LcValueRing::Node *ownValue = nullptr;
};

class LcWriter;

// The element API.
LtStatus RlArchiveAttributeSet(LcTagAttributes *attributes, LtNat32 number, const LtData *value, int give);
// With keep 0 the caller takes over the memory the record points to.
LtData *RlArchiveAttributeGet(LcTagAttributes *attributes, LtNat32 number, int keep);
LtData *RlArchiveElementGetAttribute(LcElementFrame *element, LtNat32 number, int keep);
LcTagAttributes *RlArchiveElementGetAttributes(LcElementFrame *element);
intptr_t RlArchiveElementGetUserData(LcElementFrame *element);
LtStatus RlArchiveElementSetUserData(LcElementFrame *element, intptr_t word);
LcElementFrame *RlArchiveElementGetParent(LcElementFrame *element);
int32_t RlArchiveElementGetTagCode(LcElementFrame *element);
// Bit value 1 stops reading, 2 skips the element's children.
LtStatus RlArchiveElementSetFlags(LcElementFrame *element, LtNat32 bits);
LcValueRing *RlArchiveElementGetValues(LcElementFrame *element);
LtStatus RlArchiveElementReturnValue(LcElementFrame *element, void *value);
LtStatus RlArchiveElementReturnValueAs(LcElementFrame *element, int32_t code, void *value);
LcDataSource *RlArchiveElementGetDataSource(LcElementFrame *element);
LtStatus RlArchiveWriterBeginElement(LcWriter *writer, LtNat32 codeWord, LcTagAttributes *attributes);
// The generic element writer ends the element: nothing to do here.
LtStatus RlArchiveWriterEndElement(LcWriter *writer, LtNat32 code);
