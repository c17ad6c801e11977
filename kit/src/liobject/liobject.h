// The object module: the older of the kit's persistence back ends. An
// object stream is a short header ("LiOb", three words, 256 seed words)
// followed by data objects whose bytes pass through a byte permutation
// rebuilt from the stored seeds, so a reader needs no key. Every word is
// stored most significant byte first, whatever the host's byte order.
#pragma once

#include "limemman.h"
#include "lisystem.h"

#include <cstdint>

struct RlObjectStream;

// Caller byte sink and source (callbacks 0x700001 and 0x700002); a source
// called with a null buffer skips length bytes.
typedef LtStatus (*RlObjectSinkFunc)(const void *bytes, LtNat32 length, void *handle);
typedef LtStatus (*RlObjectSourceFunc)(void *buffer, LtNat32 length, void *handle);
// Called with header word 1 and the 256 seed words, which it may change
// (callback 0x700003); tests fix the permutation through it.
typedef void (*RlObjectSeedHookFunc)(LtNat32 headerWord, LtNat32 *seeds);

// Sets or gets the module's caller functions 0x700001 to 0x700003; a null
// function restores the default. 2 for any other code.
LtStatus RlObjectCallBackSet(LtNat32 code, LtFunc function);
LtFunc RlObjectCallBackGet(LtNat32 code);

// Mode flags of RlObjectStreamCreate.
constexpr LtNat32 kObjectStreamRead = 1;
constexpr LtNat32 kObjectStreamWrite = 2;

// Most type records a header may hold, and the highest version a record
// may carry.
constexpr LtNat32 kObjectStreamMaxTypes = 999;
constexpr LtNat32 kObjectStreamMaxVersion = 999;
// The first value of an object's checksum.
constexpr LtNat32 kObjectChecksumSeed = 13;

RlObjectStream *RlObjectStreamCreate(LtNat32 modeFlags);
void RlObjectStreamDestroy(RlObjectStream *stream);
// Backings: a memory stream reads a copy-free view of bytes (the stream
// takes ownership only when ownBuffer is set); a file stream an open C
// file; a caller stream the module's sink and source with handle.
LtStatus RlObjectStreamSetMemory(RlObjectStream *stream, unsigned char *bytes, LtNat32 length,
                                 bool ownBuffer);
LtStatus RlObjectStreamSetFile(RlObjectStream *stream, FILE *file, bool closeFile);
LtStatus RlObjectStreamSetCaller(RlObjectStream *stream, void *handle);

LtStatus RlObjectStreamHeader(RlObjectStream *stream);
LtStatus RlObjectStreamWrite(const void *bytes, LtNat32 length, RlObjectStream *stream);
LtStatus RlObjectStreamRead(void *buffer, LtNat32 length, RlObjectStream *stream);
LtStatus RlObjectStreamWriteInt32(LtNat32 value, RlObjectStream *stream);
LtStatus RlObjectStreamReadInt32(LtNat32 *value, RlObjectStream *stream);
LtStatus RlObjectStreamSkip(RlObjectStream *stream, LtNat32 count);
LtStatus RlObjectReadTypeCode(LtNat32 *code, bool peek, RlObjectStream *stream);
LtStatus RlObjectStreamNextType(LtNat32 *code, RlObjectStream *stream);
LtStatus RlObjectStreamGetTypeInfo(RlObjectStream *stream, LtNat32 typeCode, LtNat32 *packedSize,
                                   LtNat32 *version);
RlObjectStream *RlObjectStreamCreateSide(unsigned char *buffer, LtNat32 size, RlObjectStream *parent);
LtStatus RlObjectStreamCloseSide(RlObjectStream *side, bool freeBuffer, RlObjectStream *parent);
LtStatus RlObjectStreamClose(RlObjectStream *stream, bool freeBuffer);
LtNat32 RlObjectStreamLength(RlObjectStream *stream);
unsigned char *RlObjectStreamBuffer(RlObjectStream *stream);
LtStatus RlObjectStreamSetPermute(RlObjectStream *stream, bool on);
LtStatus RlObjectStreamSkipToEnd(RlObjectStream *stream);
// Writes the end marker, an object of type 9 holding 0, with its checksum.
LtStatus RlObjectStreamWriteEnd(RlObjectStream *stream);

