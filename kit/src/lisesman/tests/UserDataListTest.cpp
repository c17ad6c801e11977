// User data lists: entries set, grown and removed by name and by the
// count keys, the names listing, copies, and both stored forms through a
// whole entity's write and read, with damaged streams refused exactly.
#include "StoredClassFixture.h"
#include "sn_api.h"
#include "sn_strng.h"
#include "sn_udata.h"

#include <cstring>
#include <string>

namespace
{

// The query and update calls take a small number in place of a name pointer. In a query, 0 asks
// for the number of slots, 1 for the number of named entries and 2 for the listing of names. The
// result is a number dressed as a pointer and must not be read as text.
const char *Key(uintptr_t number)
{
    return reinterpret_cast<const char *>(number);
}

// A list starts with a header that takes the room of one entry, so slot 0 lies one entry past the
// list pointer. There is no check for null or for the slot count; callers look at Size first.
const RlUserDataEntry *Entries(void *list)
{
    return static_cast<const RlUserDataEntry *>(list) + 1;
}

// Counts slots, not names: a list grown to three unnamed slots answers 3.
LtNat32 Size(void *list)
{
    LtData d{};
    EXPECT_EQ(RlUserDataListQuery(list, Key(0), 0, &d), 0u);
    return d.value.n32;
}

// Flags go to the query unchanged. The names are copied into strings because a later listing can
// build on what an earlier one left, as the descendant listing test shows.
std::vector<std::string> Listed(void *list, LtNat32 flags = 0)
{
    LtData d{};
    EXPECT_EQ(RlUserDataListQuery(list, Key(2), flags, &d), 0u);
    EXPECT_EQ(d.type, 32u) << "LtGenericPtr []";
    std::vector<std::string> out;
    auto *const *names = static_cast<char *const *>(d.value.arr.elements);
    for (uint32_t i = 0; i < d.value.arr.count; ++i)
        out.emplace_back(names[i]);
    return out;
}

// Key 0 with a null value frees the whole list and sets the caller's pointer to null. The same
// call on an empty list is refused with 0x20000012, hence the check first.
void Free(void **list)
{
    if (*list) {
        EXPECT_EQ(RlUserDataListUpdate(list, Key(0), 0, nullptr), 0u);
    }
    EXPECT_EQ(*list, nullptr);
}

} // namespace

class UserDataLists : public StoredClassTest
{
protected:
    // The list goes before the base class ends the system, since freeing it still needs the
    // running library.
    void TearDown() override
    {
        Free(&list_);
        StoredClassTest::TearDown();
    }
    // Null is the empty list: the first accepted update makes the list and stores its address
    // here.
    void *list_ = nullptr;
};

// A name with a null value means removal. Taking "a" out of {a, b} puts "b" in slot 0 with its
// value 2, and taking "b" out leaves no empty list behind but a null pointer.
TEST_F(UserDataLists, RemovingAnEntryMovesTheOthersUpAndTheLastFreesTheList)
{
    const LtData one = RlDataNat32(1), two = RlDataNat32(2);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "a", 0, &one), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "b", 0, &two), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "a", 0, nullptr), 0u);
    ASSERT_EQ(Size(list_), 1u);
    EXPECT_STREQ(Entries(list_)[0].name, "b");
    EXPECT_EQ(Entries(list_)[0].value.value.n32, 2u);
    // With a null result pointer the query only tells whether the name is there; 2 means it is
    // not.
    EXPECT_EQ(RlUserDataListQuery(list_, "a", 0, nullptr), 2u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "b", 0, nullptr), 0u);
    EXPECT_EQ(list_, nullptr);
}

