// Data objects in a stream: shared objects stored once, null pointers,
// deferred chains that stay shallow, sharing switched off, compression,
// types this side does not know, objects from older and newer versions,
// and checksums still compared after a skipped object.
#include "../../lisystem/tests/KitTestFixture.h"
#include "liobject.h"
#include "ob_vars.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{

using ByteVector = std::vector<unsigned char>;

constexpr LtNat32 kNode = 1000, kPair = 1001, kUnknown = 1002, kLonger = 1003, kGrown = 1004;

struct Node
{
    LtNat32 value;
    Node *next;
};

struct Pair
{
    Node *a;
    Node *b;
};

LtStatus WriteNode(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto *n = static_cast<Node *>(object);
    RlObjectType *t = RlObjectTypeFind(kNode);
    return RlObjectWrite(t, 2, &n->value, s) | RlObjectWrite(t, kNode | kObjectPointer, &n->next, s);
}

LtStatus ReadNode(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    auto *n = static_cast<Node *>(target);
    RlObjectType *t = RlObjectTypeFind(kNode);
    return RlObjectRead(t, 2, &n->value, s) | RlObjectRead(t, kNode | kObjectPointer, &n->next, s);
}

LtStatus WriteTwoWords(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto *w = static_cast<LtNat32 *>(object);
    return RlObjectWrite(nullptr, 2, &w[0], s) | RlObjectWrite(nullptr, 2, &w[1], s);
}

LtStatus WriteWord(void *object, RlObjectStream *s)
{
    return RlObjectStreamWriteInt32(*static_cast<LtNat32 *>(object), s);
}

LtStatus ReadOneWord(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    return RlObjectRead(nullptr, 2, target, s);
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u;
}

void DeclareTypes()
{
    ASSERT_EQ(RlObjectTypeDeclare(kNode, 1, 0, nullptr, nullptr, nullptr, nullptr, sizeof(Node)), 0u);
    ASSERT_EQ(RlObjectTypeSetWriteFunc(kNode, WriteNode, nullptr), 0u);
    ASSERT_EQ(RlObjectTypeSetReadFunc(kNode, ReadNode, nullptr), 0u);
    const LtNat32 codes[] = {kNode | kObjectPointer, kNode | kObjectPointer}, counts[] = {1, 1},
                  offsets[] = {offsetof(Pair, a), offsetof(Pair, b)}, since[] = {1, 1};
    ASSERT_EQ(RlObjectTypeDeclare(kPair, 1, 2, codes, counts, offsets, since, sizeof(Pair)), 0u);
    // A second declaration of a code, or a member of an unknown type, is refused.
    EXPECT_EQ(RlObjectTypeDeclare(kPair, 1, 2, codes, counts, offsets, since, sizeof(Pair)), 2u);
    const LtNat32 unknownMember = 4242;
    EXPECT_EQ(RlObjectTypeDeclare(4243, 1, 1, &unknownMember, counts, offsets, since, 4), 2u);
}

class DataObject : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        RecordDiagnostics();
        RlObjectRegistryTerminate();
        ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        DeclareTypes();
    }
    void TearDown() override
    {
        RlObjectCallBackSet(0x700003, nullptr);
        RlObjectRegistryTerminate();
        KitTest::TearDown();
    }
};

template <typename F>
ByteVector WriteStream(F write)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    write(s);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    ByteVector bytes(RlObjectStreamBuffer(s), RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    return bytes;
}

RlObjectStream *ReadStream(ByteVector &bytes)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    return s;
}

void FreeChain(Node *n, size_t most)
{
    while (n && most--) {
        Node *next = n->next;
        LiDeallocate(n);
        n = next;
    }
}