// The bytes a length word or a count read from the stream may still
// claim: what is left of a memory or file stream, a fixed cap for a caller
// source whose length is unknown.
LtNat32 RlObjectStreamRemaining(RlObjectStream *stream);
// The checksum of bytes as stored: seed plus each byte shifted left by its
// index modulo 24, in 32-bit arithmetic.
LtNat32 RlObjectChecksum(const unsigned char *bytes, size_t length);
// Resets the running checksum of a read stream to the seed.
void RlObjectStreamResetChecksum(RlObjectStream *stream);
LtNat32 RlObjectStreamChecksum(RlObjectStream *stream);
LtStatus RlObjectStreamReadStatus(RlObjectStream *stream);
bool RlObjectStreamEndSeen(RlObjectStream *stream);
// The byte permutation of a stream: forward maps a byte to its stored form.
const unsigned char *RlObjectStreamForward(RlObjectStream *stream);
// Builds the forward and inverse permutations from 256 seed words with the
// published ISAAC generator, as every reader does.
void RlObjectPermutationBuild(const LtNat32 *seeds, unsigned char *forward, unsigned char *inverse);

// Data object types. A type code's low 24 bits are the type number; bit
// 0x1000000 makes it a pointer to a shared object, bit 0x2000000 asks for
// the object to be stored compressed; 0x800000 is the array type.
constexpr LtNat32 kObjectPointer = 0x1000000;
constexpr LtNat32 kObjectCompressed = 0x2000000;
constexpr LtNat32 kObjectArray = 0x800000;
// The status bit of an object skipped in whole or in part.
constexpr LtStatus kObjectSkipped = 0x20000000;

struct RlObjectType;
typedef LtStatus (*RlObjectFullWriteFunc)(LtNat32 outerCode, LtNat32 code, void *object,
                                          RlObjectStream *stream);
typedef LtStatus (*RlObjectFullReadFunc)(LtNat32 outerCode, LtNat32 code, void *target, LtNat32 storedVersion,
                                         RlObjectStream *stream);
typedef LtStatus (*RlObjectSimpleWriteFunc)(void *object, RlObjectStream *stream);
typedef LtStatus (*RlObjectSimpleReadFunc)(void *target, RlObjectStream *stream);
typedef void *(*RlObjectAllocatorFunc)(LtNat32 size);
typedef void (*RlObjectDeallocatorFunc)(void *memory);
typedef void *(*RlObjectReferenceFunc)(void *object);

LtStatus RlObjectTypeDeclare(LtNat32 code, LtNat32 version, LtNat32 memberCount, const LtNat32 *memberCodes,
                             const LtNat32 *memberCounts, const LtNat32 *memberOffsets,
                             const LtNat32 *memberSince, LtNat32 declaredSize);
RlObjectType *RlObjectTypeFind(LtNat32 number);
LtStatus RlObjectTypeSetAllocator(LtNat32 code, RlObjectAllocatorFunc allocator,
                                  RlObjectDeallocatorFunc deallocator);
LtStatus RlObjectTypeSetWriteFunc(LtNat32 code, RlObjectFullWriteFunc full, RlObjectSimpleWriteFunc simple);
LtStatus RlObjectTypeSetReadFunc(LtNat32 code, RlObjectFullReadFunc full, RlObjectSimpleReadFunc simple);
LtStatus RlObjectTypeSetReference(LtNat32 code, RlObjectReferenceFunc reference);
LtStatus RlObjectTypeSetDepthLimit(LtNat32 code, LtNat32 limit);
// How a reader holds the shared object that the last read of its type
// handed it: made by that read (the stream's ids lead to it), and its own
// to free (made, or a copy of one met again; one met again while the
// stream skips is the object itself, which its first holder frees).
struct RlObjectHolding
{
    bool made = false;
    bool own = false;
};
RlObjectHolding RlObjectLastHolding(LtNat32 code, RlObjectStream *stream);
// Withdraws a shared object that a read made from the stream's ids before
// its reader frees it: a later mention of it then fails instead of handing
// out the freed object.
void RlObjectStreamWithdraw(LtNat32 code, const void *object, RlObjectStream *stream);
// The deepest a type's objects nested since the last call (kept so the
// bound on nesting can be checked); the count starts again from 0.
LtNat32 RlObjectTypeDeepest(LtNat32 code);
// The number of declared types, as every stream header lists them.
LtNat32 RlObjectRegistryCount();
// Makes the registry with the built-in types (under the registry's lock)
// unless it exists.
void RlObjectRegistryInitialise();
// Frees every type record; the built-in types come back on the next use.
void RlObjectRegistryTerminate();

