// The object module installed in the kit: its entry, controls and
// callbacks, object records written and read through the IO manager's
// LiObjectOpen / LiObjectWrite / LiObjectRead, and the value codecs
// (strings, arrays, typed values, time-dates, views) read back through the
// reader, with damaged input refused. Sky types and emission sets are read
// over the kit's own modules in tests/shading.
#include "../../lirlaio/tests/CallerStore.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "TestImage.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "LcDataSourceMemory.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagIntWrappers.h"
#include "LcValueRing.h"
#include "TestMeshes.h"
#include "LcTagIntShader.h"
#include "lishaddb.h"
#include "ViewCount.h"
#include "../ob_vars.h"
#include "ObjectStreamSupport.h"
#include "VmTestProgram.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "limeshio.h"
#include "lixform.h"
#include "ss_state.h"
#include "xf_vars.h"
#include "lirlaio.h"
#include "lipoly.h"

#include <zlib.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x51ED0000u + i * 0x9E3779B9u;
}

class ObjectModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryObject), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        // The images' JPEG codec is the JPEG driver's, over the driver
        // module's images.
        ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryDriverJPG), 0u);
        InstallMore();
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiModuleIsInitialised(112, 0), 0u);
        ASSERT_EQ(LiCallBackSet(0x950002, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x950001, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        SetMode(2);
    }
    void TearDown() override
    {
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    // Further modules a fixture needs, before the kit starts.
    virtual void InstallMore() {}
    static void SetMode(LtNat32 mode)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = mode;
        ASSERT_EQ(LiControlSet(0x950001, &d), 0u);
    }
};

LtFunc Deallocator(LtNat32 kind)
{
    return LiObjectGetFunc(kind, 4);
}

void Free(LtNat32 kind, void *object)
{
    if (LtFunc f = Deallocator(kind); f && object)
        reinterpret_cast<void (*)(void *)>(f)(object);
}

TEST_F(ObjectModule, EntryAnswersTheModuleQueries)
{
    LtData a{};
    ASSERT_EQ(LiEntryObject(4, &a), 0u);
    EXPECT_EQ(a.value.n32, 112u);
    ASSERT_EQ(LiEntryObject(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "liobject");
    ASSERT_EQ(LiEntryObject(3, &a), 0u);
    EXPECT_EQ(a.value.n32, 8u);
    ASSERT_EQ(LiEntryObject(16, &a), 0u);
    EXPECT_EQ(a.type, LtTypeBoolean);
    ASSERT_EQ(LiEntryObject(5, &a), 0u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(a.value.func)(), 0x20000012u);
    ASSERT_EQ(LiEntryObject(99, &a), 0u);
    EXPECT_EQ(a.type, LtTypeNull);
    // The interpreter learnt the seventeen entry points once.
    int ours = 0;
    for (const auto &[name, stub] : VmTestNames())
        ours += name.rfind("LiDataObject", 0) == 0 || name.rfind("LiGeometryCodec", 0) == 0 ||
                name == "LiEntryObject" || name == "LiJournalObjectCreate" || name == "LiObjectGetCallBack" ||
                name == "LiObjectGetFlags" || name == "LiObjectResetPointerTable" ||
                name == "LiObjectSetCallBack" || name == "LiObjectSetFlags";
    EXPECT_EQ(ours, 17 + 2); // the IO manager offers its own two LiObject*CallBack stubs
}

// Interpreted code may decompress between two spans of its arena, but only
// spans that lie inside it: a capacity reaching past the arena is refused
// before zlib writes a byte.
TEST_F(ObjectModule, InterpretedDecompressionStaysInTheArena)
{
    const std::string plain(600, 'k');
    uLongf packedLength = compressBound(plain.size());
    std::vector<Bytef> packed(packedLength);
    ASSERT_EQ(
        compress(packed.data(), &packedLength, reinterpret_cast<const Bytef *>(plain.data()), plain.size()),
        Z_OK);
    VmTestProgram program;
    const LtNat32 source = program.Place(static_cast<LtNat32>(packedLength), 1);
    std::memcpy(program.Host(source), packed.data(), packedLength);
    const LtNat32 target = program.Place(600, 1);
    LtData result{};
    struct Case
    {
        const char *what;
        LtNat32 sourceLength, capacity;
        LtStatus status;
    };
    const Case cases[] = {
        {"capacity past the arena", static_cast<LtNat32>(packedLength), program.ArenaSize(), kRlVmRefused},
        {"source past the arena", 0xFFFFFF00, 600, kRlVmRefused},
        {"both inside", static_cast<LtNat32>(packedLength), 600, 0},
    };
    for (const Case &c : cases) {
        std::memset(program.Host(target), 0, 600);
        EXPECT_EQ(program.Call("LiDataObjectDecompress",
                               {VmWord(source), VmWord(c.sourceLength), VmWord(target), VmWord(c.capacity)},
                               &result),
                  c.status)
            << c.what;
        EXPECT_EQ(*program.Host(target), c.status == 0 ? 'k' : 0) << c.what;
    }
    EXPECT_EQ(std::memcmp(program.Host(target), plain.data(), 600), 0);
    // A word query is callable; the entry function is not.
    EXPECT_EQ(program.Call("LiObjectGetFlags", {VmWord(0x12345)}, &result), LiObjectGetFlags(0x12345));
    EXPECT_EQ(program.Call("LiEntryObject", {VmWord(4), VmWord(target)}, &result), kRlVmRefused);
}

TEST_F(ObjectModule, ControlsHaveTheirDefaultsAndRefuseUnknownCodes)
{
    struct Case
    {
        LtNat32 code, type, value;
    };
    for (const Case &c :
         {Case{0x700002, LtTypeNat32, 6}, Case{0x700004, LtTypeEnum, 3}, Case{0x700005, LtTypeEnum, 1},
          Case{0x700007, LtTypeNat32, 16}, Case{0x700008, LtTypeBoolean, 0}, Case{0x700009, LtTypeBoolean, 0},
          Case{0x70000A, LtTypeBitfield, 0}}) {
        SCOPED_TRACE(c.code);
        LtData d{};
        ASSERT_EQ(LiControlGet(c.code, &d), 0u);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.value.n32, c.value);
    }
    LtData d{};
    ASSERT_EQ(LiControlGet(0x700006, &d), 0u);
    EXPECT_EQ(d.value.d, 0.000244140625);
    ASSERT_EQ(LiControlGet(0x700001, &d), 0u);
    const auto *ids = static_cast<const LtNat32 *>(d.value.ptr);
    EXPECT_EQ(std::vector<LtNat32>(ids, ids + 6),
              (std::vector<LtNat32>{0x10A, 0x102, 0x401, 0x406, 0x106, 0x40A}));
    EXPECT_EQ(LiControlGet(0x70000B, &d), 2u);
    // Without an "unknown" shader in the database substitution stays off.
    d.type = LtTypeBoolean;
    d.value.n32 = 1;
    EXPECT_EQ(LiControlSet(0x700009, &d), 256u);
    ASSERT_EQ(LiControlGet(0x700009, &d), 0u);
    EXPECT_EQ(d.value.n32, 0u);
}

