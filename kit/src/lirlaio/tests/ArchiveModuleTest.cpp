// The archive module behind the IO manager: objects written through
// LiObjectWrite come back through LiObjectRead, controls keep their
// ranges, and archives that are not ours are refused.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "CallerStore.h"
#include "VmTestProgram.h"
#include "LcArchiveOptions.h"
#include "LcDataSourceMemory.h"
#include "LcRootElement.h"
#include "LcValueRing.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <cstring>
#include <string>

namespace
{

// Drives the archive module through its public entry points. The fixture starts a system with the
// module installed and points the IO manager's read, write and seek callbacks at a CallerStore, so
// that a stream opened on the store is a byte array in memory. The round-trip tests write objects,
// close the stream, set the store's position back to 0, reopen it for reading and compare.
// Controls set beforehand decide how the streams opened afterwards are laid out. The last test
// builds a system of its own with the virtual machine, because it looks at how the entry function
// is registered there.
class ArchiveModule : public CryptoTest
{
protected:
    // The modules are installed before LiSystemStart, and the three store callbacks are set after
    // it, once the check on module 150 has passed. RecordDiagnostics is called before the start,
    // and OptionsRawTagsAndReports relies on it to find its messages in Recorded().
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiModuleIsInitialised(150, 0), 0u);
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
    }
};

// Gets the control first so that the record handed to LiControlSet keeps whatever else
// LiControlGet filled in and differs in its value alone. The status of the set is returned for the
// caller to compare, since ControlsKeepTheirRanges expects some sets to be refused.
LtStatus SetControl(LtNat32 code, LtNat32 value)
{
    LtData d{};
    EXPECT_EQ(LiControlGet(code, &d), 0u);
    d.value.n32 = value;
    return LiControlSet(code, &d);
}

LtNat32 GetControl(LtNat32 code)
{
    LtData d{};
    EXPECT_EQ(LiControlGet(code, &d), 0u);
    return d.value.n32;
}