TEST_F(DataObject, NullPointerIsIdOne)
{
    Node node{7, nullptr};
    Pair pair{nullptr, &node};
    ByteVector bytes =
        WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kPair, &pair, s), 0u); });
    RlObjectStream *r = ReadStream(bytes);
    LtNat32 code = 0, member = 0, id = 0;
    ASSERT_EQ(RlObjectStreamReadInt32(&code, r), 0u);
    ASSERT_EQ(RlObjectStreamReadInt32(&member, r), 0u);
    ASSERT_EQ(RlObjectStreamReadInt32(&id, r), 0u);
    EXPECT_EQ(code, kPair);
    EXPECT_EQ(member, kNode | kObjectPointer);
    EXPECT_EQ(id, 1u);
    RlObjectStreamClose(r, false);
    r = ReadStream(bytes);
    Pair back{reinterpret_cast<Node *>(&back), nullptr};
    ASSERT_EQ(LiDataObjectRead(kPair, &back, r), 0u);
    EXPECT_EQ(back.a, nullptr);
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(back.b->value, 7u);
    EXPECT_EQ(back.b->next, nullptr);
    LiDeallocate(back.b);
    RlObjectStreamClose(r, false);
}

// The same node twice is stored once and read back as one object; with
// sharing off (control 0x700008) each occurrence is stored in full and
// read as its own object.
TEST_F(DataObject, SharedObjectStoredOnce)
{
    Node one{1, nullptr}, other{1, nullptr};
    Pair shared{&one, &one}, distinct{&one, &other};
    struct Case
    {
        const char *what;
        Pair *pair;
        bool sharing;
        bool same;
    };
    const Case cases[] = {{"shared", &shared, true, true},
                          {"distinct", &distinct, true, false},
                          {"sharing off", &shared, false, false}};
    size_t lengths[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        const Case &c = cases[i];
        RlObjectSetSharing(c.sharing);
        ByteVector bytes =
            WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kPair, c.pair, s), 0u); });
        RlObjectSetSharing(true);
        lengths[i] = bytes.size();
        RlObjectStream *r = ReadStream(bytes);
        Pair back{};
        ASSERT_EQ(LiDataObjectRead(kPair, &back, r), 0u) << c.what;
        ASSERT_NE(back.a, nullptr);
        ASSERT_NE(back.b, nullptr);
        EXPECT_EQ(back.a == back.b, c.same) << c.what;
        EXPECT_EQ(back.a->value, 1u);
        EXPECT_EQ(back.b->value, 1u);
        EXPECT_EQ(LiObjectGetFlags(kNode) & 16, c.same ? 16u : 0u) << c.what;
        LiDeallocate(back.a);
        if (back.b != back.a)
            LiDeallocate(back.b);
        RlObjectStreamClose(r, false);
    }
    // The second body (code 2 word, value, pointer code, id 1) is missing.
    EXPECT_EQ(lengths[1] - lengths[0], 16u);
    EXPECT_EQ(lengths[2], lengths[1]);
}

TEST_F(DataObject, DeferredChainStaysShallow)
{
    ASSERT_EQ(LiObjectSetFlags(kNode, 8), 0u);
    std::vector<Node> chain(200);
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i] = {static_cast<LtNat32>(i), i + 1 < chain.size() ? &chain[i + 1] : nullptr};
    Node *head = chain.data();
    RlObjectTypeDeepest(kNode);
    ByteVector bytes = WriteStream(
        [&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kNode | kObjectPointer, &head, s), 0u); });
    EXPECT_LE(RlObjectTypeDeepest(kNode), 53u);
    RlObjectStream *r = ReadStream(bytes);
    Node *back = nullptr;
    ASSERT_EQ(LiDataObjectRead(kNode | kObjectPointer, &back, r), 0u);
    EXPECT_LE(RlObjectTypeDeepest(kNode), 53u);
    Node *n = back;
    for (LtNat32 i = 0; i < 200; ++i) {
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(n->value, i);
        n = n->next;
    }
    EXPECT_EQ(n, nullptr);
    FreeChain(back, 200);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    RlObjectStreamClose(r, false);
}

// Blocks of the types whose allocator a test counts, still held.
int &LiveBlocks()
{
    static int live = 0;
    return live;
}

void *CountedAllocate(LtNat32 size)
{
    ++LiveBlocks();
    return std::malloc(size);
}

void CountedFree(void *memory)
{
    --LiveBlocks();
    std::free(memory);
}

// Shared strings have no size of their own: one that only a skip to the
// end met is the skip's to free, once, however often the stream names it;
// one the caller read before is the caller's.