TEST_F(ObjectModule, CallbacksAreHandedOutAndOnlyTheCallerFunctionsSet)
{
    EXPECT_EQ(LiCallBackGet(0x700004), reinterpret_cast<LtFunc>(LiDataObjectWrite));
    EXPECT_EQ(LiCallBackGet(0x70040B), reinterpret_cast<LtFunc>(LiDataObjectRead));
    EXPECT_EQ(LiCallBackGet(0x700404), reinterpret_cast<LtFunc>(LiDataObjectDeallocateArray));
    EXPECT_EQ(LiCallBackGet(0x700401), reinterpret_cast<LtFunc>(LiGeometryCodecSetCallBack));
    EXPECT_EQ(LiCallBackGet(0x7004FF), nullptr);
    EXPECT_EQ(LiCallBackSet(0x700004, reinterpret_cast<LtFunc>(StoreRead)), 0x20000012u);
    EXPECT_EQ(LiCallBackSet(0x700400, reinterpret_cast<LtFunc>(StoreRead)), 2u);
    EXPECT_EQ(LiCallBackGet(0x700002), reinterpret_cast<LtFunc>(StoreRead));
}

TEST_F(ObjectModule, OpenedAndClosedStreamHoldsHeaderAndEndMarker)
{
    CallerStore store = WriteRecords({});
    EXPECT_EQ(store.bytes.size(), 16 + 1024 + 4 + 12 * RlObjectRegistryCount() + 12 + 4);
    EXPECT_EQ(std::string(store.bytes.begin(), store.bytes.begin() + 4), "LiOb");
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 9u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    // Not an object stream: the open fails and nothing stays open.
    CallerStore junk{{'L', 'i', 'O', 'x'}, 0};
    EXPECT_EQ(LiObjectOpen(&junk, 1), 2u);
    EXPECT_EQ(LiObjectClose(&junk), 2u);
}

TEST_F(ObjectModule, RecordsOfEveryInlineKindRoundTrip)
{
    struct Case
    {
        LtNat32 kind, readKind, bytes;
    };
    const Case cases[] = {{1, 1, 4},    {2, 2, 4},    {3, 2, 4},    {4, 4, 8},     {5, 5, 8},
                          {10, 10, 24}, {11, 11, 24}, {12, 12, 24}, {13, 13, 48},  {14, 14, 24},
                          {16, 16, 16}, {17, 17, 32}, {18, 18, 32}, {19, 19, 128}, {21, 21, 32}};
    std::vector<LtObject> records;
    for (const Case &c : cases) {
        LtObject o = Record(c.kind);
        for (LtNat32 i = 0; i < c.bytes / 8; ++i)
            o.value.reals[i] = c.kind * 100.0 + i + 0.25;
        if (c.bytes == 4)
            o.value.n32 = 0x80000000u + c.kind;
        records.push_back(o);
    }
    LtObject text = Record(6);
    text.value.str = "a text";
    records.push_back(text);
    CallerStore store = WriteRecords(records);
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        LtObject back{};
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, cases[i].readKind);
        EXPECT_EQ(std::memcmp(back.value.bytes, records[i].value.bytes, cases[i].bytes), 0);
    }
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 6u);
    EXPECT_STREQ(back.value.str, "a text");
    Free(6, back.value.ptr);
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 9u);
    EXPECT_EQ(LiObjectGetReadStatus(&store), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
}

LtStatus WriteWordObject(void *object, RlObjectStream *s)
{
    return RlObjectStreamWriteInt32(*static_cast<LtNat32 *>(object), s);
}

LtStatus ReadWordObject(void *target, RlObjectStream *s)
{
    auto **place = static_cast<LtNat32 **>(target);
    *place = static_cast<LtNat32 *>(LiAllocate(4));
    return RlObjectStreamReadInt32(*place, s);
}

TEST_F(ObjectModule, UnknownTypeIsSkippedAndTheNextObjectRead)
{
    constexpr LtNat32 kMine = 0x1234;
    ASSERT_EQ(LiObjectDeclare(kMine, 1, reinterpret_cast<LtObjectFunc>(WriteWordObject),
                              reinterpret_cast<LtObjectFunc>(ReadWordObject), nullptr, nullptr),
              0u);
    LtNat32 mine = 77;
    LtObject first = Record(kMine);
    first.value.ptr = &mine;
    LtObject second = Record(2);
    second.value.n32 = 42;
    CallerStore store = WriteRecords({first, second});
    // The reading side does not know the type.
    RlObjectRegistryTerminate();
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    LtNat32 next = 0;
    ASSERT_EQ(LiObjectGetNextObjectType(&store, &next), 0u);
    EXPECT_EQ(next, kMine);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 2u);
    EXPECT_EQ(back.value.n32, 42u);
    EXPECT_EQ(LiObjectGetReadStatus(&store), 0x20000000u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
}

TEST_F(ObjectModule, DeclaredTypeRoundTripsAndDeclaringAgainReplacesFunctions)
{
    constexpr LtNat32 kMine = 0x1235;
    auto write = reinterpret_cast<LtObjectFunc>(WriteWordObject);
    auto read = reinterpret_cast<LtObjectFunc>(ReadWordObject);
    EXPECT_EQ(LiObjectDeclare(kMine, 1, nullptr, read, nullptr, nullptr), 2u);
    ASSERT_EQ(LiObjectDeclare(kMine, 1, read, read, nullptr, nullptr), 0u);
    EXPECT_EQ(LiObjectDeclare(kMine, 1, write, read, nullptr, nullptr), 2u);
    EXPECT_EQ(LiObjectGetFunc(kMine, 1), write);
    EXPECT_EQ(LiObjectSetFunc(kMine, 1, nullptr), 2u);
    EXPECT_EQ(LiObjectSetFunc(kMine, 8, write), 2u);
    EXPECT_EQ(LiObjectSetVersion(kMine, 4), 0u);
    EXPECT_EQ(LiObjectSetVersion(0x1236, 4), 2u);
    LtNat32 mine = 0xC0FFEE;
    LtObject o = Record(kMine);
    o.value.ptr = &mine;
    CallerStore store = WriteRecords({o});
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    EXPECT_EQ(LiObjectGetVersion(&store, kMine), 4u);
    LtNat32 count = 9;
    EXPECT_EQ(LiObjectGetStoredObjectsCount(&store, &count), 256u);
    EXPECT_EQ(count, 0u);
    LtObject back{};
    // Read-specific refuses another kind and reads the one asked for.
    EXPECT_EQ(LiObjectReadSpecific(&store, 2, &back), 2u);
    ASSERT_EQ(LiObjectReadSpecific(&store, kMine, &back), 0u);
    EXPECT_EQ(back.kind, kMine);
    ASSERT_NE(back.value.ptr, nullptr);
    EXPECT_EQ(*static_cast<LtNat32 *>(back.value.ptr), mine);
    LiDeallocate(back.value.ptr);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    CallerStore none;
    EXPECT_EQ(LiObjectGetReadStatus(&none), 2u);
    EXPECT_EQ(LiObjectGetVersion(&none, kMine), 0u);
}