TEST_F(ArchiveModule, ControlsKeepTheirRanges)
{
    // The starting value has to be read before the sets below change it. The accepted range is 8
    // to 21, both ends included: 7 and 22 are refused with 0x20000012 and leave 16 in place, while
    // 8 and 21 are taken.
    EXPECT_EQ(GetControl(0x960404), 16u);
    EXPECT_EQ(SetControl(0x960404, 7), 0x20000012u);
    EXPECT_EQ(SetControl(0x960404, 22), 0x20000012u);
    EXPECT_EQ(GetControl(0x960404), 16u);
    EXPECT_EQ(SetControl(0x960404, 8), 0u);
    EXPECT_EQ(SetControl(0x960404, 21), 0u);
    EXPECT_EQ(GetControl(0x960404), 21u);
    // This control refuses 3 with status 2, not with the 0x20000012 of the exponent above, and
    // still reads 2 afterwards.
    EXPECT_EQ(SetControl(0x960401, 3), 2u);
    EXPECT_EQ(GetControl(0x960401), 2u);
    EXPECT_EQ(GetControl(0x960402), 3u);
    EXPECT_EQ(GetControl(0x960403), 0x2Eu);
    EXPECT_EQ(GetControl(0x960002), 1u);
    EXPECT_EQ(GetControl(0x960003), 1u);
    // An unknown control cannot go through SetControl, whose LiControlGet must succeed, so the
    // record's type is filled in by hand. The test asks for bit 2 of the status and leaves the
    // other bits open.
    LtData other{};
    other.type = LtTypeNat32;
    EXPECT_EQ(LiControlSet(0x960999, &other) & 2, 2u);
    LtData answer{};
    EXPECT_EQ(LiEntryRLAIO(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "lirlaio");
    EXPECT_EQ(LiEntryRLAIO(15, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x4164EBB2u);
    // The IO manager's three codecs are kept; a taken id is refused.
    LtImageEncodeFunc encode = nullptr;
    LtImageDecodeFunc decode = nullptr;
    // The number 0x960404 serves twice: as a control it holds the page exponent, and as a callback
    // code it yields the function that looks up an image codec by its id. LiCallBackGet returns a
    // plain LtFunc, so it must be cast to the real signature before the call.
    auto get = reinterpret_cast<LtStatus (*)(LtNat32, LtImageEncodeFunc *, LtImageDecodeFunc *)>(
        LiCallBackGet(0x960404));
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get(2, &encode, &decode), 0u);
    EXPECT_EQ(encode, RlImageCodecZlibEncode);
    EXPECT_EQ(decode, RlImageCodecZlibDecode);
    // An id without a codec gives status 2, the same status as the attempt to register over the
    // taken id 2.
    EXPECT_EQ(get(9, &encode, &decode), 2u);
    EXPECT_EQ(LiImageCodecSetCallBack(2, nullptr, nullptr), 2u);
    EXPECT_NE(LiCallBackGet(0x960444), nullptr);
    EXPECT_EQ(LiCallBackGet(0x960444), reinterpret_cast<LtFunc>(RlArchiveUserTagRegisterEx));
}

// Runs the same four objects through three page forms. The order of the writes matters, because
// the reads below expect the kinds 1, 3, 6 and 5 in exactly that sequence.
TEST_F(ArchiveModule, ObjectsWrittenComeBackAsWritten)
{
    for (LtNat32 pageFlags : {0u, 2u, 3u}) {
        ASSERT_EQ(SetControl(0x960402, pageFlags), 0u);
        CallerStore store;
        ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
        LtObject object{};
        object.kind = 1;
        object.value.i32 = 5;
        EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        object.kind = 3;
        object.value.n32 = 0xE;
        EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        object.kind = 6;
        object.value.str = "text";
        EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        object.kind = 5;
        object.value.d = 0.1;
        EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        // A refused write must not spoil the stream: the objects written before it still read
        // back, and the stored count further down is 4, not 5.
        object.kind = 77;
        EXPECT_EQ(LiObjectWrite(&store, &object), 2u) << "no tag carries kind 77";
        EXPECT_EQ(LiObjectRead(&store, &object), 0x20000012u) << "a stream being written";
        EXPECT_EQ(LiObjectClose(&store), 0u);

        // The writer has moved the store's position to the end of its output, so it is set back
        // before the same bytes are opened for reading.
        store.at = 0;
        ASSERT_EQ(LiObjectOpen(&store, 1), 0u) << pageFlags;
        LtNat32 count = 0, kind = 0;
        // The count is available before any object has been read.
        EXPECT_EQ(LiObjectGetStoredObjectsCount(&store, &count), 0u);
        EXPECT_EQ(count, 4u);
        // Asking for the next kind does not consume the object, and neither does the mismatched
        // LiObjectReadSpecific below. The read for kind 1 that follows still gets the value 5.
        EXPECT_EQ(LiObjectGetNextObjectType(&store, &kind), 0u);
        EXPECT_EQ(kind, 1u);
        LtObject back{};
        EXPECT_EQ(LiObjectReadSpecific(&store, 2, &back), 2u) << "the next is kind 1";
        ASSERT_EQ(LiObjectReadSpecific(&store, 1, &back), 0u);
        EXPECT_EQ(back.kind, 1u);
        EXPECT_EQ(back.value.i32, 5);
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 3u);
        EXPECT_EQ(back.value.n32, 0xEu);
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 6u);
        EXPECT_STREQ(back.value.str, "text");
        // The text read back is allocated for the caller, who must free it. It is freed before the
        // next read because that read overwrites the pointer in the same record.
        LiDeallocate(const_cast<char *>(back.value.str));
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 5u);
        EXPECT_EQ(back.value.d, 0.1);
        // The end of the stream is not an error: the status is 0 and the record has kind 9 with a
        // null pointer. A reading loop therefore has to look at the kind as well as the status.
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 9u) << "the end";
        EXPECT_EQ(back.value.ptr, nullptr);
        EXPECT_EQ(LiObjectClose(&store), 0u);
    }
}

// Records whose value lies in the record itself (vectors, points,
// colours, bounds, matrices) are written from their value area and come
// back into it. Reals are chosen exact in single precision, the width in
// which the binary form keeps vectors, points, colours and bounds.
struct InlineCase
{
    LtNat32 kind;
    LtNat32 reals;    // 8-byte reals in the value area (kind 8: a single)
    LtStatus written; // status of the write
    LtNat32 readKind; // kind the value reads back as; 0: nothing stored
};

