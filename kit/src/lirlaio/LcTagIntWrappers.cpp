/*
 * Implements three tags whose element stands for some other value: a null that carries only a tag
 * code, a kit object held as object-stream bytes, and a value held as the bytes of a nested
 * archive. Reading hands up the inner value under the inner code, so the receiver does not see the
 * wrapper. The object tag points the shared byte callbacks at a memory buffer and must put them
 * back. The nested tag runs a whole writer or reader over a memory source, with a depth count
 * bounding recursion on reading.
 */
#include "LcTagIntWrappers.h"
#include "LcArchiveOptions.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "LcWriter.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <optional>

namespace
{

typedef LtStatus (*OpenFunc)(void *stream, LtNat32 mode);
typedef LtStatus (*CloseFunc)(void *stream);
typedef LtStatus (*WriteFunc)(void *stream, const LtObject *object);
typedef LtStatus (*ReadFunc)(void *stream, LtObject *object);
typedef LtObjectFunc (*GetFuncFunc)(LtNat32 kind, LtNat32 which);
typedef LtStatus (*ReadBytesFunc)(void *bytes, LtNat32 length, void *handle);
typedef LtStatus (*WriteBytesFunc)(const void *bytes, LtNat32 length, void *handle);
typedef void (*DeallocateFunc)(void *object);

constexpr LtNat32 kOpen = 0x70041D, kClose = 0x70041C, kWriteObject = 0x700007, kReadObject = 0x700008,
                  kGetFunc = 0x700410;
constexpr LtNat32 kReadBytes = 0x950001, kWriteBytes = 0x950002;
// The back ends' own slots behind those two: the object stream's and the
// archive's.
constexpr LtNat32 kStreamReadBytes = 0x700002, kArchiveReadBytes = 0x960002, kStreamWriteBytes = 0x700001,
                  kArchiveWriteBytes = 0x960001;

// Hands the IO manager's byte callback (both back ends) the embedded
// object's buffer for as long as it lives, and gives each back end its own
// callback back: the IO manager answers the object stream's when the two
// differ, and putting that back through the IO manager would hand it to the
// archive as well.
class BytesSwap
{
public:
    // Both old callbacks are read in the initialiser list, before the body installs the buffer's;
    // read any later, they would be the replacement, and the destructor would restore nothing.
    BytesSwap(LtNat32 user, LtNat32 stream, LtNat32 archive, LtFunc buffer)
        : m_stream(stream), m_archive(archive), m_savedStream(LiCallBackGet(stream)),
          m_savedArchive(LiCallBackGet(archive))
    {
        LiCallBackSet(user, buffer);
    }
    ~BytesSwap()
    {
        LiCallBackSet(m_stream, m_savedStream);
        LiCallBackSet(m_archive, m_savedArchive);
    }
    BytesSwap(const BytesSwap &) = delete;
    BytesSwap &operator=(const BytesSwap &) = delete;

private:
    LtNat32 m_stream, m_archive;
    LtFunc m_savedStream, m_savedArchive;
};

template <typename F>
F Fetch(LtNat32 slot)
{
    return reinterpret_cast<F>(LiCallBackGet(slot));
}

// How deep "EncryptedData" elements are being read on this thread.
thread_local int t_wrappedDepth = 0;

// The byte block of a buffer as an owned byte-array record; the buffer lets
// go of its bytes.
LtData TakeBytes(LcGrowBuffer &buffer)
{
    LtData bytes{};
    bytes.type = 47;
    bytes.value.arr.count = buffer.Length();
    bytes.value.arr.elements = const_cast<unsigned char *>(buffer.Data());
    // An empty buffer gives count 0 with a null pointer, and whatever it holds is freed here.
    // Otherwise Detach comes after the pointer and length are read, and the new record becomes the
    // only owner.
    if (buffer.Length() == 0) {
        buffer.FreeData();
        bytes.value.arr.elements = nullptr;
    } else {
        buffer.Detach();
    }
    return bytes;
}

// The buffer has lost its bytes whether or not this succeeds, so on failure they are freed here
// and a caller cannot retry.
LtStatus SetBytes(LcTagAttributes *attributes, LcGrowBuffer &buffer)
{
    LtData bytes = TakeBytes(buffer);
    LtStatus status = RlArchiveAttributeSet(attributes, 0, &bytes, 1);
    if (status != 0)
        LcTagAttrValue::FreeData(bytes);
    return status;
}

} // namespace