// Words of the allocator that counts them, still held.
int g_liveWords = 0;

void *CountedWord(LtNat32 size)
{
    ++g_liveWords;
    return std::malloc(size);
}

void FreeCountedWord(void *word)
{
    --g_liveWords;
    std::free(word);
}

// A word stored shared (none of the kit's writers does: damage or a foreign
// writer) comes from the reader in a block of its own. A read of its kind
// gives the word by value, as its callers take it, and frees the block,
// also when the read fails (its checksum damaged); a later record naming
// the same word fails instead of reaching the freed block.
TEST_F(ObjectModule, ASharedWordIsReadByValueAndItsBlockFreedAlsoOnAFailure)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(2, CountedWord, FreeCountedWord), 0u);
    LtNat32 word = 41;
    LtNat32 *place = &word;
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    RlObjectStream *s = RlObjectState().handles.at(&store);
    ASSERT_EQ(LiDataObjectWrite(2 | kObjectPointer, &place, s), 0u);
    const size_t end = RlObjectStreamLength(s);
    ASSERT_EQ(LiDataObjectWrite(2 | kObjectPointer, &place, s), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    ASSERT_LT(end, store.bytes.size());
    struct Case
    {
        const char *name;
        bool damaged;
        LtStatus first;
        LtNat32 value;
    };
    const Case cases[] = {
        {"damaged checksum", true, 2, 0},
        {"intact", false, 0, 41},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallerStore in = store;
        in.at = 0;
        if (c.damaged)
            in.bytes[end - 1] ^= 1;
        g_liveWords = 0;
        ASSERT_EQ(LiObjectOpen(&in, 1), 0u);
        LtObject first{}, second{};
        EXPECT_EQ(LiObjectReadSpecific(&in, 2, &first), c.first);
        EXPECT_EQ(g_liveWords, 0);
        EXPECT_EQ(first.byPointer, 0u);
        EXPECT_EQ(first.value.n32, c.value);
        EXPECT_EQ(LiObjectReadSpecific(&in, 2, &second), 2u);
        EXPECT_EQ(second.value.ptr, nullptr);
        EXPECT_EQ(g_liveWords, 0);
        LiObjectClose(&in);
    }
}

// Many shared words, then the first and the last named again: each word
// reads back by value, each block is freed, and both later mentions fail
// as their ids were marked when their words were settled.
TEST_F(ObjectModule, EverySettledSharedWordHasItsOwnIdMarked)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(2, CountedWord, FreeCountedWord), 0u);
    std::vector<LtNat32> words(1000);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<LtNat32>(7 * i + 3);
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    RlObjectStream *s = RlObjectState().handles.at(&store);
    for (LtNat32 &w : words) {
        LtNat32 *place = &w;
        ASSERT_EQ(LiDataObjectWrite(2 | kObjectPointer, &place, s), 0u);
    }
    for (LtNat32 *place : {&words.back(), &words.front()})
        ASSERT_EQ(LiDataObjectWrite(2 | kObjectPointer, &place, s), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    store.at = 0;
    g_liveWords = 0;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    for (LtNat32 w : words) {
        LtObject o{};
        ASSERT_EQ(LiObjectReadSpecific(&store, 2, &o), 0u);
        ASSERT_EQ(o.value.n32, w);
    }
    EXPECT_EQ(g_liveWords, 0);
    for (int again = 0; again < 2; ++again) {
        LtObject o{};
        EXPECT_EQ(LiObjectReadSpecific(&store, 2, &o), 2u);
        EXPECT_EQ(o.value.ptr, nullptr);
    }
    LiObjectClose(&store);
}

// A type declared with a create function: the stream makes each object
// before its body is read and hands it to the read function, so a ring of
// such objects that comes back to its first one reads back as the same
// ring.
struct RingNode
{
    LtNat32 value;
    RingNode *next;
};
constexpr LtNat32 kRingNode = 0x1237;
std::vector<RingNode *> g_ringNodes;

LtStatus WriteRingNode(void *object, RlObjectStream *s)
{
    auto *n = static_cast<RingNode *>(object);
    return LiDataObjectWrite(2, &n->value, s) | LiDataObjectWrite(kRingNode | kObjectPointer, &n->next, s);
}

LtStatus ReadRingNode(void *object, RlObjectStream *s)
{
    auto *n = static_cast<RingNode *>(object);
    LtStatus status = LiDataObjectRead(2, &n->value, s);
    return status & 2 ? status : status | LiDataObjectRead(kRingNode | kObjectPointer, &n->next, s);
}

void *CreateRingNode(LtNat32)
{
    g_ringNodes.push_back(new RingNode{0, nullptr});
    return g_ringNodes.back();
}

void KeepRingNode(void *) {}

TEST_F(ObjectModule, ObjectsOfACreateFunctionAreMadeBeforeTheirBodies)
{
    ASSERT_EQ(LiObjectDeclare(kRingNode, 1, reinterpret_cast<LtObjectFunc>(WriteRingNode),
                              reinterpret_cast<LtObjectFunc>(ReadRingNode),
                              reinterpret_cast<LtObjectFunc>(CreateRingNode),
                              reinterpret_cast<LtObjectFunc>(KeepRingNode)),
              0u);
    RingNode c{30, nullptr}, b{20, &c}, a{10, &b};
    c.next = &a;
    LtObject o = Record(kRingNode);
    o.value.ptr = &a;
    o.byPointer = 1;
    CallerStore store = WriteRecords({o});
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    auto *first = static_cast<RingNode *>(back.value.ptr);
    ASSERT_EQ(g_ringNodes.size(), 3u);
    ASSERT_EQ(first, g_ringNodes[0]);
    std::vector<LtNat32> values;
    const RingNode *n = first;
    do {
        values.push_back(n->value);
        n = n->next;
    } while (n && n != first && values.size() < 5);
    EXPECT_EQ(n, first);
    EXPECT_EQ(values, (std::vector<LtNat32>{10, 20, 30}));
    for (RingNode *made : g_ringNodes)
        delete made;
    g_ringNodes.clear();
}

// --- Value codecs ------------------------------------------------------------

// An object in coded form as plain bytes: written into a side stream with
// the permutation off.
ByteVector Coded(LtNat32 code, void *object)
{
    RlObjectStream *parent = RlObjectStreamCreate(kObjectStreamWrite);
    RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, parent);
    EXPECT_EQ(RlObjectStreamSetPermute(side, false), 0u);
    EXPECT_EQ(RlObjectWrite(nullptr, code, object, side), 0u);
    ByteVector bytes(RlObjectStreamBuffer(side), RlObjectStreamBuffer(side) + RlObjectStreamLength(side));
    RlObjectStreamCloseSide(side, true, parent);
    RlObjectStreamDestroy(parent);
    return bytes;
}