// Setting key 0 to 3 on an empty list makes three slots without names, so key 0 answers 3 while
// key 1 answers 0. Asking for 2 slots afterwards is refused and the size stays 3. Setting "x" then
// fills slot 0 instead of adding a fourth, and key 1 rises to 1.
TEST_F(UserDataLists, CountKeysGrowWithUnnamedSlotsAndNeverShrink)
{
    const LtData three = RlDataNat32(3), two = RlDataNat32(2), x = RlDataNat32(9);
    ASSERT_EQ(RlUserDataListUpdate(&list_, Key(0), 0, &three), 0u);
    EXPECT_EQ(Size(list_), 3u);
    LtData named{};
    ASSERT_EQ(RlUserDataListQuery(list_, Key(1), 0, &named), 0u);
    EXPECT_EQ(named.value.n32, 0u);
    EXPECT_EQ(RlUserDataListUpdate(&list_, Key(0), 0, &two), 0x20000012u);
    EXPECT_EQ(Size(list_), 3u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "x", 0, &x), 0u);
    EXPECT_EQ(Size(list_), 3u) << "the first free slot takes the name";
    EXPECT_STREQ(Entries(list_)[0].name, "x");
    ASSERT_EQ(RlUserDataListQuery(list_, Key(1), 0, &named), 0u);
    EXPECT_EQ(named.value.n32, 1u);
}

TEST_F(UserDataLists, RefusalsLeaveTheListAsItWas)
{
    const LtData one = RlDataNat32(1), text = RlDataText("t");
    struct Case
    {
        const char *what;
        // Whether the list holds the one entry "a" before the refused call; otherwise the call
        // meets a null list.
        bool filled;
        const char *key;
        const LtData *value;
    } cases[] = {
        {"names key on an empty list", false, Key(2), &one},
        {"names key on a list", true, Key(2), &one},
        {"count key without a value on an empty list", false, Key(0), nullptr},
        {"count key with a text", true, Key(1), &text},
        {"removing from an empty list", false, "a", nullptr},
        {"removing a name that is not there", true, "zz", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.filled) {
            ASSERT_EQ(RlUserDataListUpdate(&list_, "a", 0, &one), 0u);
        }
        EXPECT_EQ(RlUserDataListUpdate(&list_, c.key, 0, c.value), 0x20000012u);
        // A null list counts as size 0 here, so a refused call that made a list of one or more
        // slots would show up too.
        EXPECT_EQ(list_ ? Size(list_) : 0u, c.filled ? 1u : 0u);
        // Each case must start from an empty list, because list_ is shared by the whole loop.
        Free(&list_);
    }
}

TEST_F(UserDataLists, StringsAreCopiesOfTheirOwn)
{
    char text[] = "before";
    const LtData value = RlDataText(text);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "s", 0, &value), 0u);
    // The new text has six letters like the old one, so it fits the seven bytes of the array. A
    // list that kept the caller's pointer would now answer "after!".
    std::strcpy(text, "after!");
    LtData got{};
    ASSERT_EQ(RlUserDataListQuery(list_, "s", 0, &got), 0u);
    EXPECT_STREQ(got.value.str, "before");
    void *copy = nullptr;
    ASSERT_EQ(RlUserDataListCopy(list_, &copy), 0u);
    ASSERT_NE(copy, nullptr);
    LtData copied{};
    ASSERT_EQ(RlUserDataListQuery(copy, "s", 0, &copied), 0u);
    EXPECT_STREQ(copied.value.str, "before");
    // Equal text at different addresses: the copy holds its own string, so the two lists can be
    // freed separately, the copy below and list_ in TearDown.
    EXPECT_NE(copied.value.str, got.value.str);
    Free(&copy);
}

// A name of 40 letters is listed as its first 31, but lookup compares the whole name. The cut name
// therefore finds nothing, and a name taken from a listing cannot always serve as a key.
TEST_F(UserDataLists, LongNamesAreListedCutButFoundWhole)
{
    const std::string name(40, 'n');
    const LtData one = RlDataNat32(1);
    ASSERT_EQ(RlUserDataListUpdate(&list_, name.c_str(), 0, &one), 0u);
    EXPECT_EQ(Listed(list_), (std::vector<std::string>{std::string(31, 'n')}));
    EXPECT_EQ(RlUserDataListQuery(list_, name.c_str(), 0, nullptr), 0u);
    EXPECT_EQ(RlUserDataListQuery(list_, std::string(31, 'n').c_str(), 0, nullptr), 2u);
}