// Both loops of the round-trip test walk this table from top to bottom, and the reading loop
// passes over rows whose readKind is 0. A row can be added anywhere as long as its written status
// and readKind agree with that.
const InlineCase kInlineCases[] = {
    {8, 1, 0, 4},           // a single, read back as the real kind 4
    {10, 3, 0, 10},         // vector
    {11, 3, 0, 11},         // point
    {12, 3, 0, 12},         // colour
    {13, 6, 0, 13},         // bounds
    {14, 3, 0, 14},         // double vector
    {15, 3, 0, 15},         // double point
    {16, 2, 0x20000102, 0}, // complex: no stored layout in the binary form
    {17, 4, 2, 0},          // no tag carries this kind
    {18, 4, 2, 0},          // no tag
    {19, 16, 0, 19},        // matrix
    {20, 4, 2, 0},          // no tag
    {21, 4, 0x20000102, 0}, // four-part colour: no stored layout either
};

// Builds the same record each time it is called for a row, so the reading side can call it again
// to get the expected values. The reals are 1.5 * i - 2.25, that is -2.25, -0.75, 0.75 and so on
// up to 20.25 for the sixteenth.
LtObject InlineRecord(const InlineCase &c)
{
    LtObject o{};
    o.kind = c.kind;
    if (c.kind == 8) {
        const float single = -6.75f;
        // Kind 8 holds a 4-byte float at the start of the value area, so its bytes are copied
        // there. Storing through the 8-byte reals would put a double in its place.
        std::memcpy(o.value.bytes, &single, sizeof single);
    } else {
        for (LtNat32 i = 0; i < c.reals; ++i)
            o.value.reals[i] = 1.5 * i - 2.25;
    }
    return o;
}

TEST_F(ArchiveModule, InlineKindsRoundTripThroughTheirValueArea)
{
    for (LtNat32 pageFlags : {0u, 3u}) {
        SCOPED_TRACE(pageFlags);
        ASSERT_EQ(SetControl(0x960402, pageFlags), 0u);
        CallerStore store;
        ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
        for (const InlineCase &c : kInlineCases) {
            LtObject o = InlineRecord(c);
            EXPECT_EQ(LiObjectWrite(&store, &o), c.written) << c.kind;
        }
        // A word after them shows that the refused kinds left nothing behind.
        LtObject last{};
        last.kind = 2;
        last.value.n32 = 0xFEED;
        EXPECT_EQ(LiObjectWrite(&store, &last), 0u);
        ASSERT_EQ(LiObjectClose(&store), 0u);

        store.at = 0;
        ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
        for (const InlineCase &c : kInlineCases) {
            // Rows with readKind 0 were refused on writing, so asking for them here would take the
            // next row's object and shift every later comparison.
            if (c.readKind == 0)
                continue;
            SCOPED_TRACE(c.kind);
            LtNat32 next = 0;
            ASSERT_EQ(LiObjectGetNextObjectType(&store, &next), 0u);
            EXPECT_EQ(next, c.readKind);
            LtObject back{};
            // The record is filled with a nonzero pattern so that the checks on kind, byPointer
            // and value pass only if the read really wrote those fields.
            std::memset(&back, 0xA5, sizeof back);
            ASSERT_EQ(LiObjectReadSpecific(&store, c.readKind, &back), 0u);
            EXPECT_EQ(back.kind, c.readKind);
            EXPECT_EQ(back.byPointer, 0u) << "the value is in the record";
            // The single comes back widened to a double of kind 4, which is why the comparison
            // uses value.d. The number -6.75 is exact in both widths.
            if (c.kind == 8) {
                EXPECT_EQ(back.value.d, -6.75);
            } else {
                const LtObject written = InlineRecord(c);
                for (LtNat32 i = 0; i < c.reals; ++i)
                    EXPECT_EQ(back.value.reals[i], written.value.reals[i]) << i;
            }
        }
        LtObject back{};
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 2u);
        EXPECT_EQ(back.value.n32, 0xFEEDu);
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 9u);
        EXPECT_EQ(LiObjectClose(&store), 0u);
    }
}