TEST_F(ObjectModule, EmptyStringAndNoStringStoreLengthsOneAndZero)
{
    const char *empty = "", *none = nullptr, *abc = "abc";
    // Code word, the object's length word, the string's own length word.
    EXPECT_EQ(Coded(6, &empty), (ByteVector{0, 0, 0, 6, 0, 0, 0, 5, 0, 0, 0, 1, 0}));
    EXPECT_EQ(Coded(6, &none), (ByteVector{0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Coded(6, &abc), (ByteVector{0, 0, 0, 6, 0, 0, 0, 8, 0, 0, 0, 4, 'a', 'b', 'c', 0}));
    const char16_t *wide = u"\u00e9\u4e2d";
    EXPECT_EQ(Coded(7, &wide),
              (ByteVector{0, 0, 0, 7, 0, 0, 0, 10, 0, 0, 0, 6, 0x00, 0xe9, 0x4e, 0x2d, 0, 0}));
}

TEST_F(ObjectModule, StringsRoundTripAndDamagedLengthsAreRefused)
{
    const char *texts[] = {"", nullptr, "with \xc3\xa9 bytes"};
    const char16_t *wide = u"wide \u4e2d";
    Written w([&](RlObjectStream *s) {
        for (const char *&t : texts)
            EXPECT_EQ(LiDataObjectWrite(6, &t, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(7, &wide, s), 0u);
    });
    for (const char *t : texts) {
        char *back = reinterpret_cast<char *>(1);
        ASSERT_EQ(LiDataObjectRead(6, &back, w.reader), 0u);
        if (t) {
            EXPECT_STREQ(back, t);
        } else {
            EXPECT_EQ(back, nullptr);
        }
        LiDeallocate(back);
    }
    char16_t *wback = nullptr;
    ASSERT_EQ(LiDataObjectRead(7, &wback, w.reader), 0u);
    EXPECT_EQ(std::u16string(wback), std::u16string(wide));
    LiDeallocate(wback);

    // A string length that claims more than the stream holds: 2, nothing
    // allocated. The first object's string length word follows its code
    // and length words.
    for (LtNat32 claimed : {0x7FFFFFF0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        ByteVector damaged = WithWord(w, FirstObject() + 8, claimed);
        char *back = nullptr;
        EXPECT_EQ(ReadFrom(damaged, 6, &back), 2u);
        EXPECT_EQ(back, nullptr);
    }
    // A wide string's odd byte count: 2.
    Written wideOnly([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(7, &wide, s), 0u); });
    ByteVector odd = WithWord(wideOnly, FirstObject() + 8, 3);
    char16_t *none = nullptr;
    EXPECT_EQ(ReadFrom(odd, 7, &none), 2u);
    EXPECT_EQ(none, nullptr);
}

// The IO manager asks the object stream first and, in automatic mode, the
// tagged archive after it. A read of an object stream that fails after it
// made its string hands the string over for the caller to free; the archive
// must leave that record alone, so automatic mode answers as the object
// stream alone does for every damaged byte (else the string leaks).
TEST_F(ObjectModule, AutomaticModeReadsOfADamagedStreamAnswerAsTheObjectStreamAlone)
{
    LtObject text = Record(6);
    text.value.str = "light";
    LtObject word = Record(2);
    word.value.n32 = 7;
    const CallerStore written = WriteRecords({text, word});
    struct Answer
    {
        LtStatus status;
        LtNat32 kind;
        bool made;
        bool operator==(const Answer &) const = default;
    };
    auto read = [&](const Bytes &bytes, LtNat32 mode) {
        SetMode(mode);
        CallerStore store;
        store.bytes = bytes;
        Answer answer{LiObjectOpen(&store, 1), 0, false};
        if (!(answer.status & 2)) {
            LtObject back{};
            answer.status = LiObjectReadSpecific(&store, 6, &back);
            answer.kind = back.kind;
            answer.made = back.value.str != nullptr;
            LiDeallocate(const_cast<char *>(back.value.str));
            LiObjectClose(&store);
        }
        return answer;
    };
    int failed = 0;
    for (size_t at = FirstObject(); at < written.bytes.size(); ++at) {
        SCOPED_TRACE(at);
        Bytes damaged = written.bytes;
        damaged[at] ^= 0x5A;
        const Answer alone = read(damaged, 2), automatic = read(damaged, 1);
        EXPECT_EQ(automatic.status, alone.status);
        EXPECT_EQ(automatic.kind, alone.kind);
        EXPECT_EQ(automatic.made, alone.made);
        failed += (alone.status & 2) != 0;
    }
    EXPECT_GT(failed, 0) << "no damage made a read fail";
}

TEST_F(ObjectModule, SharedStringIsStoredOnceAndReadBackAsOne)
{
    const char *text = "shared";
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(6 | kObjectPointer, &text, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(6 | kObjectPointer, &text, s), 0u);
    });
    // The header; the first with its code, length and id words, its text
    // and checksum; the second as code, length and id words alone with its
    // checksum; the end marker.
    EXPECT_EQ(w.bytes.size(), FirstObject() + (4 + 4 + 4 + 4 + 7 + 4) + (4 + 4 + 4 + 4) + 16);
    char *first = nullptr, *second = nullptr;
    ASSERT_EQ(LiDataObjectRead(6 | kObjectPointer, &first, w.reader), 0u);
    ASSERT_EQ(LiDataObjectRead(6 | kObjectPointer, &second, w.reader), 0u);
    EXPECT_STREQ(first, "shared");
    EXPECT_EQ(first, second);
    LiDeallocate(first);
}

TEST_F(ObjectModule, ArraysRoundTripWithSharedElementsStoredOnce)
{
    double reals[3] = {1.5, -2.25, 1e300};
    RlObjectArray array{3, 4, reals};
    RlObjectArray empty{0, 4, nullptr};
    LtTimeDate *shared = LiTimeDateCreate();
    ASSERT_EQ(LiTimeDateSetDate(shared, 2005, 6, 7), 0u);
    LtTimeDate *pointers[3] = {shared, nullptr, shared};
    RlObjectArray times{3, 0x5000A | kObjectPointer, pointers};
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(kObjectArray, &array, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(kObjectArray, &empty, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(kObjectArray, &times, s), 0u);
    });
    RlObjectArray back{};
    ASSERT_EQ(LiDataObjectRead(kObjectArray | 4, &back, w.reader), 0u);
    ASSERT_EQ(back.count, 3u);
    EXPECT_EQ(back.elementCode, 4u);
    EXPECT_EQ(std::vector<double>(static_cast<double *>(back.data), static_cast<double *>(back.data) + 3),
              std::vector<double>(reals, reals + 3));
    EXPECT_EQ(LiDataObjectDeallocateArray(&back), 0u);
    EXPECT_EQ(back.data, nullptr);
    EXPECT_EQ(back.count, 0u);
    ASSERT_EQ(LiDataObjectRead(kObjectArray, &back, w.reader), 0u);
    EXPECT_EQ(back.count, 0u);
    EXPECT_EQ(back.data, nullptr);
    // Asking for an array of another element type: 2.
    Written again([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(kObjectArray, &times, s), 0u); });
    EXPECT_EQ(LiDataObjectRead(kObjectArray | 2, &back, again.reader), 2u);
    ASSERT_EQ(LiDataObjectRead(kObjectArray | 0x5000A | kObjectPointer, &back, w.reader), 0u);
    ASSERT_EQ(back.count, 3u);
    auto **got = static_cast<LtTimeDate **>(back.data);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], nullptr);
    // Shared: one object read back for both elements.
    EXPECT_EQ(got[0], got[2]);
    EXPECT_EQ(got[0]->year, 2005);
    EXPECT_EQ(got[0]->day, 7);
    LiTimeDateDestroy(got[0]);
    LiDataObjectDeallocateArray(&back);
    LiTimeDateDestroy(shared);
    EXPECT_EQ(LiDataObjectDeallocateArray(nullptr), 0u);
}