TEST_F(DataObject, SharedTextsMetOnlyBySkippingAreFreedOnce)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(6, CountedAllocate, CountedFree), 0u);
    ASSERT_EQ(RlObjectTypeSetAllocator(7, CountedAllocate, CountedFree), 0u);
    const char *text = "a shared text";
    const char16_t *wide = u"wide";
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(LiDataObjectWrite(6 | kObjectPointer, &text, s), 0u);
            ASSERT_EQ(LiDataObjectWrite(7 | kObjectPointer, &wide, s), 0u);
        }
    });
    LiveBlocks() = 0;
    RlObjectStream *r = ReadStream(bytes);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_EQ(LiveBlocks(), 0) << "the skip frees what it made";
    RlObjectStreamClose(r, false);

    r = ReadStream(bytes);
    char *first = nullptr;
    ASSERT_EQ(LiDataObjectRead(6 | kObjectPointer, &first, r), 0u);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, text);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_EQ(LiveBlocks(), 1) << "the text read before is left to its reader";
    RlObjectStreamClose(r, false);
    CountedFree(first);
    EXPECT_EQ(LiveBlocks(), 0);
}

// One object written at the start of bytes, its last byte before endAt:
// a skip to the end drops it and a read that fails on a damaged last byte
// hands nothing out, and neither leaves a counted block behind.
void ExpectDroppedWhole(ByteVector bytes, size_t endAt, LtNat32 expectedCode)
{
    LiveBlocks() = 0;
    RlObjectStream *r = ReadStream(bytes);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_EQ(LiveBlocks(), 0);
    RlObjectStreamClose(r, false);
    ByteVector damaged = bytes;
    damaged[endAt - 1] ^= 1;
    r = ReadStream(damaged);
    LtNat32 code = 0;
    void *object = nullptr;
    EXPECT_EQ(LiDataObjectReadAny(&code, &object, r), 2u);
    EXPECT_EQ(code, expectedCode);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(LiveBlocks(), 0);
    RlObjectStreamClose(r, false);
}

// An array read whole and dropped goes with its block of elements: when a
// skip to the end meets it, and when its read fails on a damaged checksum
// after the elements are in.
TEST_F(DataObject, DroppedArraysGiveBackTheirElements)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(kObjectArray, CountedAllocate, CountedFree), 0u);
    LtNat32 words[3] = {7, 8, 9};
    RlObjectArray array{3, 2, words};
    size_t endAt = 0;
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(kObjectArray, &array, s), 0u);
        endAt = RlObjectStreamLength(s);
    });

    // The array's last byte is in its last element.
    ExpectDroppedWhole(bytes, endAt, kObjectArray);
    LtNat32 code = 0;
    void *object = nullptr;

    // Read by the caller, the array and its block are the caller's.
    RlObjectStream *r = ReadStream(bytes);
    ASSERT_EQ(LiDataObjectReadAny(&code, &object, r), 0u);
    ASSERT_NE(object, nullptr);
    auto *back = static_cast<RlObjectArray *>(object);
    ASSERT_EQ(back->count, 3u);
    EXPECT_EQ(static_cast<LtNat32 *>(back->data)[2], 9u);
    EXPECT_EQ(LiveBlocks(), 2);
    EXPECT_EQ(LiDataObjectDeallocateArray(back), 0u);
    CountedFree(back);
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    RlObjectStreamClose(r, false);
}

// A typed value read whole and dropped gives back its text with it: when a
// skip to the end meets it, and when its read fails on a damaged checksum
// after the text is in.
TEST_F(DataObject, DroppedTypedValuesGiveBackTheirText)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(6, CountedAllocate, CountedFree), 0u);
    ASSERT_EQ(RlObjectTypeSetAllocator(25, CountedAllocate, CountedFree), 0u);
    LtData value{};
    value.type = LtTypeString;
    value.value.str = "a text";
    size_t endAt = 0;
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(25, &value, s), 0u);
        endAt = RlObjectStreamLength(s);
    });

    // The value's last byte is in its text.
    ExpectDroppedWhole(bytes, endAt, 25);
    LtNat32 code = 0;
    void *object = nullptr;

    // Read by the caller, the value and its text are the caller's.
    RlObjectStream *r = ReadStream(bytes);
    ASSERT_EQ(LiDataObjectReadAny(&code, &object, r), 0u);
    ASSERT_NE(object, nullptr);
    auto *back = static_cast<LtData *>(object);
    ASSERT_EQ(back->type, LtTypeString);
    EXPECT_STREQ(back->value.str, "a text");
    EXPECT_EQ(LiveBlocks(), 2);
    CountedFree(const_cast<char *>(back->value.str));
    CountedFree(back);
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    RlObjectStreamClose(r, false);
}