// The object stream's byte callbacks while an embedded object is written or
// read: the stream handle is the buffer.
LtStatus RlArchiveLobWriteBytes(const void *bytes, LtNat32 length, void *handle)
{
    if (!handle || (!bytes && length))
        return 0x20000012;
    return static_cast<LcGrowBuffer *>(handle)->Write(bytes, length);
}

// Reads from the buffer's current position. With 10 bytes held and 8 consumed, a request for 2
// succeeds and one for 4 returns 2 without consuming anything. A zero-length request succeeds
// without calling Read.
LtStatus RlArchiveLobReadBytes(void *bytes, LtNat32 length, void *handle)
{
    if (!handle)
        return 0x20000012;
    auto *buffer = static_cast<LcGrowBuffer *>(handle);
    // A read past the end is a failure, never a short read.
    if (uint64_t(buffer->Length()) - buffer->ReadPosition() < length)
        return 2;
    return length ? buffer->Read(bytes, length) : 0;
}

LcTagIntNull::LcTagIntNull() : LcTagIntBase(static_cast<int32_t>(kCode), "Null", 0x07040000)
{
    if (TableValid())
        DeclareArg(1, "tag", LtTypeNat32);
}

LtStatus LcTagIntNull::ReadBegin(LcElementFrame *element)
{
    return element ? 0 : 0x20000012;
}

LtStatus LcTagIntNull::ReadEnd(LcElementFrame *element, LtStatus)
{
    if (!element)
        return 0x20000012;
    LtData *tag = RlArchiveElementGetAttribute(element, 1, 1);
    if (!tag)
        return 2;
    // The value handed up is null; only the code tells what kind of value was absent. A stored
    // 0x01000041 becomes 0x41, as the low 24 bits alone form the code.
    return RlArchiveElementReturnValueAs(element, static_cast<int32_t>(tag->value.n32 & 0xFFFFFF), nullptr);
}

// Here value is not an address but the tag code itself cast to a pointer, so a code of 0 is
// refused by the null test. Passing 65 writes tag 65, which ReadEnd hands up as code 65 with no
// value.
LtStatus LcTagIntNull::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    LtData code{};
    code.type = LtTypeNat32;
    code.value.n32 = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value));
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &code, 0);
    return status | RlArchiveWriterBeginElement(writer, kCode, attributes);
}

LcTagIntEmbeddedLOB::LcTagIntEmbeddedLOB() : LcTagIntBase(static_cast<int32_t>(kCode), "EmbeddedLOB", 0)
{
    if (TableValid()) {
        DeclareArg(0, nullptr, 47);
        DeclareArg(1, "tag", LtTypeNat32);
    }
}

LtStatus LcTagIntEmbeddedLOB::ReadBegin(LcElementFrame *element)
{
    return element ? 0 : 0x20000012;
}

