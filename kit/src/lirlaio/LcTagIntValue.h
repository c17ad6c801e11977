// The value tags: each carries one kit typed value (an LtData) as its
// element's content, attribute 0, and nothing else. They differ only in
// code, name and the content's kit type, so one class does the work and
// each tag is a named class over it.
//
// Sharing a value (the reader's second sight of a shared element) gives a
// copy: an LtData has one owner, and handing the same record to two owners
// would free it twice.
#pragma once

#include "LcTagIntBase.h"

class LcTagIntValue : public LcTagIntBase
{
public:
    LcTagIntValue(LtNat32 code, const char *name, LtNat32 contentType, LtNat32 version);
    // Declares the content; false without memory.
    bool Declared() const { return m_declared; }
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *record) override;
    void *ValueShare(RlArchiveValue *record) override;
    bool SharesByHold() const override { return true; }

    // Registers every value tag with the manager, in their order.
    static void RegisterAll(void (*add)(void *context, LcTagIntBase *tag), void *context);

private:
    bool m_declared;
};

#define LC_VALUE_TAG(Class, code, name, type, version)                                                       \
    class Class : public LcTagIntValue                                                                       \
    {                                                                                                        \
    public:                                                                                                  \
        Class() : LcTagIntValue(code, name, type, version) {}                                                \
    };
LC_VALUE_TAG(LcTagIntLtInt32, 1, "LtInt32", 1, 0)
LC_VALUE_TAG(LcTagIntLtNat32, 2, "LtNat32", 2, 0)
LC_VALUE_TAG(LcTagIntLtNat8, 3, "LtNat8", 45, 0)
LC_VALUE_TAG(LcTagIntLtFloat, 4, "LtFloat", 3, 0)
LC_VALUE_TAG(LcTagIntLtDouble, 5, "LtDouble", 4, 0)
LC_VALUE_TAG(LcTagIntLtColour, 6, "LtColour", 7, 0)
LC_VALUE_TAG(LcTagIntLtColour4, 7, "LtColour4", 49, 0)
LC_VALUE_TAG(LcTagIntLtVector, 8, "LtVector", 8, 0)
LC_VALUE_TAG(LcTagIntLtPoint, 9, "LtPoint", 9, 0)
LC_VALUE_TAG(LcTagIntLtDoublePoint, 10, "LtDoublePoint", 42, 0)
LC_VALUE_TAG(LcTagIntLtDoubleVector, 11, "LtDoubleVector", 43, 0)
LC_VALUE_TAG(LcTagIntLtEnum, 12, "LtEnum", 5, 0)
LC_VALUE_TAG(LcTagIntLtBitfield, 13, "LtBitfield", 39, 0)
LC_VALUE_TAG(LcTagIntLtBoolean, 14, "LtBoolean", 6, 0)
LC_VALUE_TAG(LcTagIntLtBounds, 15, "LtBounds", 44, 0)
LC_VALUE_TAG(LcTagIntLtComplex, 16, "LtComplex", 48, 0)
LC_VALUE_TAG(LcTagIntLtString, 17, "LtString", 10, 0)
LC_VALUE_TAG(LcTagIntLtNat8Array, 112, "LtNat8Array", 47, 0x07040000)
LC_VALUE_TAG(LcTagIntLtNat16Array, 113, "LtNat16Array", 38, 0x07040000)
LC_VALUE_TAG(LcTagIntLtInt16Array, 114, "LtInt16Array", 37, 0x07040000)
LC_VALUE_TAG(LcTagIntLtNat32Array, 115, "LtNat32Array", 24, 0x07040000)
LC_VALUE_TAG(LcTagIntLtInt32Array, 116, "LtInt32Array", 23, 0x07040000)
LC_VALUE_TAG(LcTagIntLtFloatArray, 117, "LtFloatArray", 25, 0x07040000)
LC_VALUE_TAG(LcTagIntLtDoubleArray, 118, "LtDoubleArray", 26, 0x07040000)
LC_VALUE_TAG(LcTagIntLtEnumArray, 119, "LtEnumArray", 27, 0x07040000)
LC_VALUE_TAG(LcTagIntLtBitfieldArray, 120, "LtBitfieldArray", 41, 0x07040000)
LC_VALUE_TAG(LcTagIntLtStringArray, 121, "LtStringArray", 32, 0x07040000)
LC_VALUE_TAG(LcTagIntBinaryCode, 32, "BinaryCode", 47, 0)
LC_VALUE_TAG(LcTagIntStringCode, 33, "TextCode", 10, 0)
#undef LC_VALUE_TAG

// 1 when code names a value tag of the archive module, whose handed-up
// records hold one LtData; 0 for any other tag (images, shaders, views,
// wrappers, elements kept unread) and for a code no tag has.
int RlArchiveIsValueTagCode(int32_t code);
