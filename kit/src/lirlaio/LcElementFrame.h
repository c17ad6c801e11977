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
    // The number the element's record carries as a shared object (-1 for
    // none), the object entered under it at the element's begin
    // (RlArchiveElementShareNow), and the count of shared objects entered
    // before the element began: those entered after it are taken back
    // when the element fails.
    int64_t ownNumber = -1;
    void *enteredEarly = nullptr;
    size_t sharedMark = 0;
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
// Registration at record start: from a tag's begin-read, enters the value
// that the element of a shared object will hand up under the element's
// number now, so that references inside the element (a ring that leads
// back to it) find it. 0x20000000 when the element carries no number (or
// it was entered already), 0x20000012 outside reading. A tag whose
// objects the table keeps (no share by hold) leaves the object to the
// table from then on, also when its element fails.
LtStatus RlArchiveElementShareNow(LcElementFrame *element, int32_t code, void *value);
// The object a value record refers to: its value, or for a forward
// reference (flag kForward) the object entered under its number, none
// while that element has not been read. The table keeps what it answers.
void *RlArchiveElementResolve(LcElementFrame *element, const RlArchiveValue *record);
// Writes a reference to a shared object of the tag whose element may not be
// written yet (see LcWriter::ForwardReference); the object's own element,
// written later with the shared bit, carries the number.
LtStatus RlArchiveWriteForwardReference(LcWriter *writer, LtNat32 code, uint8_t group, void *object);
// Whether the writer has numbered the object and written (or opened) its
// element, so that a reference to it is a back-reference.
int RlArchiveWriterNumbered(LcWriter *writer, const void *object);
// The number the element's record carries as a shared object, -1 for none.
int64_t RlArchiveElementGetNumber(LcElementFrame *element);
LtStatus RlArchiveWriterBeginElement(LcWriter *writer, LtNat32 codeWord, LcTagAttributes *attributes);
// The generic element writer ends the element: nothing to do here.
LtStatus RlArchiveWriterEndElement(LcWriter *writer, LtNat32 code);