// Doubles of the double kinds and the matrix keep their full width.
TEST_F(ArchiveModule, DoubleKindsKeepTheirFullWidth)
{
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject point{};
    point.kind = 15;
    // None of the three survives a pass through single precision: 0.1 and 1.0 / 3 would lose
    // digits and -1e300 lies outside its range. The memcmp below compares the bits, so even a
    // change in the last place is noticed.
    point.value.reals[0] = 0.1, point.value.reals[1] = -1e300, point.value.reals[2] = 1.0 / 3;
    EXPECT_EQ(LiObjectWrite(&store, &point), 0u);
    LtObject matrix{};
    matrix.kind = 19;
    for (int i = 0; i < 16; ++i)
        matrix.value.reals[i] = 0.1 * i - 0.7;
    EXPECT_EQ(LiObjectWrite(&store, &matrix), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    store.at = 0;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    LtObject back{};
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 15u);
    EXPECT_EQ(std::memcmp(back.value.reals, point.value.reals, 3 * sizeof(double)), 0);
    ASSERT_EQ(LiObjectRead(&store, &back), 0u);
    EXPECT_EQ(back.kind, 19u);
    EXPECT_EQ(std::memcmp(back.value.reals, matrix.value.reals, 16 * sizeof(double)), 0);
    EXPECT_EQ(LiObjectClose(&store), 0u);
}

// Writes and reads a text and a word under five values of control 0x960403. The word is the layout
// value itself, so a failing comparison also shows which layout was in use.
TEST_F(ArchiveModule, EveryLayoutReadsBack)
{
    // Names in the dictionary, 4-byte numbers and types, 1-byte types.
    for (LtNat32 layout : {0x2Eu, 0x3Eu, 0x08u, 0x0Au, 0x0Cu}) {
        ASSERT_EQ(SetControl(0x960403, layout), 0u);
        CallerStore store;
        ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
        LtObject object{};
        object.kind = 6;
        object.value.str = "layout";
        ASSERT_EQ(LiObjectWrite(&store, &object), 0u);
        object.kind = 2;
        object.value.n32 = layout;
        ASSERT_EQ(LiObjectWrite(&store, &object), 0u);
        ASSERT_EQ(LiObjectClose(&store), 0u);
        store.at = 0;
        ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
        LtObject back{};
        ASSERT_EQ(LiObjectRead(&store, &back), 0u) << layout;
        // This has to stop the test on a wrong kind, because the next two lines use the value as a
        // pointer to text and free it.
        ASSERT_EQ(back.kind, 6u) << layout;
        EXPECT_STREQ(back.value.str, "layout");
        LiDeallocate(const_cast<char *>(back.value.str));
        ASSERT_EQ(LiObjectRead(&store, &back), 0u);
        EXPECT_EQ(back.kind, 2u);
        EXPECT_EQ(back.value.n32, layout);
        EXPECT_EQ(LiObjectClose(&store), 0u);
    }
}

TEST_F(ArchiveModule, Kind1IsWrittenAsAnLtInt32Element)
{
    // Page flags 0 and the smallest exponent are chosen so that the element bytes can be looked
    // for as they stand in the store.
    ASSERT_EQ(SetControl(0x960402, 0), 0u);
    ASSERT_EQ(SetControl(0x960404, 8), 0u);
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject object{};
    object.kind = 1;
    object.value.i32 = 5;
    EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    // Root, then tag 1 ("LtInt32") with its content as argument 0.
    std::string hex = Hex(store.bytes);
    // The run searched for is the root's code, group and empty attribute list, then code 1 with
    // group 0, argument 0 holding 5 and the list's end ff, then one ffffffff for the element and
    // one for the root. The search covers the whole store, since page and archive headers come
    // before it.
    EXPECT_NE(hex.find("00fffffc00ff"
                       "0000000100"
                       "0000000005ff"
                       "ffffffff"
                       "ffffffff"),
              std::string::npos)
        << hex;
}

// Opening for writing puts nothing in the store, and neither does a refused object or a close
// without objects. The headers are thus written no earlier than the first object that is accepted.
TEST_F(ArchiveModule, KindWithoutTagOpensNoWriter)
{
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject object{};
    object.kind = 77;
    object.value.n32 = 1;
    EXPECT_EQ(LiObjectWrite(&store, &object), 2u);
    EXPECT_TRUE(store.bytes.empty()) << "no header was written";
    EXPECT_EQ(LiObjectClose(&store), 0u);
    EXPECT_TRUE(store.bytes.empty());
    EXPECT_EQ(LiObjectClose(&store), 2u) << "closed already";
    auto byCode =
        reinterpret_cast<LtStatus (*)(LtNat32, void *, LtNat32, LtNat32, void *)>(LiCallBackGet(0x960432));
    ASSERT_NE(byCode, nullptr);
    // Both codes carry the 0x1000000 bit above a 24-bit tag code. The second one names tag 1,
    // which exists, so there the null writer is what gets the call refused, with the same status.
    EXPECT_EQ(byCode(0x1ABCDEF, nullptr, 0, 0, nullptr), 0x20000012u);
    EXPECT_EQ(byCode(0x1000001, nullptr, 0, 0, nullptr), 0x20000012u) << "no writer";
}

