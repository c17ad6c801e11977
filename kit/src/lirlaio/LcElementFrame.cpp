// The element API over the frames of the object reader and the attribute
// sets: what tag classes and entity classes call while reading and writing.
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcWriter.h"

LtStatus RlArchiveAttributeSet(LcTagAttributes *attributes, LtNat32 number, const LtData *value, int give)
{
    if (!attributes || !value)
        return 2;
    if (give)
        return attributes->Set(number, *value, true);
    // Without the give flag the set keeps its own copy: the caller's value
    // may be gone before the archive writes the attribute.
    if (attributes->Get(number))
        return 2;
    // The copy is made before the set is touched, so running out of memory leaves the set as it
    // was.
    LtData copy;
    if (!LcTagAttrValue::CopyData(*value, copy))
        return 0x20000006;
    LtStatus status = attributes->Set(number, copy, true);
    // A set that refuses the copy has not taken it over, so it is freed here.
    if (status != 0)
        LcTagAttrValue::FreeData(copy);
    return status;
}

LtData *RlArchiveAttributeGet(LcTagAttributes *attributes, LtNat32 number, int keep)
{
    LcTagAttrValue *attribute = attributes ? attributes->Get(number) : nullptr;
    if (!attribute)
        return nullptr;
    if (!keep)
        attribute->Take();
    // The attribute stays in the set even after Take, so the record this points to lives no longer
    // than the attribute, whoever owns the memory behind it.
    return const_cast<LtData *>(&attribute->Value());
}

LtData *RlArchiveElementGetAttribute(LcElementFrame *element, LtNat32 number, int keep)
{
    return element ? RlArchiveAttributeGet(element->attributes, number, keep) : nullptr;
}

LcTagAttributes *RlArchiveElementGetAttributes(LcElementFrame *element)
{
    return element ? element->attributes : nullptr;
}

intptr_t RlArchiveElementGetUserData(LcElementFrame *element)
{
    // A word of 0 is also what a new frame holds, so 0 does not tell a missing element from an
    // unset word.
    return element ? element->userWord : 0;
}

LtStatus RlArchiveElementSetUserData(LcElementFrame *element, intptr_t word)
{
    if (!element)
        return 0x20000012;
    element->userWord = word;
    return 0;
}

LcElementFrame *RlArchiveElementGetParent(LcElementFrame *element)
{
    return element ? element->parent : nullptr;
}

int32_t RlArchiveElementGetTagCode(LcElementFrame *element)
{
    return element && element->tag ? static_cast<int32_t>(element->tag->Code()) : -1;
}

LtStatus RlArchiveElementSetFlags(LcElementFrame *element, LtNat32 bits)
{
    if (!element)
        return 0x20000012;
    // Bits are added and never cleared by this call. The reader copies the flags of a parent into
    // each child frame it opens, so a bit set here can reach later children.
    element->flags |= bits;
    return 0;
}

LcValueRing *RlArchiveElementGetValues(LcElementFrame *element)
{
    return element ? element->values : nullptr;
}

LtStatus RlArchiveElementReturnValue(LcElementFrame *element, void *value)
{
    // Uses the code of the element's own tag; the call below is for a value that belongs to
    // another tag.
    return element ? LcObjectReader::ReturnValue(element, static_cast<int32_t>(element->tag->Code()), value)
                   : 0x20000012;
}

LtStatus RlArchiveElementReturnValueAs(LcElementFrame *element, int32_t code, void *value)
{
    // Sharing looks up the tag by this code, so the code has to fit the value and not merely the
    // element.
    return LcObjectReader::ReturnValue(element, code, value);
}

LcDataSource *RlArchiveElementGetDataSource(LcElementFrame *element)
{
    return element ? element->source : nullptr;
}

LtStatus RlArchiveWriterBeginElement(LcWriter *writer, LtNat32 codeWord, LcTagAttributes *attributes)
{
    return writer ? writer->BeginElement(codeWord, attributes) : 2;
}

LtStatus RlArchiveWriterEndElement(LcWriter *, LtNat32)
{
    return 0;
}

LtStatus RlArchiveElementShareNow(LcElementFrame *element, int32_t code, void *value)
{
    return LcObjectReader::ShareNow(element, code, value);
}

void *RlArchiveElementResolve(LcElementFrame *, const RlArchiveValue *record)
{
    // The element is not used: a forward reference is looked up in the reader now running on this
    // thread, and outside a read it yields null.
    return LcObjectReader::Resolve(record);
}

LtStatus RlArchiveWriteForwardReference(LcWriter *writer, LtNat32 code, uint8_t group, void *object)
{
    if (!writer)
        return 0x20000012;
    RlElementHeader header;
    header.group = group;
    // The group travels in the header and not in the reference call, so the header has to reach
    // the writer first.
    if (LtStatus status = writer->HeaderInfo(header))
        return status;
    // Only the low 24 bits name the tag: 0x2000005 is passed on as 5.
    return writer->ForwardReference(code & 0xFFFFFF, object);
}

int RlArchiveWriterNumbered(LcWriter *writer, const void *object)
{
    return writer && object && writer->Numbered(object) ? 1 : 0;
}

int64_t RlArchiveElementGetNumber(LcElementFrame *element)
{
    return element ? element->ownNumber : -1;
}