TEST_F(ObjectModule, ArrayCountBeyondTheStreamIsRefused)
{
    double reals[2] = {1, 2};
    RlObjectArray array{2, 4, reals};
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(kObjectArray, &array, s), 0u); });
    // Code word, length word, element code, then the count.
    for (LtNat32 count : {3u, 0x40000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        ByteVector damaged = WithWord(w, FirstObject() + 12, count);
        RlObjectArray back{};
        EXPECT_EQ(ReadFrom(damaged, kObjectArray, &back), 2u);
        LiDataObjectDeallocateArray(&back);
    }
}

TEST_F(ObjectModule, TypedValuesOfEveryKindRoundTrip)
{
    std::vector<LtData> values;
    auto add = [&](LtNat32 type, auto fill) {
        LtData d{};
        d.type = type;
        fill(d);
        values.push_back(d);
    };
    add(0, [](LtData &) {});
    add(1, [](LtData &d) { d.value.i32 = -5; });
    add(2, [](LtData &d) { d.value.n32 = 0xFFFFFFFEu; });
    add(3, [](LtData &d) { d.value.d = 0.1; });
    add(4, [](LtData &d) { d.value.d = -1e-300; });
    add(5, [](LtData &d) { d.value.n32 = 7; });
    add(6, [](LtData &d) { d.value.n32 = 1; });
    add(7, [](LtData &d) { d.value.v[0] = 0.5, d.value.v[1] = 0.25, d.value.v[2] = 1; });
    add(8, [](LtData &d) { d.value.v[0] = 1, d.value.v[1] = 2, d.value.v[2] = 3; });
    add(9, [](LtData &d) { d.value.v[0] = -1, d.value.v[1] = -2, d.value.v[2] = -3; });
    add(10, [](LtData &d) { d.value.str = "path/to/it"; });
    add(39, [](LtData &d) { d.value.n32 = 0x8001; });
    add(44, [](LtData &d) {
        for (int i = 0; i < 6; ++i)
            d.value.v[i] = i * 1.5;
    });
    Written w([&](RlObjectStream *s) {
        for (LtData &d : values)
            EXPECT_EQ(LiDataObjectWrite(25, &d, s), 0u) << d.type;
    });
    for (const LtData &d : values) {
        SCOPED_TRACE(d.type);
        LtData back{};
        ASSERT_EQ(LiDataObjectRead(25, &back, w.reader), 0u);
        EXPECT_EQ(back.type, d.type);
        if (d.type == 10) {
            EXPECT_STREQ(back.value.str, d.value.str);
            LiDeallocate(const_cast<char *>(back.value.str));
        } else {
            EXPECT_EQ(std::memcmp(&back.value, &d.value, sizeof d.value), 0);
        }
    }
    EXPECT_EQ(RlObjectStreamReadStatus(w.reader), 0u);
}

TEST_F(ObjectModule, PointerValuesAreMarshalNumbersAndUnknownKindsAreSkipped)
{
    int a = 0, b = 0;
    LtData values[4] = {};
    values[0].type = values[1].type = values[2].type = 11;
    values[0].value.ptr = &a;
    values[1].value.ptr = &b;
    values[2].value.ptr = &a;
    values[3].type = 57; // a kind without a stored form
    values[3].value.n32 = 99;
    LtNat32 after = 1234;
    Written w([&](RlObjectStream *s) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LiDataObjectWrite(25, &values[i], s), 0u);
        EXPECT_EQ(LiDataObjectWrite(25, &values[3], s), kObjectSkipped);
        EXPECT_EQ(LiDataObjectWrite(2, &after, s), 0u);
    });
    std::vector<uintptr_t> numbers;
    for (int i = 0; i < 3; ++i) {
        LtData back{};
        ASSERT_EQ(LiDataObjectRead(25, &back, w.reader), 0u);
        EXPECT_EQ(back.type, 11u);
        numbers.push_back(reinterpret_cast<uintptr_t>(back.value.ptr));
    }
    // Numbers, never the addresses: the same pointer gets the same number.
    EXPECT_EQ(numbers, (std::vector<uintptr_t>{1, 2, 1}));
    LtData back{};
    EXPECT_EQ(LiDataObjectRead(25, &back, w.reader), 0u);
    EXPECT_EQ(back.type, 57u);
    EXPECT_EQ(RlObjectStreamReadStatus(w.reader), kObjectSkipped);
    LtNat32 next = 0;
    ASSERT_EQ(LiDataObjectRead(2, &next, w.reader), 0u);
    EXPECT_EQ(next, after);
}

// Every holder of a view frees the view it holds (a session its current and
// default views), so a view the stream names twice comes back as two views.
TEST_F(ObjectModule, AViewNamedTwiceIsReadAsTwoViewsEachFreedOnce)
{
    const int before = KitViewsLive();
    LtView view = LiViewCreate();
    ASSERT_EQ(ViewSetFrom(view, {7, 0, 0}), 0u);
    ASSERT_EQ(ViewSetWidth(view, 640), 0u);
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u);
    });
    LtView first = nullptr, second = nullptr;
    ASSERT_EQ(LiDataObjectRead(32 | kObjectPointer, &first, w.reader), 0u);
    ASSERT_EQ(LiDataObjectRead(32 | kObjectPointer, &second, w.reader), 0u);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(ViewFrom(second)[0], 7);
    EXPECT_EQ(ViewWidth(second), 640u);
    LiViewDestroy(first);
    LiViewDestroy(second);
    LiViewDestroy(view);
    EXPECT_EQ(KitViewsLive(), before);
}

// While a stream skips, a view it makes goes once, however often it is named.
TEST_F(ObjectModule, AViewNamedTwiceInASkippedRestGoesOnce)
{
    const int before = KitViewsLive();
    LtView view = LiViewCreate();
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u);
    });
    EXPECT_FALSE(RlObjectStreamSkipToEnd(w.reader) & 2);
    LiViewDestroy(view);
    EXPECT_EQ(KitViewsLive(), before);
}