TEST_F(ArchiveModule, ForeignInputIsRefused)
{
    // The open itself compares the first five bytes with the mark "LiRLA", so a wrong fifth
    // letter, a short prefix and an empty store give the same status 2. These streams were never
    // opened and are not closed.
    for (const char *text : {"", "LiRLB....", "ZZZZZZZZ", "LiR"}) {
        CallerStore store;
        store.bytes.assign(text, text + std::strlen(text));
        EXPECT_EQ(LiObjectOpen(&store, 1), 2u) << text;
    }
    // "LiRLA" and nothing of a header: the open passes, the first read fails.
    CallerStore cut;
    cut.bytes = {'L', 'i', 'R', 'L', 'A', 0, 0};
    ASSERT_EQ(LiObjectOpen(&cut, 1), 0u);
    LtObject back{};
    // A failed read also leaves kind 9 in the record, just as the end of a stream does. The two
    // are told apart by bit 2 of the status. The stream counts as open after the failure and is
    // still closed.
    EXPECT_TRUE(LiObjectRead(&cut, &back) & 2);
    EXPECT_EQ(back.kind, 9u);
    EXPECT_EQ(LiObjectClose(&cut), 0u);
}

} // namespace


// These functions are declared at global scope on purpose. Inside the unnamed namespace the same
// lines would declare different functions with internal linkage, and the calls below would not
// reach the library's.
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveCopy(LcDataSource *from, LcDataSource *to);

