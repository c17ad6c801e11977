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
struct RlObjectPointerKeyHash
{
    size_t operator()(const std::pair<LtNat32, const void *> &key) const noexcept
    {
        auto p = reinterpret_cast<uintptr_t>(key.second);
        return std::hash<uintptr_t>()(p ^ (uintptr_t{key.first} << 48) ^ (p >> 17));
    }
};

struct RlObjectPointerTable
{
    std::unordered_map<std::pair<LtNat32, const void *>, LtNat32, RlObjectPointerKeyHash> ids;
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
    // Reading past what remains before the end marker: a shared object met
    // again is not counted again, since what a failed read made may be gone.
    bool skipping = false;
    // While skipping: the objects allocated for pointer codes held by
    // arrays and plain structures, which the skip drops, with their types;
    // the skip gives them back when it is done (borrowed by side streams).
    std::unordered_map<void *, RlObjectType *> *skipMade = nullptr;
    LtStatus readStatus = 0;

    std::map<LtNat32, RlObjectStoredType> *types = nullptr; // borrowed by side streams
    bool peeked = false;
    LtNat32 peekSum = 0, peekCount = 0, peekCode = 0;

    std::deque<RlObjectDeferred> *deferred = nullptr; // borrowed by side streams
    // Marshal numbers of the pointer values that typed values of kind 11
    // store in place of addresses (borrowed by side streams).
    std::unordered_map<const void *, LtNat32> *marshal = nullptr;
    // Set while a codec stores a kind-11 typed value's word as it is (a
    // type code), not as a marshal number.
    bool rawPointers = false;
    // Running checksums (sum, count) of the objects read whole that enclose
    // a full object being read inside a codec: every byte read counts for
    // them too.
    std::vector<std::pair<LtNat32, LtNat32>> enclosing;
    LtNat32 depth = 0;
    LtNat32 writeVersion = 0x07040300;
};

// An image codec of the object stream's image type, by version.
struct RlObjectImageCodec
{
    LtNat32 version;
    LtFunc encoder, decoder;
};

// The module state: one record per kit context while the module is
// initialised; before that (tests of the stream alone) a process-wide one.
struct RlObjectModuleState
{
    RlObjectSinkFunc sink = nullptr;
    RlObjectSourceFunc source = nullptr;
    RlObjectSeedHookFunc seedHook = nullptr;
    RlObjectStream *firstOpen = nullptr;
    LtNat32 openStreams = 0;
    // Streams opened through the IO manager, by the caller's handle.
    std::map<void *, RlObjectStream *> handles;
    // Controls 0x700001 to 0x70000A.
    LtNat32 propertyIds[6] = {0x10A, 0x102, 0x401, 0x406, 0x106, 0x40A};
    const LtNat32 *propertyList = propertyIds;
    LtNat32 propertyCount = 6;
    LtNat32 imageCodec = 3;
    LtNat32 geometryCodec = 1;
    double tolerance = 0.000244140625;
    LtNat32 control7 = 16;
    bool shareOff = false;          // 0x700008
    bool substituteUnknown = false; // 0x700009
    LtNat32 shaderBits = 0;         // 0x70000A
    // The pro-shader module's emission-set constructor and enquiry.
    LtFunc emissionCreate = nullptr, emissionEnquire = nullptr;
    LtNat32 journal[4] = {};
    std::vector<RlObjectImageCodec> imageCodecs;
    // Geometry codecs: version, write function, read function.
    std::vector<RlObjectImageCodec> geometryCodecs;
    bool imageTable = false;
};

RlObjectModuleState &RlObjectState();
// The shader and material types, added to the built-in codec types.
// A bare value through type n's codec (its simple read, else its full read).
LtStatus RlObjectReadAs(LtNat32 n, void *target, RlObjectStream *stream);
void RlObjectShaderCodecTypes(std::vector<RlObjectCodecType> &types);
void RlObjectImageCodecTypes(std::vector<RlObjectCodecType> &types);
void RlObjectGeometryCodecTypes(std::vector<RlObjectCodecType> &types);
// Enters the mesh codec as geometry codec version 1.
LtStatus RlObjectMeshCodecRegister();
// The mesh codec's byte sink and source callbacks 0x700010 to 0x700013.
LtFunc RlObjectMeshCodecFunction(LtNat32 code);
// The image codec of a version: 6 without the module's table, 258 for a
// version not registered (the outputs are then none).
LtStatus RlObjectImageCodecGet(LtNat32 version, LtFunc *encoder, LtFunc *decoder);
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
// Marks every id under which the read stream filed a shared object of type t
// as failed, so that a later record naming it fails instead of reaching it.
// False while the object's deferred body is still to come: its entry is
// taken off the stream's deferred list too, so the caller, which refuses
// the read then, may free the object.
bool RlObjectStreamForget(RlObjectStream *s, RlObjectType *t, const void *object);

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
    // The object a read of this type last allocated and the id it was filed
    // under (0 when it was not filed), so that settling that object marks
    // its id without a walk over every object the stream filed.
    const void *lastMade = nullptr;
    LtNat32 lastMadeId = 0;
};