TEST_F(ObjectModule, ViewsAreStoredInTheFormOfTheTypeVersionAndReadByTheStoredOne)
{
    // A general view: version 1 stores its pinhole form, version 2 its
    // matrices and version 3 the general form itself.
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    {
        const double from[3] = {3, 0, 0}, to[3] = {0, 4, 0}, up[3] = {0, 0, 1};
        ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 1, 35, nullptr, nullptr), 0u);
        ASSERT_EQ(LiViewSetResolution(view, 320, 200, 1), 0u);
    }
    double matrix[16], inverse[16];
    ASSERT_EQ(LiViewGetMatrices(view, matrix, inverse), 0u);
    for (LtNat32 version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(LiObjectSetVersion(32, version), 0u);
        Written w(
            [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, s), 0u); });
        // This side's type version does not matter to the reader.
        ASSERT_EQ(LiObjectSetVersion(32, 3), 0u);
        LtView back = nullptr;
        ASSERT_EQ(LiDataObjectRead(32 | kObjectPointer, &back, w.reader), 0u);
        ASSERT_NE(back, nullptr);
        // The view read is of the kind of the stored form: pinhole (1),
        // matrices (2), general (4).
        LtNat32 type = 0;
        void *cell = nullptr;
        ASSERT_EQ(LiViewGetType(back, &type, &cell), 0u);
        EXPECT_EQ(type, version == 1 ? 1u : version == 2 ? 2u : 4u);
        if (version == 2) {
            double backMatrix[16], backInverse[16];
            ASSERT_EQ(LiViewGetMatrices(back, backMatrix, backInverse), 0u);
            EXPECT_EQ(std::vector<double>(backMatrix, backMatrix + 16),
                      std::vector<double>(matrix, matrix + 16));
        } else {
            const ViewFrame f = ViewFrameOf(back);
            EXPECT_EQ(f.from[0], 3);
            EXPECT_EQ(f.to[1], 4);
            double size = 0;
            LtNat32 projection = 0;
            double from[3], to[3], up[3], vpn[3], vpr[3];
            if (version == 1)
                ASSERT_EQ(LiViewGetPinhole(back, from, to, up, &projection, &size), 0u);
            else
                ASSERT_EQ(LiViewGetGeneral(back, from, to, up, &projection, &size, vpn, vpr), 0u);
            EXPECT_EQ(size, 35);
        }
        EXPECT_EQ(ViewWidth(back), 320u);
        EXPECT_EQ(ViewHeight(back), 200u);
        LiViewDestroy(back);
    }
    ASSERT_EQ(LiObjectSetVersion(32, 4), 0u);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    EXPECT_EQ(LiDataObjectWrite(32 | kObjectPointer, &view, w), 2u);
    RlObjectStreamClose(w, true);
    LiViewDestroy(view);
}

// An object stream written through the IO manager, in automatic mode,
// reads back through LiObjectRead; an archive in the same mode too.
TEST_F(ObjectModule, AutomaticModeReadsBothBackEnds)
{
    LtData version{};
    version.type = LtTypeEnum;
    version.value.n32 = 0x07020300;
    ASSERT_EQ(LiControlSet(0x950002, &version), 0u);
    SetMode(1);
    LtObject word = Record(2);
    word.value.n32 = 31337;
    CallerStore stream = WriteRecords({word});
    EXPECT_EQ(std::string(stream.bytes.begin(), stream.bytes.begin() + 4), "LiOb");
    ASSERT_EQ(LiObjectOpen(&stream, 1), 0u);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&stream, &back), 0u);
    EXPECT_EQ(back.kind, 2u);
    EXPECT_EQ(back.value.n32, 31337u);
    EXPECT_EQ(LiObjectClose(&stream), 0u);
}


// Every kind whose value lies in the record (kinds 8 and 10 to 21) written
// through either back end reads back into the record as written. The
// archive keeps a single as the real kind 4, has no tag for kinds 17, 18
// and 20 and no stored layout for kinds 16 and 21; it refuses those with
// an error and stores nothing for them. Reals are exact in single
// precision, the width in which the archive keeps vectors, points, colours
// and bounds.
TEST_F(ObjectModule, InlineKindsRoundTripInBothBackEnds)
{
    struct Case
    {
        LtNat32 kind, reals;
        LtStatus archived;
        LtNat32 archiveKind;
    };
    const Case cases[] = {{8, 0, 0, 4},          {10, 3, 0, 10}, {11, 3, 0, 11},  {12, 3, 0, 12},
                          {13, 6, 0, 13},        {14, 3, 0, 14}, {15, 3, 0, 15},  {16, 2, 0x20000102, 0},
                          {17, 4, 2, 0},         {18, 4, 2, 0},  {19, 16, 0, 19}, {20, 4, 2, 0},
                          {21, 4, 0x20000102, 0}};
    const float single = 40.25f;
    for (LtNat32 mode : {2u, 3u}) {
        SCOPED_TRACE(mode);
        SetMode(mode);
        std::vector<LtObject> stored;
        CallerStore store;
        ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
        for (const Case &c : cases) {
            LtObject o = Record(c.kind);
            if (c.kind == 8)
                std::memcpy(o.value.bytes, &single, sizeof single);
            for (LtNat32 i = 0; i < c.reals; ++i)
                o.value.reals[i] = c.kind - 0.25 * i;
            const LtStatus expected = mode == 2 ? 0 : c.archived;
            EXPECT_EQ(LiObjectWrite(&store, &o), expected) << c.kind;
            if (expected == 0) {
                if (mode == 3)
                    o.kind = c.archiveKind;
                stored.push_back(o);
            }
        }
        ASSERT_EQ(LiObjectClose(&store), 0u);
        store.at = 0;
        ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
        for (const LtObject &o : stored) {
            SCOPED_TRACE(o.kind);
            LtObject back{};
            ASSERT_EQ(LiObjectRead(&store, &back), 0u);
            EXPECT_EQ(back.kind, o.kind);
            EXPECT_EQ(back.byPointer, 0u);
            if (back.kind == 4) {
                EXPECT_EQ(back.value.d, 40.25);
            } else {
                EXPECT_EQ(std::memcmp(back.value.bytes, o.value.bytes, sizeof o.value.bytes), 0);
            }
        }
        LtObject end{};
        ASSERT_EQ(LiObjectRead(&store, &end), 0u);
        EXPECT_EQ(end.kind, 9u);
        EXPECT_EQ(LiObjectClose(&store), 0u);
    }
}

// --- Shader and material codecs -----------------------------------------------

// --- Image codec ----------------------------------------------------------------

std::string Shell(const std::string &command)
{
    std::string out;
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

void SaveBytes(const std::string &path, const void *bytes, size_t length)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, length, f), length);
    std::fclose(f);
}

void SavePpm(const std::string &path, LtImage image)
{
    std::string header =
        "P6\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n255\n";
    std::string all = header + std::string(image->data, image->data + TestImageBytes(image));
    SaveBytes(path, all.data(), all.size());
}

class ImageCodec : public ObjectModule
{
protected:
    void SetUp() override
    {
        ObjectModule::SetUp();
        char pattern[] = "/tmp/objimageXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        Shell("rm -rf '" + dir + "'");
        ObjectModule::TearDown();
    }
    static void SetCodec(LtNat32 codec)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = codec;
        ASSERT_EQ(LiControlSet(0x700004, &d), 0u);
    }
    std::string dir;
};

LtImage Gradient(LtNat32 width, LtNat32 height)
{
    LtImage image = TestImageCreate(width, height, 24);
    for (LtNat32 y = 0; y < height; ++y)
        for (LtNat32 x = 0; x < width; ++x) {
            unsigned char *p = &image->data[size_t{y} * image->stride + size_t{x} * 3];
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = 128;
        }
    image->kind = 5;
    image->sampling = 2;
    image->xmax = static_cast<LtInt32>(width) - 1;
    image->ymax = static_cast<LtInt32>(height) - 1;
    return image;
}

