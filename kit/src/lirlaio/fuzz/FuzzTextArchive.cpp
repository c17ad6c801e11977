// Text archives of any content read through the libxml2 parser into the
// object reader, with a tag that declares every value type: no read
// outside a buffer, no hang, no leak, and every value handed back freed.
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcGrowBuffer.h"
#include "LcObjectReader.h"
#include "LcTagAttributes.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "lirlaio.h"

namespace
{

// Registration and WriteRec must use the same code, so that a value is written under the tag that
// reads it.
constexpr LtNat32 kProbe = 0x170020;

LtStatus BeginNothing(LcElementFrame *)
{
    return 0;
}

// Hands up a copy of the attributes the element carried.
LtStatus EndRec(LcElementFrame *element, LtStatus status)
{
    // A failed element leaves before the allocation, so there is nothing to free.
    if (status & 2)
        return status;
    auto *rec = new LcTagAttributes;
    // An element without attributes still hands up an empty set, so the record's value is not
    // null.
    if (LcTagAttributes *read = RlArchiveElementGetAttributes(element))
        rec->CopyFrom(*read);
    return RlArchiveElementReturnValue(element, rec);
}

LtStatus WriteRec(LcWriter *writer, void *, LcTagAttributes *attributes)
{
    return RlArchiveWriterBeginElement(writer, kProbe, attributes);
}

void FreeRec(RlArchiveValue *record)
{
    // The value is untyped in the record; the cast must name the type that EndRec and ShareRec
    // allocate.
    delete static_cast<LcTagAttributes *>(record->value);
    record->value = nullptr;
}

// Makes a second full set rather than sharing the pointer, because FreeRec deletes the value of
// each record it is given.
void *ShareRec(RlArchiveValue *record)
{
    auto *copy = new LcTagAttributes;
    copy->CopyFrom(*static_cast<LcTagAttributes *>(record->value));
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static initialiser runs once per process, so the modules and the probe tag stay
    // registered for all later inputs.
    static const int started = [] {
        LiSystemInitialise();
        LiInstallModule(LiEntryMemory);
        LiInstallModule(LiEntryCrypto);
        LiInstallModule(LiEntryRLAIO);
        LiSystemStart();
        // Must follow the archive module's start: its parser slots begin with defaults that only
        // post a diagnostic and return 2.
        TkXmlParserInstall();
        LcTagIntBase *probe = RlArchiveUserTagRegister(kProbe, "RenderStyleEntity", BeginNothing, EndRec,
                                                       WriteRec, FreeRec, ShareRec, nullptr, nullptr);
        const struct
        {
            LtNat32 number;
            const char *name;
            LtNat32 type;
        } args[] = {{1, "style_flags", 39},
                    {2, "i", 1},
                    {3, "n", 2},
                    {4, "b", 6},
                    {5, "d", 4},
                    {6, "v", 8},
                    {7, "q", 31},
                    {8, "m", 44},
                    {9, "s", 10},
                    {10, "ia", 23},
                    {11, "na", 24},
                    {12, "da", 26},
                    {13, "sa", 32},
                    {14, "by", 47},
                    {15, "any", 0},
                    {16, "e", 45},
                    {17, "f", 3},
                    {0, nullptr, 10}};
        for (const auto &a : args)
            RlArchiveUserTagAddArg(probe, a.number, a.name, a.type);
        return 1;
    }();
    (void)started;
    // The largest input read is 16777215 bytes, which also keeps the cast to LtNat32 below
    // lossless.
    if (size > 0xFFFFFF)
        return 0;
    auto *source = new LcDataSourceMemory(1);
    source->Buffer()->Write(data, static_cast<LtNat32>(size));
    {
        // The inner scope destroys the reader while the source it reads from is still held.
        LcObjectReader reader;
        if (reader.Start(source) == 0)
            reader.Run(nullptr);
        // Taken whatever Start and Run returned, since a read that fails midway may still have
        // left a value to free.
        RlArchiveValue result = reader.TakeResult();
        LcValueRing::FreeValue(result);
    }
    source->Release();
    return 0;
}