LtStatus LcTagIntEmbeddedLOB::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto open = Fetch<OpenFunc>(kOpen);
    auto close = Fetch<CloseFunc>(kClose);
    auto write = Fetch<WriteFunc>(kWriteObject);
    if (!open || !close || !write)
        return 0x40000102;
    auto *record = static_cast<RlArchiveEmbeddedObject *>(value);
    auto *buffer = new LcGrowBuffer(0x10000, 0x10000);
    if (!buffer)
        return 0x20000006;
    std::optional<BytesSwap> swap(std::in_place, kWriteBytes, kStreamWriteBytes, kArchiveWriteBytes,
                                  reinterpret_cast<LtFunc>(RlArchiveLobWriteBytes));
    LtObject object{};
    object.kind = record->kind;
    object.value.ptr = record->object;
    object.byPointer = 1;
    LtStatus status = open(buffer, 2);
    if (status == 0) {
        status |= write(buffer, &object);
        status |= close(buffer);
    }
    // Nothing is set on the element unless open, write and close all returned 0, so a partly
    // written object does not reach the archive.
    if (status == 0) {
        LtData kind{};
        kind.type = LtTypeNat32;
        // ReadEnd does not consult this kind; it takes the one found in the object stream.
        kind.value.n32 = record->kind & 0xFFFFFF;
        status |= RlArchiveAttributeSet(attributes, 1, &kind, 0);
        status |= SetBytes(attributes, *buffer);
        status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    }
    delete buffer;
    swap.reset();
    return status;
}

// Turns the content bytes back into an object, then hands it up under the tag code that matches
// its kind. An element without content succeeds and hands up nothing.
LtStatus LcTagIntEmbeddedLOB::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    auto open = Fetch<OpenFunc>(kOpen);
    auto close = Fetch<CloseFunc>(kClose);
    auto read = Fetch<ReadFunc>(kReadObject);
    if (!open || !close || !read)
        return 0x40000102;
    if (elementStatus & 2)
        return elementStatus;
    LtData *content = RlArchiveElementGetAttribute(element, 0, 1);
    if (!content)
        return 0;
    auto *buffer = new LcGrowBuffer;
    if (!buffer)
        return 0x20000006;
    LtStatus status = buffer->Attach(content->value.arr.elements, content->value.arr.count);
    if (status != 0) {
        delete buffer;
        return status;
    }
    LtObject object{};
    {
        // The swap covers open, read and close only, so the callbacks are back in place before the
        // object is matched to a tag and handed on.
        const BytesSwap swap(kReadBytes, kStreamReadBytes, kArchiveReadBytes,
                             reinterpret_cast<LtFunc>(RlArchiveLobReadBytes));
        status = open(buffer, 1);
        if (!(status & 2)) {
            status |= read(buffer, &object);
            status |= close(buffer);
        }
    }
    delete buffer;
    if (status & 2)
        return status;
    LtNat32 kind = object.kind & 0xFFFFFF;
    int32_t code = rlaio::RlArchiveTagForObjectKind(kind);
    // No tag stands for this kind, so a later ValueFree could not find the deallocator from a
    // code; the object is freed here instead, if the kit offers a function for it.
    if (code < 0) {
        auto getFunc = Fetch<GetFuncFunc>(kGetFunc);
        auto deallocate = getFunc ? reinterpret_cast<DeallocateFunc>(getFunc(kind, 4)) : nullptr;
        if (deallocate && object.value.ptr)
            deallocate(object.value.ptr);
        return 2;
    }
    return status | RlArchiveElementReturnValueAs(element, code, object.value.ptr);
}

void LcTagIntEmbeddedLOB::ValueFree(RlArchiveValue *record)
{
    if (!record || !record->value)
        return;
    // The record has the object's own tag code, not the wrapper's, and mapping it back to a kind
    // is what finds the deallocator.
    LtNat32 kind = rlaio::RlArchiveObjectKindForTag(record->code);
    auto getFunc = Fetch<GetFuncFunc>(kGetFunc);
    auto deallocate = getFunc && kind ? reinterpret_cast<DeallocateFunc>(getFunc(kind, 4)) : nullptr;
    if (deallocate)
        deallocate(record->value);
    record->value = nullptr;
}

LcTagIntEncryptedData::LcTagIntEncryptedData() : LcTagIntBase(static_cast<int32_t>(kCode), "EncryptedData", 0)
{
    if (TableValid()) {
        DeclareArg(0, nullptr, 47);
        DeclareArg(1, "type", LtTypeString);
    }
}

