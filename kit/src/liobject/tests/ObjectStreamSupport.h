// Object streams written in memory and read back, for the object module's
// tests: records written through the IO manager into a store, a stream
// written by a function and opened for reading, where its first object
// begins, a copy with one word replaced, a read of one data object from
// bytes, and emission sets made and destroyed through the pro module's
// callbacks.
#pragma once

#include "../../lirlaio/tests/CallerStore.h"
#include "LcTagIntObjects.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lisystem.h"

#include <gtest/gtest.h>

#include <vector>

using ByteVector = std::vector<unsigned char>;

inline LtObject Record(LtNat32 kind)
{
    LtObject o{};
    o.kind = kind;
    return o;
}

// Writes the records into a store through the IO manager.
inline CallerStore WriteRecords(const std::vector<LtObject> &records)
{
    CallerStore store;
    EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
    for (const LtObject &r : records)
        EXPECT_EQ(LiObjectWrite(&store, &r), 0u) << r.kind;
    EXPECT_EQ(LiObjectClose(&store), 0u);
    store.at = 0;
    return store;
}

// Writes objects with LiDataObjectWrite into a memory stream and opens it
// for reading.
struct Written
{
    ByteVector bytes;
    RlObjectStream *reader = nullptr;
    ~Written()
    {
        if (reader)
            RlObjectStreamClose(reader, false);
    }
    template <typename F>
    explicit Written(F write)
    {
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        write(w);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        bytes.assign(RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        Open();
    }
    void Open()
    {
        if (reader)
            RlObjectStreamClose(reader, false);
        reader = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(reader, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        EXPECT_EQ(RlObjectStreamHeader(reader), 0u);
    }
};

// Where the first object of a written stream begins.
inline size_t FirstObject()
{
    return 16 + 1024 + 4 + 12 * size_t{RlObjectRegistryCount()};
}

// A copy of the stream with the word at `at` (counted in stored bytes)
// replaced, through the stream's permutation.
inline ByteVector WithWord(const Written &w, size_t at, LtNat32 word)
{
    ByteVector damaged = w.bytes;
    const unsigned char *forward = RlObjectStreamForward(w.reader);
    for (int i = 0; i < 4; ++i)
        damaged[at + i] = forward[static_cast<unsigned char>(word >> (24 - 8 * i))];
    return damaged;
}

inline LtStatus ReadFrom(ByteVector &bytes, LtNat32 code, void *target)
{
    RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    LtStatus status = RlObjectStreamHeader(r);
    if (status == 0)
        status = LiDataObjectRead(code, target, r);
    RlObjectStreamClose(r, false);
    return status;
}

inline void *MakeSet(std::vector<double> thetas, std::vector<double> phis, std::vector<double> values,
                     LtNat32 extras)
{
    // The constructor copies the arrays.
    auto create = reinterpret_cast<RlEmissionSetCreateFunc>(LiCallBackGet(0x4C000B));
    return create(static_cast<LtNat32>(thetas.size()), thetas.data(), static_cast<LtNat32>(phis.size()),
                  phis.data(), values.data(), extras);
}

inline void DestroySet(void *set)
{
    reinterpret_cast<RlEmissionSetDestroyFunc>(LiCallBackGet(0x4C000C))(set);
}