namespace
{

TEST_F(ArchiveModule, WholeValuesAndCopies)
{
    // The text record lives on the stack and the value merely points at it, so this value is never
    // passed to LcValueRing::FreeValue. The values read back later are, because they own what they
    // point at.
    LtData text{};
    text.type = 10;
    text.value.str = "copied";
    RlArchiveValue value;
    value.code = 17;
    value.value = &text;
    auto *source = new LcDataSourceMemory;
    ASSERT_EQ(RlArchiveWriteValue(source, &value), 0u);
    source->CloseWriting();
    // Shared values: the copy keeps one element and its back-reference.
    auto *shared = new LcDataSourceMemory;
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject object{};
    // The 0x1000000 bit asks for sharing. The same record is written twice with the same text
    // pointer, so the second write becomes a back-reference to the first.
    object.kind = 0x1000000 | 6;
    object.value.str = "twice";
    ASSERT_EQ(LiObjectWrite(&store, &object), 0u);
    ASSERT_EQ(LiObjectWrite(&store, &object), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    // The store's bytes are put straight into the buffer, because they already form a finished
    // archive with its headers.
    shared->Buffer()->Write(store.bytes.data(), static_cast<LtNat32>(store.bytes.size()));

    for (LcDataSourceMemory *from : {source, shared}) {
        auto *copy = new LcDataSourceMemory;
        ASSERT_EQ(RlArchiveCopy(from, copy), 0u);
        copy->CloseWriting();
        RlArchiveValue back;
        ASSERT_EQ(RlArchiveReadValue(copy, &back), 0u);
        if (from == source) {
            ASSERT_EQ(back.code, 17);
            EXPECT_STREQ(static_cast<LtData *>(back.value)->value.str, "copied");
        } else {
            ASSERT_EQ(back.code, 0xFFFFFC);
            auto *root = static_cast<LcRootElement *>(back.value);
            ASSERT_EQ(root->Count(), 2u);
            // Declarators in one declaration are evaluated from left to right, so first is the
            // element itself and second the back-reference. Values taken with Next belong to the
            // caller and are freed one by one, apart from the root.
            RlArchiveValue first = root->Next(), second = root->Next();
            EXPECT_STREQ(static_cast<LtData *>(first.value)->value.str, "twice");
            EXPECT_STREQ(static_cast<LtData *>(second.value)->value.str, "twice");
            EXPECT_EQ(second.flags & RlArchiveValue::kFromReference, RlArchiveValue::kFromReference);
            LcValueRing::FreeValue(first);
            LcValueRing::FreeValue(second);
        }
        LcValueRing::FreeValue(back);
        copy->Release();
    }
    source->Release();
    shared->Release();
}

TEST_F(ArchiveModule, OptionsRawTagsAndReports)
{
    RlArchiveBinaryOptions options;
    options.pageFlags = 2;
    options.exponent = 7;
    options.layoutFlags = 0x3E;
    // One bad field does not undo the others. The exponent 7 is out of range and keeps its old 16,
    // while the page flags and layout flags are applied, and the result is 0x20000000. With 12 the
    // same record passes with status 0.
    EXPECT_EQ(RlArchiveSetBinaryOptions(&options), 0x20000000u);
    EXPECT_EQ(GetControl(0x960402), 2u);
    EXPECT_EQ(GetControl(0x960403), 0x3Eu);
    EXPECT_EQ(GetControl(0x960404), 16u);
    options.exponent = 12;
    EXPECT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
    EXPECT_EQ(GetControl(0x960404), 12u);
    EXPECT_EQ(RlArchiveSetBinaryOptions(nullptr), 0x20000012u);

    EXPECT_EQ(RlArchiveTagSetRaw(0x123456, 1), 0x20000012u);
    // The code 0x1000011 is accepted because only its low 24 bits, 0x11 or 17, pick the tag.
    // Marking the tag raw also marks its argument as learned, as the lines below show.
    EXPECT_EQ(RlArchiveTagSetRaw(0x1000011, 1), 0u);
    EXPECT_EQ(RlArchiveTagFind(17)->Raw(), 1u);
    EXPECT_EQ(RlArchiveTagFind(17)->Arg(0)->Learned(), 1u);

    // Earlier calls may have left records behind, and the indexes below count from the first
    // report.
    Recorded().clear();
    EXPECT_EQ(RlArchiveReport(1, "bad"), 0u);
    EXPECT_EQ(RlArchiveReport(0, "note"), 0u);
    ASSERT_EQ(Recorded().size(), 2u);
    EXPECT_EQ(Recorded()[0].message, 1339u);
    EXPECT_EQ(Recorded()[0].status, 0x40000000u);
    EXPECT_EQ(Recorded()[1].message, 1340u);
    EXPECT_EQ(Recorded()[1].status, 0x20000000u);

    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    // The data source is found by the address given to LiObjectOpen, and an address that was never
    // opened gives null. The source belongs to the open stream, so the test does not release it.
    LcDataSource *source = RlArchiveFindDataSource(&store);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(RlArchiveFindDataSource(&options), nullptr);
    EXPECT_EQ(RlArchiveDataSourceSetCallBack(source, 0x950006, nullptr), 0x20000012u);
    EXPECT_EQ(RlArchiveDataSourceSetCallBack(source, 0x950003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    LcTagAttributes *attributes = RlArchiveAttributesCreate();
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(RlArchiveAttributesDestroy(attributes), 0u);
}

TEST(ArchiveModuleStart, EntryIsOfferedToInterpretedShadersOnce)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    int found = 0;
    LtFunc stub = nullptr;
    // The loop runs through all names without stopping at the first hit, so a double registration
    // would show as a count of 2.
    for (const auto &[name, function] : VmTestNames())
        if (name == "LiEntryRLAIO")
            ++found, stub = function;
    ASSERT_EQ(found, 1);
    // The entry function installs modules: its stub refuses and leaves the
    // answer in the program's arena alone.
    VmTestProgram program;
    LtData answer{};
    answer.value.n32 = 77;
    // The stub receives the position of the answer in the program's arena, not a host pointer.
    // That copy is the one read again after the call to see that the 77 is untouched.
    const LtNat32 at = program.Put(answer);
    LtData result{};
    EXPECT_EQ(program.Call(reinterpret_cast<RlVmStub>(stub), {VmWord(4), VmWord(at)}, &result), kRlVmRefused);
    EXPECT_EQ(result.value.n32, kRlVmRefused);
    EXPECT_EQ(program.Get<LtData>(at).value.n32, 77u);
    LtData start{};
    ASSERT_EQ(LiEntryRLAIO(10, &start), 0u);
    // The start function obtained from the entry is called a second time by hand, after
    // LiSystemStart has already run it.
    ASSERT_EQ(reinterpret_cast<LtStatus (*)()>(start.value.func)(), 0u);
    found = 0;
    for (const auto &entry : VmTestNames())
        found += entry.first == "LiEntryRLAIO";
    EXPECT_EQ(found, 1) << "a second start registers nothing";
    LiSystemTerminate();
}

} // namespace
