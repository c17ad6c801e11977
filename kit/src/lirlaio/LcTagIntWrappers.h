// The wrapper tags: they carry another value instead of one of their own.
// "Null" stands for an absent value of any tag; "EmbeddedLOB" carries one
// object of the object module as an object stream in a byte block;
// "EncryptedData" carries one element as a complete nested binary archive.
// The last two hand the wrapped value up under its own tag code, so the
// parent element never sees the wrapper.
#pragma once

#include "LcTagIntBase.h"

#include <cstddef>

// The value of an "EmbeddedLOB" element when writing: the object's kind,
// a spare word and the object. Its identity for sharing is the object, at
// the place of an archive value record's value.
struct RlArchiveEmbeddedObject
{
    LtNat32 kind;
    LtNat32 spare;
    void *object;
};
static_assert(offsetof(RlArchiveEmbeddedObject, object) == offsetof(RlArchiveValue, value));

// The value of an "EncryptedData" element when writing: the element to wrap.
struct RlArchiveWrappedValue
{
    LtNat32 code;
    void *value;
};

// The object stream's byte callbacks while an embedded object is written
// or read; the stream handle is an LcGrowBuffer.
LtStatus RlArchiveLobWriteBytes(const void *bytes, LtNat32 length, void *handle);
LtStatus RlArchiveLobReadBytes(void *bytes, LtNat32 length, void *handle);

class LcTagIntNull : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 0xFFFFFB;
    LcTagIntNull();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    // The value is the absent element's tag code, not a pointer.
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    void ValueFree(RlArchiveValue *) override {}
};

class LcTagIntEmbeddedLOB : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 34;
    LcTagIntEmbeddedLOB();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    // The element hands the object up under the object's own tag code; a
    // record that still names this tag frees through the object's kind.
    void ValueFree(RlArchiveValue *record) override;
};

class LcTagIntEncryptedData : public LcTagIntBase
{
public:
    static constexpr LtNat32 kCode = 0xFFFFFE;
    // Wrapped archives nest no deeper than this while being read.
    static constexpr int kMaxDepth = 8;
    LcTagIntEncryptedData();
    LtStatus ReadBegin(LcElementFrame *element) override;
    LtStatus ReadEnd(LcElementFrame *element, LtStatus elementStatus) override;
    LtStatus Write(LcWriter *writer, void *value, LcTagAttributes *attributes) override;
    // Frees a wrapped pair through the tag class of the wrapped code.
    void ValueFree(RlArchiveValue *record) override;
};
