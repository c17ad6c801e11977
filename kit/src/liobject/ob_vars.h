// The object module's records: the stream, the data object type and the
// module state. Shared by the module's source files only.
#pragma once

#include "licrypto.h"
#include "liobject.h"

#include <cstdio>
#include <deque>
#include <map>
#include <utility>
#include <unordered_map>
#include <vector>

struct RlObjectType;

// Shared objects of one stream or one type: ids by (type number, object)
// when writing, objects by id when reading (the value 1 marks an object
// whose read failed). The type number is part of the key because two types
// can share an address (a structure and its first member).
struct RlObjectPointerTable
{
    std::map<std::pair<LtNat32, const void *>, LtNat32> ids;
    std::unordered_map<LtNat32, void *> objects;
    void Clear()
    {
        ids.clear();
        objects.clear();
    }
};

// What a read stream's header records for one type.
struct RlObjectStoredType
{
    LtNat32 packedSize = 0;
    LtNat32 version = 0;
};

struct RlObjectDeferred
{
    RlObjectType *outer;
    LtNat32 code;
    void *object;
};

struct RlObjectStream
{
    static void *operator new(size_t size) noexcept { return LiAllocate(size); }
    static void operator delete(void *block) { LiDeallocate(block); }

    // Backing.
    bool memory = true;
    FILE *file = nullptr;
    bool closeFile = false;
    void *handle = nullptr;
    unsigned char *buffer = nullptr;
    LtNat32 cursor = 0;
    LtNat32 capacity = 0;
    // Bytes a memory read stream holds.
    LtNat32 size = 0;
    LtNat32 position = 0;
    bool ownsBuffer = false;

    bool writing = false;
    LtNat32 sum = kObjectChecksumSeed, count = 0;
    LtNat32 objectStart = 0;
    LtNat32 realWidth = 0;

    RlObjectPointerTable *pointers = nullptr; // own or borrowed; none: per-type tables
    bool ownPointers = false;
    LtNat32 lastId = 1;
    LtNat32 pendingId = 0;

    // The seed words sit in the results of the stream's ISAAC state.
    RlIsaacState isaac{};
    unsigned char forward[256];
    unsigned char inverse[256];
    bool permute = false;
    LtNat32 header[3] = {3, 1, 1};

    bool side = false;
    bool compressing = false;
    bool headerPending = true;
    bool endSeen = false;
    LtStatus readStatus = 0;

    std::map<LtNat32, RlObjectStoredType> *types = nullptr; // borrowed by side streams
    bool peeked = false;
    LtNat32 peekSum = 0, peekCount = 0, peekCode = 0;

    std::deque<RlObjectDeferred> *deferred = nullptr; // borrowed by side streams
    LtNat32 depth = 0;
    LtNat32 writeVersion = 0x07040300;
};

struct RlObjectModuleState
{
    RlObjectSinkFunc sink = nullptr;
    RlObjectSourceFunc source = nullptr;
    RlObjectSeedHookFunc seedHook = nullptr;
    RlObjectStream *firstOpen = nullptr;
    LtNat32 openStreams = 0;
    bool shareOff = false; // control 0x700008
};

RlObjectModuleState &RlObjectState();
// Fills 256 seed words from the module's own generator.
void RlObjectSeedWords(LtNat32 *seeds);
// Declared types for the header, in the registry's order.
struct RlObjectTypeInfo
{
    LtNat32 code, version, packedSize;
};
std::vector<RlObjectTypeInfo> RlObjectRegistryList();
// The type's packed size and version when declared, else false.
bool RlObjectRegistryInfo(LtNat32 number, LtNat32 *packedSize, LtNat32 *version, LtNat32 *flags);
// Empties the per-type pointer tables.
void RlObjectRegistryClearPointers();
RlObjectPointerTable *RlObjectTypePointers(LtNat32 number);

struct RlObjectMember
{
    LtNat32 code, count, offset, since;
    RlObjectType *type;
};

// One declared data object type.
struct RlObjectType
{
    LtNat32 declaredSize = 0;
    LtNat32 packedSize = 0;
    LtNat32 code = 0;
    LtNat32 version = 1;
    bool declared = true;
    std::vector<RlObjectMember> members;
    RlObjectFullWriteFunc fullWrite = nullptr;
    RlObjectFullReadFunc fullRead = nullptr;
    RlObjectSimpleWriteFunc simpleWrite = nullptr;
    RlObjectSimpleReadFunc simpleRead = nullptr;
    RlObjectAllocatorFunc allocator = nullptr;
    RlObjectDeallocatorFunc deallocator = nullptr;
    RlObjectPointerTable pointers;
    LtNat32 flags = 0;
    bool lastKnown = false;
    RlObjectReferenceFunc reference = nullptr;
    LtFunc readDone = nullptr;
    LtFunc preWrite = nullptr;
    bool forceBody = false;
    LtNat32 depth = 0;
    LtNat32 depthLimit = 50;
    LtNat32 deepest = 0;
    LtNat32 pending = 0;
};