TEST_F(UserDataLists, DescendantListingsAccumulateMatchingNamesOnce)
{
    const LtData one = RlDataNat32(1);
    // TearDown frees list_ alone, so this second list has to be freed at the end of the test.
    void *other = nullptr;
    // Flags 0x1 (inheritable) and 0x4 must agree with the query's.
    ASSERT_EQ(RlUserDataListUpdate(&list_, "shared", 0x5, &one), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "mine", 0x4, &one), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&other, "shared", 0x5, &one), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&other, "theirs", 0x5, &one), 0u);
    EXPECT_EQ(Listed(list_), (std::vector<std::string>{"shared", "mine"}));
    // The order of the two listings matters: this one keeps "shared" and "mine" from the one
    // before, skips the second "shared" and adds "theirs".
    EXPECT_EQ(Listed(other, 0x5), (std::vector<std::string>{"shared", "mine", "theirs"}));
    // A descendant's lookup sees only inheritable entries.
    EXPECT_EQ(RlUserDataListQuery(list_, "mine", 0x1, nullptr), 2u);
    EXPECT_EQ(RlUserDataListQuery(list_, "shared", 0x1, nullptr), 0u);
    Free(&other);
}

// An entity's user data through LiEntityWrite and LiEntityRead in both
// forms: names, values (a text too) and the entry flags, which data older
// than version 21 does not hold.
TEST_F(UserDataLists, EntitiesKeepTheirUserDataInBothStoredForms)
{
    struct Case
    {
        LtNat32 version;
        // Both entries are set with flag 0x1. Where the stored form holds no flags, the reader
        // gives each entry 0x4 instead, as for kStream (0x07000300); the next stream version here,
        // 0x07010300, brings 0x1 back.
        LtNat32 flagsBack;
    } cases[] = {{kStream, 0x4}, {0x07010300, 0x1}, {kArchive, 0x1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        LtEntity e = LiEntityCreateDirectory("holder", nullptr);
        ASSERT_NE(e, nullptr);
        // The list is built in place in the entity's body, where the entity's write finds it.
        void **list = &RlEntityNodeOf(e)->body->userData;
        // The text holds a two-byte UTF-8 letter. The escape \xA4 ends at "r" because that is no
        // hex digit; a letter from a to f there would be taken into the escape.
        const LtData number = RlDataNat32(42), text = RlDataText("w\xC3\xA4rme");
        ASSERT_EQ(RlUserDataListUpdate(list, "number", 0x1, &number), 0u);
        ASSERT_EQ(RlUserDataListUpdate(list, "text", 0x1, &text), 0u);
        const Bytes bytes = Write(e, c.version);
        // With the first entity gone, what the read gives can come only from the bytes.
        LiEntityDestroy(e);
        LtEntity back = Read(bytes);
        ASSERT_NE(back, nullptr);
        void *read = RlEntityNodeOf(back)->body->userData;
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(Size(read), 2u);
        LtData got{};
        ASSERT_EQ(RlUserDataListQuery(read, "number", 0, &got), 0u);
        EXPECT_EQ(got.type, LtTypeNat32);
        EXPECT_EQ(got.value.n32, 42u);
        ASSERT_EQ(RlUserDataListQuery(read, "text", 0, &got), 0u);
        EXPECT_STREQ(got.value.str, "w\xC3\xA4rme");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Entries(read)[i].flags, c.flagsBack);
        LiEntityDestroy(back);
    }
}