// The words an array of pointers and a plain structure point to are the
// skip's to give back with them, once each however often the array names
// one: after a whole read, after a read that fails on its checksum, and for
// a structure of pointers whose targets have a reader of their own.
TEST_F(DataObject, SkippedHoldersOfPointersGiveBackWhatTheyPointTo)
{
    ASSERT_EQ(RlObjectTypeSetAllocator(2, CountedAllocate, CountedFree), 0u);
    ASSERT_EQ(RlObjectTypeSetAllocator(kNode, CountedAllocate, CountedFree), 0u);
    LtNat32 words[3] = {7, 8, 9};
    LtNat32 *places[4] = {&words[0], &words[1], &words[0], &words[2]};
    RlObjectArray array{4, 2 | kObjectPointer, places};
    Node first{1, nullptr}, second{2, nullptr};
    Pair pair{&first, &second};
    size_t arrayEnd = 0;
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(kObjectArray, &array, s), 0u);
        arrayEnd = RlObjectStreamLength(s);
        ASSERT_EQ(LiDataObjectWrite(kPair, &pair, s), 0u);
    });
    ByteVector damaged = bytes;
    damaged[arrayEnd - 1] ^= 1;
    for (ByteVector *input : {&bytes, &damaged}) {
        LiveBlocks() = 0;
        RlObjectStream *r = ReadStream(*input);
        EXPECT_EQ(RlObjectStreamSkipToEnd(r) & 2, input == &bytes ? 0u : 2u);
        EXPECT_EQ(LiveBlocks(), 0) << (input == &bytes ? "whole" : "damaged");
        RlObjectStreamClose(r, false);
    }

    // Read by the caller, the words are the caller's.
    LiveBlocks() = 0;
    RlObjectStream *r = ReadStream(bytes);
    LtNat32 code = 0;
    void *object = nullptr;
    ASSERT_EQ(LiDataObjectReadAny(&code, &object, r), 0u);
    auto *back = static_cast<RlObjectArray *>(object);
    ASSERT_EQ(back->count, 4u);
    auto **read = static_cast<LtNat32 **>(back->data);
    EXPECT_EQ(*read[3], 9u);
    EXPECT_EQ(read[0], read[2]);
    EXPECT_EQ(LiveBlocks(), 3);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_EQ(LiveBlocks(), 3) << "the skip leaves the caller's words";
    for (int i : {0, 1, 3})
        CountedFree(read[i]);
    EXPECT_EQ(LiDataObjectDeallocateArray(back), 0u);
    RlObjectTypeFind(kObjectArray)->deallocator(back);
    RlObjectStreamClose(r, false);
}

TEST_F(DataObject, CompressedObjectReadsBackEqual)
{
    Node a{11, nullptr}, b{12, &a};
    Pair pair{&b, &a};
    ByteVector bytes = WriteStream(
        [&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kPair | kObjectCompressed, &pair, s), 0u); });
    RlObjectStream *r = ReadStream(bytes);
    LtNat32 stored = 0;
    RlObjectStreamResetChecksum(r);
    ASSERT_EQ(RlObjectReadTypeCode(&stored, true, r), 0u);
    EXPECT_EQ(stored, kPair | kObjectCompressed);
    Pair back{};
    ASSERT_EQ(LiDataObjectRead(kPair, &back, r), 0u);
    ASSERT_NE(back.a, nullptr);
    EXPECT_EQ(back.a->value, 12u);
    EXPECT_EQ(back.a->next, back.b);
    ASSERT_NE(back.b, nullptr);
    EXPECT_EQ(back.b->value, 11u);
    LiDeallocate(back.a);
    LiDeallocate(back.b);
    RlObjectStreamClose(r, false);
}