// The stream's body with the permutation undone.
std::string Plain(const Written &w)
{
    const unsigned char *forward = RlObjectStreamForward(w.reader);
    unsigned char inverse[256];
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = static_cast<unsigned char>(i);
    std::string plain;
    for (size_t i = 16 + 1024; i < w.bytes.size(); ++i)
        plain.push_back(static_cast<char>(inverse[w.bytes[i]]));
    return plain;
}

TEST_F(ImageCodec, CopyAndZlibCodecsGiveThePixelsBackExactly)
{
    for (LtNat32 codec : {1u, 2u}) {
        SCOPED_TRACE(codec);
        SetCodec(codec);
        LtImage image = Gradient(40, 30);
        // An extent inside the image comes back as it was stored.
        image->xmin = 2, image->ymin = 1, image->xmax = 37, image->ymax = 28;
        Written w(
            [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u); });
        LtImage back = nullptr;
        ASSERT_EQ(LiDataObjectRead(37 | kObjectPointer, &back, w.reader), 0u);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width, 40u);
        EXPECT_EQ(back->height, 30u);
        EXPECT_EQ(back->kind, 5u);
        EXPECT_EQ(back->sampling, 2);
        EXPECT_EQ(std::vector<LtInt32>({back->xmin, back->ymin, back->xmax, back->ymax}),
                  std::vector<LtInt32>({2, 1, 37, 28}));
        SavePpm(dir + "/a.ppm", image);
        SavePpm(dir + "/b.ppm", back);
        EXPECT_EQ(Shell("compare -metric AE " + dir + "/a.ppm " + dir + "/b.ppm null:"), "0");
        LiImageDestroy(back);
        LiImageDestroy(image);
    }
}

TEST_F(ImageCodec, AnImageNamedAgainGoesToItsNextHolderAsACopy)
{
    // The writer files the image by pointer, so the second mention is its
    // id alone; each holder destroys what it holds, so the reader hands
    // the second holder a copy rather than the first holder's image.
    SetCodec(2);
    LtImage image = Gradient(12, 9);
    Written w([&](RlObjectStream *s) {
        EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u);
        EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u);
    });
    LtImage first = nullptr, second = nullptr;
    ASSERT_EQ(LiDataObjectRead(37 | kObjectPointer, &first, w.reader), 0u);
    ASSERT_EQ(LiDataObjectRead(37 | kObjectPointer, &second, w.reader), 0u);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->width, 12u);
    EXPECT_EQ(second->height, 9u);
    EXPECT_EQ(TestImagePixels(second), TestImagePixels(first));
    EXPECT_EQ(TestImagePixels(second), TestImagePixels(image));
    LiImageDestroy(first);
    LiImageDestroy(second);
    LiImageDestroy(image);
}

TEST_F(ImageCodec, JpegCodecStoresAJpegOfTheImage)
{
    SetCodec(3);
    LtImage image = Gradient(64, 48);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u); });
    std::string plain = Plain(w);
    size_t start = plain.find("\xFF\xD8\xFF"), end = plain.rfind("\xFF\xD9");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    SaveBytes(dir + "/stored.jpg", plain.data() + start, end + 2 - start);
    EXPECT_EQ(Shell("identify -format '%m %wx%h' " + dir + "/stored.jpg"), "JPEG 64x48");
    LtImage back = nullptr;
    ASSERT_EQ(LiDataObjectRead(37 | kObjectPointer, &back, w.reader), 0u);
    ASSERT_NE(back, nullptr);
    SavePpm(dir + "/a.ppm", image);
    SavePpm(dir + "/b.ppm", back);
    std::string psnr = Shell("compare -metric PSNR " + dir + "/a.ppm " + dir + "/b.ppm null:");
    EXPECT_GE(std::strtod(psnr.c_str(), nullptr), 30.0) << psnr;
    LiImageDestroy(back);
    LiImageDestroy(image);
}

TEST_F(ImageCodec, EmptyImageIsTwoZeroWordsAndUnknownCodecLeavesZeroPixels)
{
    LtImage empty = LiImageCreate();
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(37, empty, s), 0u); });
    // Two full type-2 objects (code, value, checksum) inside the image's
    // code and length words, then its checksum and the end marker.
    EXPECT_EQ(w.bytes.size(), FirstObject() + 8 + 2 * 12 + 4 + 16);
    LtImage back = LiImageCreate();
    ASSERT_EQ(LiDataObjectRead(37, back, w.reader), 0u);
    EXPECT_EQ(back->width, 0u);
    EXPECT_EQ(back->data, nullptr);
    LiImageDestroy(back);
    LiImageDestroy(empty);

    // An image written with codec 9 that this side does not have.
    LtImage image = Gradient(8, 8);
    ASSERT_EQ(LiImageCodecSetCallBack(9, RlImageCodecCopyEncode, RlImageCodecCopyDecode), 0u);
    SetCodec(9);
    Written nine(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u); });
    RlObjectRegistryTerminate();
    RlObjectModuleState &st = RlObjectState();
    st.imageCodecs.pop_back();
    nine.Open();
    LtImage zero = nullptr;
    EXPECT_EQ(LiDataObjectRead(37 | kObjectPointer, &zero, nine.reader), 0x100u);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(TestImagePixels(zero), std::vector<unsigned char>(8 * 8 * 3, 0));
    EXPECT_EQ(RlObjectStreamReadStatus(nine.reader), 0x20000100u);
    LiImageDestroy(zero);
    LiImageDestroy(image);
}

TEST_F(ImageCodec, DamagedImageSizeIsRefused)
{
    SetCodec(1);
    LtImage image = Gradient(16, 16);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(37 | kObjectPointer, &image, s), 0u); });
    // The probe's width, the image's width, and its codec-1 length: the
    // probe's width word follows the image's code, length and id words and
    // the full object's code word.
    size_t probeWidth = FirstObject() + 12 + 4;
    for (LtNat32 width : {0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(width);
        ByteVector damaged = WithWord(w, probeWidth, width);
        LtImage back = nullptr;
        EXPECT_EQ(ReadFrom(damaged, 37 | kObjectPointer, &back) & 2, 2u);
        // The image made for the failed read is the caller's, without
        // pixels.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->data, nullptr);
        LiImageDestroy(back);
    }
    LiImageDestroy(image);
}

// --- Geometry codec --------------------------------------------------------------

class GeometryCodec : public ObjectModule
{
protected:
    // The geometry module before the mesh module, which makes its default
    // contents when it starts.
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMeshIO), 0u);
    }
    // Every primitive and transform a test made or read is given back
    // before the kit goes.
    void TearDown() override
    {
        EXPECT_EQ(TransformsLive(), 0u);
        ObjectModule::TearDown();
        EXPECT_EQ(RlPrimitivesInUse(), 0u);
    }
    static LtNat32 TransformsLive() { return g_rlXform ? RlFreeListRecordsInUse(g_rlXform->transforms) : 0; }
};