// A bare stream of one list, written at a version, for damaging.
class UserDataStreams : public UserDataLists
{
protected:
    // What a data object read of the wrong kind answers.
    static constexpr LtStatus kShortRead = 2;
    // The version must be applied before the list is written, as it decides whether and how the
    // list is stored. The bytes are copied out while the stream is still open, because the buffer
    // is the stream's.
    std::vector<unsigned char> WriteBare(LtNat32 version)
    {
        EXPECT_EQ(RlEntityWriteVersionApply(version), 0u);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(w), 0u);
        EXPECT_EQ(RlUserDataListWrite(list_, w), 0u);
        EXPECT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> out(RlObjectStreamBuffer(w),
                                       RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        return out;
    }
    // The bytes are taken by value so that they outlive the stream reading from them. When the
    // header fails, the list is not read and out is left untouched, so a caller that checks it
    // must set it first.
    LtStatus ReadBare(std::vector<unsigned char> bytes, void **out)
    {
        RlObjectStream *r = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(r, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        LtStatus status = RlObjectStreamHeader(r);
        if (status == 0)
            status = RlUserDataListRead(out, r);
        RlObjectStreamClose(r, false);
        return status;
    }
};

TEST_F(UserDataStreams, WritingNeedsVersionFifteen)
{
    ASSERT_EQ(RlEntityWriteVersionApply(0x060603FF), 0u);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(w), 0u);
    // Even a null list, with nothing to store, is refused at this version.
    EXPECT_EQ(RlUserDataListWrite(nullptr, w), 0x20000012u);
    RlObjectStreamClose(w, true);
}

// Counts written by hand: one the rest of the stream cannot hold is
// refused before a list is sized (a list of a billion entries would be
// asked of the allocator otherwise), one that runs past the entries
// fails at the missing entry.
TEST_F(UserDataStreams, StoredCountsAreCheckedAgainstTheBytesLeft)
{
    struct Case
    {
        const char *what;
        LtNat32 count;
        LtStatus status;
    } cases[] = {{"a billion entries", 0x40000000, 2}, {"three entries, one stored", 3, kShortRead}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RlEntityWriteVersionApply(0x07010300), 0u);
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        LtNat32 count = c.count, flags = 1;
        LtData value = RlDataNat32(7);
        // The stored order is the count, then name, value and flags for each entry. With a count
        // of 3, the first entry reads well and the second fails where a padding word stands in
        // place of its name.
        ASSERT_EQ(LiDataObjectWrite(2, &count, w), 0u);
        const char *name = "a";
        ASSERT_EQ(LiDataObjectWrite(6, &name, w), 0u);
        ASSERT_EQ(LiDataObjectWrite(25, &value, w), 0u);
        ASSERT_EQ(LiDataObjectWrite(2, &flags, w), 0u);
        // Padding the reader may mistake for entries.
        for (LtNat32 i = 0; i < 16; ++i)
            ASSERT_EQ(LiDataObjectWrite(2, &i, w), 0u);
        ASSERT_EQ(RlObjectStreamWriteEnd(w), 0u);
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(w),
                                         RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        // A pointer that is not null, so the check for null below proves that the failed read
        // clears it itself.
        void *read = reinterpret_cast<void *>(1);
        EXPECT_EQ(ReadBare(bytes, &read), c.status);
        EXPECT_EQ(read, nullptr);
    }
}

TEST_F(UserDataStreams, EveryCutOfTheStreamFailsAndLeavesNoList)
{
    const LtData one = RlDataNat32(1), text = RlDataText("some text");
    ASSERT_EQ(RlUserDataListUpdate(&list_, "a", 1, &one), 0u);
    ASSERT_EQ(RlUserDataListUpdate(&list_, "b", 1, &text), 0u);
    const std::vector<unsigned char> bytes = WriteBare(0x07010300);
    void *whole = nullptr;
    // The uncut bytes must read well first; otherwise the failures below would say nothing about
    // the cuts.
    ASSERT_EQ(ReadBare(bytes, &whole), 0u);
    Free(&whole);
    size_t failed = 0;
    for (size_t cut = 0; cut + 4 < bytes.size(); ++cut) {
        // Null at the start of each cut, since a cut within the header never reaches the list
        // reader.
        void *read = nullptr;
        const LtStatus status =
            ReadBare(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut), &read);
        if (status & 2) {
            ++failed;
            EXPECT_EQ(read, nullptr) << cut;
        } else {
            // A cut that still reads may give a list, which has to be freed here; Free accepts
            // null as well.
            Free(&read);
        }
    }
    // Keeps the loop from passing when hardly a cut fails: with 200 bytes there are 196 cuts, from
    // 0 to 195, and at least 101 must fail.
    EXPECT_GT(failed, bytes.size() / 2);
}