// An unknown type and a newer, longer object are skipped with 0x20000000
// in the read status; the next object's checksum is still compared.
TEST_F(DataObject, SkippedObjectsAndLaterChecksums)
{
    // A type without members: its stored size is its size in the stream.
    ASSERT_EQ(RlObjectTypeDeclare(kUnknown, 1, 0, nullptr, nullptr, nullptr, nullptr, 4), 0u);
    ASSERT_EQ(RlObjectTypeSetWriteFunc(kUnknown, nullptr, WriteWord), 0u);
    ASSERT_EQ(RlObjectTypeDeclare(kLonger, 1, 0, nullptr, nullptr, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(RlObjectTypeSetWriteFunc(kLonger, WriteTwoWords, nullptr), 0u);
    LtNat32 unknown = 5, longer[2] = {6, 7}, last = 42;
    size_t lastAt = 0;
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(kUnknown, &unknown, s), 0u);
        ASSERT_EQ(LiDataObjectWrite(kLonger, longer, s), 0u);
        lastAt = RlObjectStreamLength(s);
        ASSERT_EQ(LiDataObjectWrite(2, &last, s), 0u);
    });
    RlObjectRegistryTerminate();
    ASSERT_EQ(RlObjectTypeDeclare(kLonger, 1, 0, nullptr, nullptr, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(RlObjectTypeSetReadFunc(kLonger, ReadOneWord, nullptr), 0u);
    for (bool damaged : {false, true}) {
        ByteVector copy = bytes;
        if (damaged)
            copy[lastAt + 7] ^= 1;
        RlObjectStream *r = ReadStream(copy);
        LtNat32 code = 0;
        void *object = nullptr;
        // Skipped whole: the caller learns it and reads on.
        EXPECT_EQ(LiDataObjectReadAny(&code, &object, r), kObjectSkipped);
        EXPECT_EQ(code, kUnknown);
        EXPECT_EQ(object, nullptr);
        EXPECT_EQ(RlObjectStreamReadStatus(r), kObjectSkipped);
        LtNat32 first = 0;
        EXPECT_EQ(LiDataObjectRead(kLonger, &first, r), 0u);
        EXPECT_EQ(first, 6u);
        LtNat32 back = 0;
        EXPECT_EQ(LiDataObjectRead(2, &back, r), damaged ? 2u : 0u);
        if (!damaged) {
            EXPECT_EQ(back, 42u);
        }
        EXPECT_EQ(RlObjectStreamReadStatus(r), kObjectSkipped);
        RlObjectStreamClose(r, false);
    }
}

TEST_F(DataObject, OlderVersionLeavesNewerMembers)
{
    const LtNat32 codes[] = {2, 2}, counts[] = {1, 1}, offsets[] = {0, 4}, since[] = {1, 2};
    ASSERT_EQ(RlObjectTypeDeclare(kGrown, 1, 1, codes, counts, offsets, since, 4), 0u);
    LtNat32 old = 31;
    ByteVector bytes =
        WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kGrown, &old, s), 0u); });
    RlObjectRegistryTerminate();
    ASSERT_EQ(RlObjectTypeDeclare(kGrown, 2, 2, codes, counts, offsets, since, 8), 0u);
    RlObjectStream *r = ReadStream(bytes);
    EXPECT_EQ(LiDataObjectGetVersion(r, kGrown), 1u);
    LtNat32 back[2] = {0, 777};
    EXPECT_EQ(LiDataObjectRead(kGrown, back, r), 0u);
    EXPECT_EQ(back[0], 31u);
    EXPECT_EQ(back[1], 777u);
    RlObjectStreamClose(r, false);
}

TEST_F(DataObject, RefusedCalls)
{
    LtNat32 word = 1;
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(LiDataObjectWrite(4999, &word, w), 2u);
    EXPECT_EQ(LiDataObjectRead(2, &word, w), 2u);
    EXPECT_EQ(RlObjectStreamSkip(w, 4), 2u);
    EXPECT_EQ(RlObjectStreamSetPermute(w, false), 2u);
    EXPECT_EQ(LiObjectSetFlags(4999, 8), 2u);
    EXPECT_EQ(LiObjectGetFlags(4999), 0u);
    LtFunc done = nullptr, pre = nullptr;
    EXPECT_EQ(LiObjectGetCallBack(4999, &done, &pre), 2u);
    EXPECT_EQ(LiObjectGetCallBack(2, &done, nullptr), 2u);
    RlObjectStreamClose(w, true);
}