// A built-in type with a codec of its own, declared with the registry.
struct RlObjectCodecType
{
    LtNat32 code, version, declaredSize, packedSize, flags;
    RlObjectSimpleWriteFunc simpleWrite;
    RlObjectSimpleReadFunc simpleRead;
    RlObjectFullWriteFunc fullWrite;
    RlObjectFullReadFunc fullRead;
    RlObjectAllocatorFunc allocator;
    RlObjectDeallocatorFunc deallocator;
    RlObjectReferenceFunc reference;
};
const RlObjectCodecType *RlObjectCodecTypes(size_t *count);

LtStatus RlObjectWrite(RlObjectType *outer, LtNat32 code, void *object, RlObjectStream *stream);
LtStatus RlObjectRead(RlObjectType *outer, LtNat32 code, void *target, RlObjectStream *stream);
// One object in element form (no type code word; the length word of a
// variable-size type after the id), as array elements are stored.
LtStatus RlObjectWriteElement(RlObjectType *outer, RlObjectType *type, LtNat32 code, void *object,
                              RlObjectStream *stream);
LtStatus RlObjectReadElement(RlObjectType *outer, RlObjectType *type, LtNat32 code, LtNat32 storedLength,
                             LtNat32 storedVersion, void *target, RlObjectStream *stream);

// An array object: the count, the element type code (it may carry the
// pointer flag) and the elements, from the array type's allocator.
struct RlObjectArray
{
    LtNat32 count;
    LtNat32 elementCode;
    void *data;
};

LI_EXPORT LtStatus LiDataObjectWrite(LtNat32 code, void *object, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectRead(LtNat32 code, void *target, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectReadAny(LtNat32 *code, void **object, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectWriteBytes(const void *bytes, LtNat32 length, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectReadBytes(void *buffer, LtNat32 length, RlObjectStream *stream);
LI_EXPORT LtStatus LiDataObjectCompress(const void *bytes, LtNat32 length, unsigned char **out,
                                        LtNat32 *outLength);
LI_EXPORT LtStatus LiDataObjectDecompress(const void *bytes, LtNat32 length, void *destination,
                                          LtNat32 capacity);
LI_EXPORT LtNat32 LiDataObjectGetVersion(RlObjectStream *stream, LtNat32 code);
// Frees an array's elements through the array type's deallocator and
// clears it; a null array is accepted.
LI_EXPORT LtStatus LiDataObjectDeallocateArray(RlObjectArray *array);
LI_EXPORT LtStatus LiObjectSetFlags(LtNat32 code, LtNat32 flags);
LI_EXPORT LtNat32 LiObjectGetFlags(LtNat32 code);
LI_EXPORT LtStatus LiObjectSetCallBack(LtNat32 code, LtFunc readDone, LtFunc preWrite);
LI_EXPORT LtStatus LiObjectGetCallBack(LtNat32 code, LtFunc *readDone, LtFunc *preWrite);
LI_EXPORT LtStatus LiObjectResetPointerTable(LtNat32 code, LtNat32 buckets);
// The module's entry (module 112, "liobject").
LI_EXPORT LtStatus LiEntryObject(LtNat32 query, LtData *answer);
// Clears the first word of the module's journal object record and returns
// the record.
LI_EXPORT void *LiJournalObjectCreate();
// Geometry codecs by version: 2 when the version is registered already;
// getting an unregistered version gives 258 and clears the outputs.
LI_EXPORT LtStatus LiGeometryCodecSetCallBack(LtNat32 version, LtFunc write, LtFunc read);
LI_EXPORT LtStatus LiGeometryCodecGetCallBack(LtNat32 version, LtFunc *write, LtFunc *read);
// Sets control 0x700008: with sharing off every shared object is written in
// full under the id -1.
void RlObjectSetSharing(bool on);
