// What the fuzz targets that read objects of the tagged archive through
// the IO manager share: the input as the IO manager's byte source, read as
// an archive in either form, each object read handed to the target or
// freed.
#pragma once

#include "../../liiomgr/fuzz/FuzzInput.h"
#include "LcValueRing.h"
#include "TkXmlTextParser.h"
#include "liiomgr.h"
#include "limemman.h"
#include "lirlaio.h"

// Hands the IO manager a FuzzInput's callbacks and reads it as an archive;
// input opening with markup is read as a text archive.
inline void FuzzArchiveReadInstall()
{
    LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(FuzzInputRead));
    LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(FuzzInputRefuseWrite));
    LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(FuzzInputSeek));
    TkXmlParserInstall();
    // The IO manager's archive mode: every read goes to the tagged archive,
    // never first to the object stream.
    constexpr LtNat32 kArchiveMode = 3;
    LtData mode{};
    mode.type = LtTypeEnum;
    mode.value.n32 = kArchiveMode;
    LiControlSet(0x950001, &mode);
}

// Frees an object a read handed back: a string, or the value of the record
// its kind maps to.
inline void FuzzArchiveObjectFree(const LtObject &object)
{
    if (object.kind == 6) {
        LiDeallocate(const_cast<char *>(object.value.str));
    } else if (object.byPointer && object.value.ptr) {
        RlArchiveValue record;
        record.code = rlaio::RlArchiveTagForObjectKind(object.kind);
        record.value = object.value.ptr;
        LcValueRing::FreeValue(record);
    }
}

// Reads the objects of an input in turn until the archive ends or a read
// fails. An object of `kind` with a value goes to `take`, which owns it
// from then on; every other is freed. Inputs above 16 MiB are passed over.
template <typename Take>
inline void FuzzArchiveReadEach(const uint8_t *data, size_t size, LtNat32 kind, Take take)
{
    if (size > 0xFFFFFF)
        return;
    FuzzInput in{data, size, 0};
    if (LiObjectOpen(&in, 1) == 0) {
        // Each read takes one value of a finite root.
        for (;;) {
            LtObject object{};
            const LtStatus status = LiObjectRead(&in, &object);
            if (object.kind == 9 || (status & 2))
                break;
            if (object.kind == kind && object.value.ptr)
                take(object.value.ptr);
            else
                FuzzArchiveObjectFree(object);
        }
    }
    LiObjectClose(&in);
}