std::vector<std::vector<double>> Positions(LtPrimitive p)
{
    std::vector<std::vector<double>> out;
    for (void *v : TestVertices(p)) {
        const std::array<double, 3> x = TestPosition(p, v);
        out.push_back({x[0], x[1], x[2]});
    }
    return out;
}

std::vector<size_t> FaceSizes(LtPrimitive p)
{
    std::vector<size_t> out;
    for (void *f : TestPolygons(p))
        out.push_back(TestPolygonVertices(p, f).size());
    return out;
}

TEST_F(GeometryCodec, PrimitiveListsRoundTripThroughTheMeshCodec)
{
    LtPrimitive a = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    LtPrimitive b = TestMeshCreate({{0, 0, 2}, {2, 0, 2}, {0, 2, 2}}, {{0, 1, 2}});
    LtReference *list = LiPrimitiveReferenceAppend(
        LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(a)), LiPrimitiveReferenceCreate(b));
    for (LtNat32 code : {33u, 36u}) {
        SCOPED_TRACE(code);
        Written w(
            [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(code | kObjectPointer, &list, s), 0u); });
        LtReference *back = nullptr;
        ASSERT_EQ(LiDataObjectRead(code | kObjectPointer, &back, w.reader), 0u);
        ASSERT_NE(back, nullptr);
        // The ring is known by its last node.
        auto *first = static_cast<LtPrimitive>(back->next->object);
        auto *second = static_cast<LtPrimitive>(back->object);
        ASSERT_EQ(back->next->next, back);
        EXPECT_EQ(Positions(first), Positions(a));
        EXPECT_EQ(Positions(second), Positions(b));
        EXPECT_EQ(FaceSizes(first), (std::vector<size_t>{4}));
        EXPECT_EQ(FaceSizes(second), (std::vector<size_t>{3}));
        LiPrimitiveReferenceDestroy(back, 1);
    }
    LiPrimitiveReferenceDestroy(list, 1);
}

// A transform is stored as the matrix the transforms module gives, for row
// vectors with the translation in elements 12 to 14; reading it back gives
// the same mapping, and writing that again the same bytes.
TEST_F(GeometryCodec, TransformsKeepTheirMatrixAndMappingThroughTheStream)
{
    LtTransform t = LiTransformCreate();
    ASSERT_NE(t, nullptr);
    const double offset[3] = {1, 2, 3};
    ASSERT_EQ(LiTransformTranslate(t, offset), 0u);
    ASSERT_EQ(LiTransformScale(t, 2, 2, 2), 0u);
    double expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1};
    Written matrix([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(19, expected, s), 0u); });
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(22 | kObjectPointer, &t, s), 0u); });
    // Each stream permutes its bytes the same way, so the sixteen doubles
    // (after the leading word) of the matrix written alone are the bytes
    // the transform's record holds.
    const auto first = matrix.bytes.begin() + static_cast<std::ptrdiff_t>(FirstObject() + 4);
    const ByteVector stored(first, first + 16 * 8);
    EXPECT_NE(std::search(w.bytes.begin(), w.bytes.end(), stored.begin(), stored.end()), w.bytes.end());

    LtTransform back = nullptr;
    ASSERT_EQ(LiDataObjectRead(22 | kObjectPointer, &back, w.reader), 0u);
    ASSERT_NE(back, nullptr);
    double m[16];
    ASSERT_EQ(LiTransformGetMatrix(back, m), 0u);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(m[i], expected[i]) << i;
    // Translated first, then scaled.
    const double x[3] = {1, 1, 1};
    double y[3];
    ASSERT_EQ(LiTransformPoint(y, x, back), 0u);
    EXPECT_DOUBLE_EQ(y[0], 4);
    EXPECT_DOUBLE_EQ(y[1], 6);
    EXPECT_DOUBLE_EQ(y[2], 8);
    Written again(
        [&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(22 | kObjectPointer, &back, s), 0u); });
    EXPECT_EQ(again.bytes, w.bytes);
    EXPECT_EQ(LiTransformDestroy(back), 0u);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    EXPECT_EQ(TransformsLive(), 0u);

    // A stored matrix that maps nothing (all zeros) or holds a value that
    // is not a number defines no transform: the read fails, and the
    // transform made for it, the caller's as every object made for a
    // failed read, stays the identity.
    const auto at =
        std::search(w.bytes.begin(), w.bytes.end(), stored.begin(), stored.end()) - w.bytes.begin();
    double zeros[16] = {}, notANumber[16];
    std::copy(expected, expected + 16, notANumber);
    notANumber[5] = std::nan("");
    for (double *m : {zeros, notANumber}) {
        Written damaged([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(19, m, s), 0u); });
        ByteVector bytes = w.bytes;
        std::copy(damaged.bytes.begin() + static_cast<std::ptrdiff_t>(FirstObject() + 4),
                  damaged.bytes.begin() + static_cast<std::ptrdiff_t>(FirstObject() + 4 + 16 * 8),
                  bytes.begin() + at);
        LtTransform made = nullptr;
        EXPECT_EQ(ReadFrom(bytes, 22 | kObjectPointer, &made), 2u);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(LiTransformGetType(made), 0u);
        EXPECT_EQ(LiTransformDestroy(made), 0u);
        EXPECT_EQ(TransformsLive(), 0u);
    }
}

TEST_F(GeometryCodec, CodecVersionsAreRegisteredOnceAndUnknownOnesReported)
{
    LtFunc write = nullptr, read = nullptr;
    ASSERT_EQ(LiGeometryCodecGetCallBack(1, &write, &read), 0u);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(LiGeometryCodecSetCallBack(1, nullptr, nullptr), 2u);
    LtFunc again = nullptr;
    ASSERT_EQ(LiGeometryCodecGetCallBack(1, &again, &read), 0u);
    EXPECT_EQ(again, write);
    EXPECT_EQ(LiGeometryCodecGetCallBack(7, &again, &read), 258u);
    EXPECT_EQ(again, nullptr);

    LtPrimitive a = TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    LtReference *list = LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(a));
    LtData version{};
    version.type = LtTypeEnum;
    version.value.n32 = 7;
    ASSERT_EQ(LiControlSet(0x700005, &version), 0u);
    {
        // Version 7 is unknown when writing: 258, and nothing reaches the stream.
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        LtNat32 before = RlObjectStreamLength(w);
        EXPECT_EQ(LiDataObjectWrite(33 | kObjectPointer, &list, w), 258u);
        EXPECT_EQ(RlObjectStreamLength(w), before);
        RlObjectStreamClose(w, true);
    }
    // Written with version 7, read where it is missing: no geometry.
    ASSERT_EQ(LiGeometryCodecSetCallBack(7, write, read), 0u);
    Written w([&](RlObjectStream *s) { EXPECT_EQ(LiDataObjectWrite(33 | kObjectPointer, &list, s), 0u); });
    RlObjectState().geometryCodecs.pop_back();
    LtReference *back = reinterpret_cast<LtReference *>(1);
    EXPECT_EQ(LiDataObjectRead(33 | kObjectPointer, &back, w.reader), 0x100u);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(RlObjectStreamReadStatus(w.reader), 0x20000100u);
    LiPrimitiveReferenceDestroy(list, 1);
}

} // namespace