// A stream of every kind of object above, read back whole; with
// ZURTKIT_OBJECT_SEEDS set to a folder it is also saved there as a seed of
// the object stream's fuzz target.
TEST_F(DataObject, MixedStreamReadsBack)
{
    ASSERT_EQ(LiObjectSetFlags(kNode, 8), 0u);
    ASSERT_EQ(RlObjectTypeSetDepthLimit(kNode, 3), 0u);
    std::vector<Node> chain(12);
    for (size_t i = 0; i < chain.size(); ++i)
        chain[i] = {static_cast<LtNat32>(i), i + 1 < chain.size() ? &chain[i + 1] : nullptr};
    Pair shared{&chain[0], &chain[0]}, compressed{&chain[3], nullptr};
    double vector[3] = {1.5, -2, 3};
    ByteVector bytes = WriteStream([&](RlObjectStream *s) {
        ASSERT_EQ(LiDataObjectWrite(kPair, &shared, s), 0u);
        ASSERT_EQ(LiDataObjectWrite(kPair | kObjectCompressed, &compressed, s), 0u);
        ASSERT_EQ(LiDataObjectWrite(10, vector, s), 0u);
    });
    if (const char *dir = std::getenv("ZURTKIT_OBJECT_SEEDS")) {
        std::ofstream(std::string(dir) + "/mixed", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RlObjectStream *r = ReadStream(bytes);
    Pair a{}, b{};
    ASSERT_EQ(LiDataObjectRead(kPair, &a, r), 0u);
    ASSERT_EQ(LiDataObjectRead(kPair, &b, r), 0u);
    EXPECT_EQ(a.a, a.b);
    Node *n = a.a;
    for (LtNat32 i = 0; i < 12; ++i) {
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->value, i);
        n = n->next;
    }
    EXPECT_EQ(b.a, a.a->next->next->next);
    double back[3] = {};
    ASSERT_EQ(LiDataObjectRead(10, back, r), 0u);
    EXPECT_EQ(back[1], -2.0);
    EXPECT_EQ(RlObjectStreamSkipToEnd(r), 0u);
    EXPECT_TRUE(RlObjectStreamEndSeen(r));
    FreeChain(a.a, 12);
    RlObjectStreamClose(r, false);
}

void Put32(ByteVector &b, LtNat32 v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Nodes compressed inside compressed nodes, 400 deep, written by hand: the
// reader stops at its depth cap with a failure instead of recursing on.
TEST_F(DataObject, NestedCompressionMeetsTheDepthCap)
{
    for (LtNat32 levels : {100u, 400u}) {
        ByteVector member;
        Put32(member, kNode | kObjectPointer);
        Put32(member, 1);
        for (LtNat32 k = levels; k-- > 0;) {
            ByteVector payload;
            Put32(payload, k + 2);
            Put32(payload, 2);
            Put32(payload, k);
            payload.insert(payload.end(), member.begin(), member.end());
            uLongf room = compressBound(payload.size());
            ByteVector packed(room);
            ASSERT_EQ(compress(packed.data(), &room, payload.data(), payload.size()), Z_OK);
            member.clear();
            Put32(member, kNode | kObjectPointer | kObjectCompressed);
            Put32(member, static_cast<LtNat32>(room));
            Put32(member, static_cast<LtNat32>(payload.size()));
            member.insert(member.end(), packed.begin(), packed.begin() + room);
        }
        ByteVector b = {'L', 'i', 'O', 'b'};
        for (LtNat32 w : {3u, 1u, 0u})
            Put32(b, w);
        b.resize(b.size() + 1024);
        Put32(b, 1);
        for (LtNat32 w : {kNode, 1u, LtNat32{sizeof(Node)}})
            Put32(b, w);
        size_t start = b.size();
        b.insert(b.end(), member.begin(), member.end());
        Put32(b, RlObjectChecksum(b.data() + start, b.size() - start));
        RlObjectStream *r = ReadStream(b);
        Node *back = nullptr;
        LtStatus status = LiDataObjectRead(kNode | kObjectPointer, &back, r);
        EXPECT_EQ(status, levels < 256 ? 0u : 2u) << levels;
        Node *n = back;
        for (LtNat32 i = 0; status == 0 && i < levels; ++i) {
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->value, i);
            n = n->next;
        }
        // A failed read leaves the nodes it made linked from the first.
        FreeChain(back, levels);
        RlObjectTypePointers(kNode)->Clear();
        RlObjectStreamClose(r, false);
    }
}

// Objects whose type's reader makes them itself (an entity, a string) are
// read through the place that will hold them. A damaged stream that
// mentions one already read as deferred must not hand that object to the
// reader as a place: every single-byte change of the stream's body either
// reads or fails, and the reader sees only the pair's two places.
constexpr LtNat32 kMade = 1005, kMadePair = 1006;

std::vector<void *> g_madePlaces;
std::vector<Node *> g_madeNodes;

LtStatus WriteMade(LtNat32, LtNat32, void *place, RlObjectStream *s)
{
    Node *n = *static_cast<Node **>(place);
    return RlObjectWrite(nullptr, 2, &n->value, s);
}

LtStatus ReadMade(LtNat32, LtNat32, void *place, LtNat32, RlObjectStream *s)
{
    g_madePlaces.push_back(place);
    auto *n = static_cast<Node *>(LiAllocate(sizeof(Node)));
    if (!n)
        return 0x20000006;
    g_madeNodes.push_back(n);
    n->next = nullptr;
    *static_cast<Node **>(place) = n;
    return RlObjectRead(nullptr, 2, &n->value, s);
}

TEST_F(DataObject, ADeferredMentionOfAReaderMadeObjectIsRefused)
{
    ASSERT_EQ(RlObjectTypeDeclare(kMade, 1, 0, nullptr, nullptr, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(RlObjectTypeSetWriteFunc(kMade, WriteMade, nullptr), 0u);
    ASSERT_EQ(RlObjectTypeSetReadFunc(kMade, ReadMade, nullptr), 0u);
    const LtNat32 codes[] = {kMade | kObjectPointer, kMade | kObjectPointer}, counts[] = {1, 1},
                  offsets[] = {offsetof(Pair, a), offsetof(Pair, b)}, since[] = {1, 1};
    ASSERT_EQ(RlObjectTypeDeclare(kMadePair, 1, 2, codes, counts, offsets, since, sizeof(Pair)), 0u);
    Node node{77, nullptr};
    Pair pair{&node, &node};
    const size_t empty = WriteStream([](RlObjectStream *) {}).size();
    ByteVector bytes =
        WriteStream([&](RlObjectStream *s) { ASSERT_EQ(LiDataObjectWrite(kMadePair, &pair, s), 0u); });
    ASSERT_GT(bytes.size(), empty);
    {
        // Undamaged, the second mention is the first object.
        RlObjectStream *r = ReadStream(bytes);
        Pair back{};
        ASSERT_EQ(LiDataObjectRead(kMadePair, &back, r), 0u);
        ASSERT_NE(back.a, nullptr);
        EXPECT_EQ(back.a, back.b);
        EXPECT_EQ(back.a->value, 77u);
        RlObjectStreamClose(r, false);
        for (Node *n : g_madeNodes)
            LiDeallocate(n);
        g_madeNodes.clear();
        g_madePlaces.clear();
    }
    // The body lies between the header and the closing words of an empty
    // stream; some margin either side costs nothing.
    const size_t from = empty > 16 ? empty - 16 : 0;
    size_t reads = 0;
    for (size_t at = from; at < bytes.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            if (value == bytes[at])
                continue;
            ByteVector damaged = bytes;
            damaged[at] = static_cast<unsigned char>(value);
            RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
            RlObjectStreamSetMemory(r, damaged.data(), static_cast<LtNat32>(damaged.size()), false);
            Pair back{};
            if (RlObjectStreamHeader(r) == 0) {
                LiDataObjectRead(kMadePair, &back, r);
                ++reads;
            }
            RlObjectStreamClose(r, false);
            for (void *place : g_madePlaces)
                ASSERT_TRUE(place == &back.a || place == &back.b) << "byte " << at << " value " << value;
            for (Node *n : g_madeNodes)
                LiDeallocate(n);
            g_madeNodes.clear();
            g_madePlaces.clear();
        }
    }
    EXPECT_GT(reads, 0u);
}


} // namespace
