/*
 * Moves a single LtData between an element's content and the record handed to whoever reads the
 * archive. ReadEnd takes the content into a new record, Write sets it as attribute 0 and begins
 * the element, and ValueShare and ValueFree copy and destroy such records. A record has one owner
 * at a time, so ReadEnd frees one it fails to hand on. RegisterAll creates the concrete tags.
 */
#include "LcTagIntValue.h"
#include "LcTagManager.h"
#include "LcElementFrame.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"

LcTagIntValue::LcTagIntValue(LtNat32 code, const char *name, LtNat32 contentType, LtNat32 version)
    : LcTagIntBase(static_cast<int32_t>(code), name, version)
{
    // An invalid table stops the test before DeclareArg, so the flag is true only when the content
    // attribute was really added.
    m_declared = TableValid() && DeclareArg(0, nullptr, contentType) == 0;
}

LtStatus LcTagIntValue::ReadBegin(LcElementFrame *element)
{
    return element ? 0 : 0x20000012;
}

LtStatus LcTagIntValue::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    // Bit 2 marks failure; other bits do not stop the value being taken.
    if (elementStatus & 2)
        return elementStatus;
    LtData *content = RlArchiveElementGetAttribute(element, 0, 0);
    LtData taken{};
    if (content) {
        taken = *content;
    } else if (ContentType() == LtTypeString) {
        // A string element without content is a string value of none
        // (written so by Write below); an empty string has content.
        taken.type = LtTypeString;
        taken.value.str = nullptr;
    } else {
        return 0;
    }
    LtData *value = LiDataCreate();
    if (!value) {
        LcTagAttrValue::FreeData(taken);
        return 0;
    }
    *value = taken;
    LtStatus status = RlArchiveElementReturnValue(element, value);
    // A nonzero answer leaves the record with this call, so ValueFree releases it through a
    // temporary holder.
    if (status != 0) {
        RlArchiveValue record;
        record.value = value;
        ValueFree(&record);
    }
    return status;
}

LtStatus LcTagIntValue::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto *data = static_cast<LtData *>(value);
    LtStatus status = 0;
    // A string of none is written as an element without content, so it
    // reads back as none rather than as an empty string.
    if (!(data->type == LtTypeString && !data->value.str))
        status = RlArchiveAttributeSet(attributes, 0, data, 0);
    return status | RlArchiveWriterBeginElement(writer, Code(), attributes);
}

void LcTagIntValue::ValueFree(RlArchiveValue *record)
{
    if (!record || !record->value)
        return;
    auto *value = static_cast<LtData *>(record->value);
    // The payload goes first because it is reached through the record that the next line destroys.
    LcTagAttrValue::FreeData(*value);
    LiDataDestroy(value);
    record->value = nullptr;
}

void *LcTagIntValue::ValueShare(RlArchiveValue *record)
{
    if (!record || !record->value)
        return nullptr;
    LtData *copy = LiDataCreate();
    // A failed copy gives null rather than a half-filled record.
    if (copy && !LcTagAttrValue::CopyData(*static_cast<LtData *>(record->value), *copy)) {
        LiDataDestroy(copy);
        copy = nullptr;
    }
    return copy;
}

// Nothing here keeps the pointers, so add has to take ownership of each tag.
void LcTagIntValue::RegisterAll(void (*add)(void *context, LcTagIntBase *tag), void *context)
{
    add(context, new LcTagIntLtInt32);
    add(context, new LcTagIntLtNat32);
    add(context, new LcTagIntLtNat8);
    add(context, new LcTagIntLtFloat);
    add(context, new LcTagIntLtDouble);
    add(context, new LcTagIntLtColour);
    add(context, new LcTagIntLtColour4);
    add(context, new LcTagIntLtVector);
    add(context, new LcTagIntLtPoint);
    add(context, new LcTagIntLtDoublePoint);
    add(context, new LcTagIntLtDoubleVector);
    add(context, new LcTagIntLtEnum);
    add(context, new LcTagIntLtBitfield);
    add(context, new LcTagIntLtBoolean);
    add(context, new LcTagIntLtBounds);
    add(context, new LcTagIntLtComplex);
    add(context, new LcTagIntLtString);
    add(context, new LcTagIntLtNat8Array);
    add(context, new LcTagIntLtNat16Array);
    add(context, new LcTagIntLtInt16Array);
    add(context, new LcTagIntLtNat32Array);
    add(context, new LcTagIntLtInt32Array);
    add(context, new LcTagIntLtFloatArray);
    add(context, new LcTagIntLtDoubleArray);
    add(context, new LcTagIntLtEnumArray);
    add(context, new LcTagIntLtBitfieldArray);
    add(context, new LcTagIntLtStringArray);
    add(context, new LcTagIntBinaryCode);
    add(context, new LcTagIntStringCode);
}

int RlArchiveIsValueTagCode(int32_t code)
{
    if (code <= 0)
        return 0;
    LcTagIntBase *tag = RlArchiveTagFind(static_cast<LtNat32>(code));
    // The test is by class, not by content: code 17 answers 1 through LcTagIntLtString, while a
    // caller-defined tag answers 0 even if its element carries a single LtData.
    return tag && !tag->Raw() && dynamic_cast<LcTagIntValue *>(tag) != nullptr;
}