LtStatus LcTagIntEncryptedData::ReadBegin(LcElementFrame *element)
{
    return element ? 0 : 0x20000012;
}

LtStatus LcTagIntEncryptedData::Write(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    if (!writer || !value)
        return 0x40000012;
    auto *pair = static_cast<RlArchiveWrappedValue *>(value);
    LcTagIntBase *tag = RlArchiveTagFind(pair->code);
    if (!tag)
        return 0x20000012;
    auto *source = new LcDataSourceMemory;
    if (!source || !source->Buffer()) {
        if (source)
            source->Release();
        return 0x20000006;
    }
    RlArchiveBinaryOptions options;
    // The nested archive takes the binary options in force, whatever form the outer writer has.
    RlArchiveGetBinaryOptions(&options);
    LtStatus status = 0;
    {
        // The writer lives in an inner scope so that it is gone before SetBytes takes the bytes
        // out of the source's buffer.
        LcObjectWriter nested;
        status |= nested.Start(source, options);
        if (status == 0) {
            // The nested archive has no root: its one element is the value.
            status |= nested.Write(pair->value, pair->code);
            status |= nested.Finish();
        }
    }
    if (status == 0) {
        LtData type{};
        type.type = LtTypeString;
        type.value.str = "element";
        status |= RlArchiveAttributeSet(attributes, 1, &type, 0);
        status |= SetBytes(attributes, *source->Buffer());
        status |= RlArchiveWriterBeginElement(writer, kCode, attributes);
    }
    source->Release();
    return status;
}

LtStatus LcTagIntEncryptedData::ReadEnd(LcElementFrame *element, LtStatus elementStatus)
{
    if (!element)
        return 0x20000012;
    if (elementStatus & 2)
        return elementStatus;
    LtData *content = RlArchiveElementGetAttribute(element, 0, 1);
    if (!content)
        return 0;
    // A wrapper inside a wrapper inside ... stops at the cap.
    if (t_wrappedDepth >= kMaxDepth)
        return 2;
    auto *source = new LcDataSourceMemory;
    if (!source || !source->Buffer()) {
        if (source)
            source->Release();
        return 0x20000006;
    }
    LtStatus status = 0;
    if (content->value.arr.count)
        status = source->Buffer()->Write(content->value.arr.elements, content->value.arr.count);
    RlArchiveValue result;
    if (status == 0) {
        // Raised only while the nested reader runs: an outermost wrapper is checked at 0, one
        // directly inside it at 1. The count is per thread, so the cap relies on nested elements
        // being read on the calling thread.
        ++t_wrappedDepth;
        LcObjectReader nested;
        status |= nested.Start(source);
        if (status == 0) {
            status |= nested.Run(nullptr);
            // Taken even when Run failed, so that a partial result belongs to this call and is
            // freed below.
            result = nested.TakeResult();
            status |= nested.Stop();
        }
        --t_wrappedDepth;
    }
    source->Release();
    if (status & 2) {
        LcValueRing::FreeValue(result);
        return status;
    }
    // The inner value goes up under its own code. If the element refuses it, it is still owned
    // here and has to be freed.
    LtStatus handed = RlArchiveElementReturnValueAs(element, result.code, result.value);
    if (handed != 0)
        LcValueRing::FreeValue(result);
    return status | handed;
}

void LcTagIntEncryptedData::ValueFree(RlArchiveValue *record)
{
    if (!record || !record->value)
        return;
    auto *pair = static_cast<RlArchiveWrappedValue *>(record->value);
    // A temporary record pairs the inner value with its own code, so it is freed as that kind of
    // value rather than as a wrapper.
    RlArchiveValue wrapped;
    wrapped.code = static_cast<int32_t>(pair->code);
    wrapped.value = pair->value;
    LcValueRing::FreeValue(wrapped);
    record->value = nullptr;
}
