/*
 * Writes elements kept whole as LcUnknownElement records back to an archive, each child through
 * its own tag, and manages the records by reference: ValueShare retains one and ValueFree releases
 * it.
 */
#include "LcTagIntUnknown.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcWriter.h"

LtStatus LcTagIntUnknown::Write(LcWriter *writer, void *value, LcTagAttributes *)
{
    if (!writer || !value)
        return 0x40000012;
    auto *element = static_cast<LcUnknownElement *>(value);
    LtStatus status =
        writer->BeginElement(static_cast<LtNat32>(element->code) & 0xFFFFFF, element->attributes);
    LcTagManager *manager = RlArchiveTagManagerGet();
    for (LtNat32 i = element->childCount; i-- > 0;) {
        const RlArchiveValue &child = element->children[i];
        // Lookup uses the child's full code, while the word written keeps only its low 24 bits
        // plus the shared flag.
        LcTagIntBase *tag = manager ? manager->FindTag(static_cast<LtNat32>(child.code)) : nullptr;
        LtNat32 word = static_cast<LtNat32>(child.code) & 0xFFFFFF;
        if (child.flags & RlArchiveValue::kShared)
            word |= kShared;
        // A child without a tag adds an error but does not stop the remaining children.
        status |= tag ? tag->WriteElement(word, writer, child.value, child.group, 0) : 0x20000012;
    }
    return status;
}

void LcTagIntUnknown::ValueFree(RlArchiveValue *record)
{
    if (record && record->value) {
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(record->value));
        record->value = nullptr;
    }
}

void *LcTagIntUnknown::ValueShare(RlArchiveValue *record)
{
    if (!record)
        return nullptr;
    RlArchiveUnknownElementRetain(static_cast<LcUnknownElement *>(record->value));
    return record->value;
}
