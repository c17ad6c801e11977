// Refinement records in object streams (type 0x60001) through the real IO
// manager and object stream and in the real tag archive (binary and text),
// the conversion of the older stream form's bits word, and the "radiosity
// refinement" shader's arguments through the real shader database.
#include "../../lirlaio/tests/CallerStore.h"
#include "../../lisystem/tests/KitTestFixture.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "liobject.h"
#include "liradios.h"
#include "lishaddb.h"
#include "rp_refio.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);

namespace
{

// The pointer flag makes the object calls take the address of a record pointer, so that a read can
// store the new record there.
constexpr LtNat32 kRecordCode = 0x60001 | kObjectPointer;
// The bytes of a record's fields, without the padding after the last.
constexpr size_t kRecordBytes = offsetof(RlRadiosityRefinement, formFactorAccuracy) + sizeof(LtNat32);

// Write and Read are a pair that carries a record through a stream held in memory, so that tests
// can shorten or measure the bytes in between. Shaders made with Shader are kept in a list and
// destroyed by the teardown; records belong to the tests.
class RefinementStoredForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryObject, LiEntryIOManager, LiEntryShaderDatabase,
                          LiEntryVirtualMachine, LiEntryGeometry, LiEntryRadiosity}));
        // Counted after the start, so that records the module makes for itself belong to the
        // baseline and do not look like leaks.
        live_ = RlRadiosityRefinementLiveCount();
    }
    void TearDown() override
    {
        // The shaders go before EndKit, while the shader database is still running.
        for (LtShader s : shaders_)
            LiShaderDestroy(s);
        EXPECT_EQ(RlRadiosityRefinementLiveCount(), live_) << "every record read was given back";
        EndKit();
    }

    // A stream of the header, the record (none: no object) and, with end,
    // the end marker.
    static std::vector<unsigned char> Write(RlRadiosityRefinement *r, bool end = true)
    {
        RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
        EXPECT_EQ(RlObjectStreamHeader(s), 0u);
        // Without a record the result is the bare header, or header and end marker, which the cut
        // test uses to measure both.
        if (r) {
            EXPECT_EQ(LiDataObjectWrite(kRecordCode, &r, s), 0u);
        }
        if (end) {
            EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
        }
        // The bytes are copied out before the close, so the result does not depend on the stream's
        // buffer.
        std::vector<unsigned char> bytes(RlObjectStreamBuffer(s),
                                         RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
        RlObjectStreamClose(s, true);
        return bytes;
    }
    // The bytes are taken by copy because the stream works on this memory directly; the vector has
    // to outlive the stream, which is closed before the return.
    static RlRadiosityRefinement *Read(std::vector<unsigned char> bytes, LtStatus *status)
    {
        RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
        RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
        RlRadiosityRefinement *r = nullptr;
        *status = RlObjectStreamHeader(s);
        // Bit 2 in a status means failure. The record is read only when the header passed, and the
        // statuses are joined so that a lesser flag from the header is not lost. The result stays
        // null when nothing was read.
        if (!(*status & 2))
            *status |= LiDataObjectRead(kRecordCode, &r, s);
        RlObjectStreamClose(s, false);
        return r;
    }
    LtShader Shader()
    {
        LtShader s = LiShaderCreate(0x8C0001, "radiosity refinement");
        EXPECT_NE(s, nullptr);
        // Listed for the teardown, so a test that stops early at a failed assertion still gives
        // its shader back.
        shaders_.push_back(s);
        return s;
    }
    static LtData Arg(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    static void Set(RlRadiosityRefinement *r, LtNat32 criterion, LtData value)
    {
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, criterion, &value), 0u) << criterion;
    }

    size_t live_ = 0;
    std::vector<LtShader> shaders_;
};

TEST_F(RefinementStoredForms, AStreamedRecordComesBackWithItsValuesAndOneReference)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    ASSERT_NE(r, nullptr);
    // 12.5 percent is stored as 0.125, which binary holds exactly; that is why the check below can
    // ask for equality.
    Set(r, LI_RP_CRIT_MAX_AREA, RlDataReal(12.5, LtTypeFloat));
    Set(r, LI_RP_CRIT_MIN_SAMPLES, RlDataNat32(7));
    Set(r, LI_RP_CRIT_KEEP_EDGES, RlDataNat32(1, LtTypeBoolean));
    Set(r, LI_RP_CRIT_FF_ACCURACY, RlDataNat32(2, LtTypeEnum));
    Set(r, LI_RP_CRIT_MAX_ELEMENTS, RlDataNat32(123456));
    // Every double needs all its bits.
    r->minAreaEps = 1.0 / 3.0;
    // Negative zero equals zero in a comparison of numbers, so only the comparison of bytes below
    // would notice a lost sign.
    r->maxElementEdgeLength = -0.0;
    // This and the two sizes above are written into the fields directly, as no criterion would
    // give them these values.
    r->minSamplesIndex = 0xDEADBEEF;
    // A second holder: the count is not stored.
    RlRadiosityRefinementAddReference(r);

    // Starting from 1 makes the test fail if the status is never written.
    LtStatus status = 1;
    RlRadiosityRefinement *back = Read(Write(r), &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, r);
    EXPECT_EQ(back->references, 1u);
    // The expected record differs from the original only in its reference count, so everything
    // else can be compared byte by byte. kRecordBytes stops before the padding, whose content is
    // not defined.
    RlRadiosityRefinement expected = *r;
    expected.references = 1;
    EXPECT_EQ(std::memcmp(back, &expected, kRecordBytes), 0);
    EXPECT_EQ(back->setbits, r->setbits);
    EXPECT_EQ(back->maxArea, 0.125);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(back, LI_RP_CRIT_KEEP_EDGES), 1);
    EXPECT_EQ(LiRadiosityRefinementDestroy(back), 0u);
    // Two holders mean two calls: Release for the reference added above and Destroy for the
    // creator's.
    EXPECT_EQ(RlRadiosityRefinementRelease(r), 0u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
}

TEST_F(RefinementStoredForms, AStreamCutAnywhereFailsAndLeaksNoRecord)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    Set(r, LI_RP_CRIT_MAX_ELEMENTS, RlDataNat32(99));
    const std::vector<unsigned char> bytes = Write(r);
    EXPECT_EQ(LiRadiosityRefinementDestroy(r), 0u);
    // A full stream is header, record and end marker, so the two sizes measured here bound the
    // record's bytes.
    const size_t header = Write(nullptr, false).size(), end = Write(nullptr).size() - header;
    // Makes sure that the loop below has at least one cut to try.
    ASSERT_GT(bytes.size(), header + end);
    // The uncut stream has to read well first; otherwise the failures below would say nothing
    // about the cuts.
    LtStatus whole = 1;
    RlRadiosityRefinement *back = Read(bytes, &whole);
    ASSERT_EQ(whole, 0u);
    LiRadiosityRefinementDestroy(back);
    // Every cut between the header and the end marker.
    for (size_t keep = header; keep < bytes.size() - end; ++keep) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
        LtStatus status = 0;
        RlRadiosityRefinement *got = Read(cut, &status);
        EXPECT_NE(status & 2, 0u) << keep;
        // Whatever the reader hands out is given back here, so a wrong count in the teardown
        // points to a record that the reader itself dropped.
        if (got)
            LiRadiosityRefinementDestroy(got);
    }
}

TEST_F(RefinementStoredForms, AVersionOneStreamConvertsItsBitsWord)
{
    // Old bit 0x2 sets criterion 0; the default bits 0x315 stay. The
    // writer puts a record with no bits and set bit 0x1 as the older word
    // 0x2 alone.
    ASSERT_EQ(LiObjectSetVersion(0x60001, 1), 0u);
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    r->bits = 0;
    r->setbits = 0x1;
    EXPECT_EQ(RlRadiosityRefinementToOldBits(r->bits, r->setbits), 0x2u);
    const std::vector<unsigned char> bytes = Write(r);
    ASSERT_EQ(LiObjectSetVersion(0x60001, 2), 0u);
    const std::vector<unsigned char> current = Write(r);
    // The older form has no setbits word: one word fewer than the record
    // with its bits word alone would differ from one without any.
    EXPECT_LT(bytes.size(), current.size());
    LtStatus status = 1;
    RlRadiosityRefinement *back = Read(bytes, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(back, nullptr);
    // The record was written with no bits at all and still comes back with 0x315. The reader
    // starts from the default bits and the older word can only add to them, so a cleared default
    // bit does not survive version 1.
    EXPECT_EQ(back->bits, 0x315u);
    EXPECT_EQ(back->setbits, 0x1u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(back, LI_RP_CRIT_ADAP_MESHING), 1);
    EXPECT_EQ(back->references, 1u);
    LiRadiosityRefinementDestroy(back);
    LiRadiosityRefinementDestroy(r);
}

TEST_F(RefinementStoredForms, OldBitsMapOneByOne)
{
    struct Case
    {
        // The older word mixes switches and marks, which come out apart. As a switch, 0x40 adds
        // 0x800 to 0x315 and gives 0xB15; as a mark, 0x80 leaves the bits alone and gives 0x10 in
        // setbits.
        LtNat32 old, bits, setbits;
    };
    // The mesh bits move as a group from bits 24 to 27 down to bits 2 to 5, so 0xF000000 adds 0x3C
    // and 0x315 becomes 0x33D. The last row gives 0x1BFFF, with no mark above 0x10000: criteria 16
    // to 18 have none in the older word.
    const Case cases[] = {
        {0, 0x315, 0},
        {0x1, 0x315, 0},
        {0x4, 0x317, 0},
        {0x40, 0xB15, 0},
        {0x100, 0x1315, 0},
        {0x10000, 0x4315, 0},
        {0x20000, 0x355, 0},
        {0x100000, 0x2315, 0},
        {0x400000, 0x395, 0},
        {0xF000000, 0x33D, 0},
        {0x8, 0x315, 0x2},
        {0x80, 0x315, 0x10},
        {0x800000, 0x315, 0x8000},
        {0x10000000, 0x315, 0x10000},
        // Every setbits bit at once: 0x2 0x8 0x10 0x20 0x80 0x200 ... 0x80000 0x800000 0x10000000.
        {0x108CFEBA, 0x315, 0x1BFFF},
    };
    for (const Case &c : cases) {
        // Both outputs start at zero, so the 0x315 in each row has to come from the conversion.
        LtNat32 bits = 0, setbits = 0;
        RlRadiosityRefinementFromOldBits(c.old, &bits, &setbits);
        EXPECT_EQ(bits, c.bits) << std::hex << c.old;
        EXPECT_EQ(setbits, c.setbits) << std::hex << c.old;
    }
}

// A record written to a version-1 stream goes in as the older bits word
// its reader converts, so it comes back with the bits and set criteria it
// had (the bits word as it is, read as an older word, would set criteria
// it never set: the default's 0x200 is the older "num patches" set bit).
TEST_F(RefinementStoredForms, AVersionOneStreamKeepsTheRecordsBitsAndSetCriteria)
{
    struct Case
    {
        LtNat32 bits, setbits;
    };
    // Each row contains all the default bits and no mark outside 0x1BFFF. A row without one of the
    // defaults, or with a mark such as 0x20000, could not come back unchanged.
    const Case cases[] = {
        {0x315, 0}, {0x315, 0x10}, {0x317, 0x1}, {0x3BFF, 0x1BFFF}, {0x3B5D, 0x8101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.bits << " " << c.setbits);
        ASSERT_EQ(LiObjectSetVersion(0x60001, 1), 0u);
        RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
        ASSERT_NE(r, nullptr);
        // The words are set directly, since the setter would move neighbours and add marks that
        // the row does not have.
        r->bits = c.bits;
        r->setbits = c.setbits;
        const std::vector<unsigned char> bytes = Write(r);
        ASSERT_EQ(LiObjectSetVersion(0x60001, 2), 0u);
        LtStatus status = 1;
        RlRadiosityRefinement *back = Read(bytes, &status);
        EXPECT_EQ(status, 0u);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->bits, c.bits);
        EXPECT_EQ(back->setbits, c.setbits);
        LiRadiosityRefinementDestroy(back);
        LiRadiosityRefinementDestroy(r);
    }
}

TEST_F(RefinementStoredForms, ASetCriteriaOfNoneUnsetsEveryCriterion)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    Set(r, LI_RP_CRIT_MAX_AREA, RlDataReal(40.0, LtTypeFloat));
    Set(r, LI_RP_CRIT_RECEIVE, RlDataNat32(0, LtTypeBoolean));
    // The level replaces the 40 percent set above with its own 2.14, so the value remembered below
    // is 0.0214. It also marks many criteria at once, which gives the shader more to unset.
    Set(r, LI_RP_CRIT_QUALITY, RlDataNat32(3));
    const double maxArea = r->maxArea;
    LtShader s = Shader();
    // The shader is new and none of its arguments has been set, so its set criteria are none and
    // each mark in the record has to go.
    ASSERT_EQ(RlRadiosityRefinementFromShader(s, r), 0u);
    EXPECT_EQ(r->setbits, 0u);
    for (LtNat32 c = 0; c <= 18; ++c)
        EXPECT_EQ(LiRadiosityRefinementCriterionState(r, c), 2) << c;
    // The values themselves are not read.
    EXPECT_EQ(r->maxArea, maxArea);
    LiRadiosityRefinementDestroy(r);
}

TEST_F(RefinementStoredForms, ARecordBecomesAShaderOfItsSetCriteria)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    Set(r, LI_RP_CRIT_MAX_AREA, RlDataReal(40.0, LtTypeFloat));
    Set(r, LI_RP_CRIT_MIN_SAMPLES, RlDataNat32(9));
    // Raising the minimum raised the maximum too.
    ASSERT_EQ(LiRadiosityRefinementUnSetCriterion(r, LI_RP_CRIT_MAX_SAMPLES), 0u);
    LtShader s = Shader();
    ASSERT_EQ(RlRadiosityRefinementToShader(r, s), 0u);
    // 0x10 for the maximum area and 0x100 for the minimum samples.
    EXPECT_EQ(Arg(s, "set criteria").value.n32, 0x110u);
    // The shader holds the criterion in percent, not the record's fraction of 0.4.
    EXPECT_EQ(Arg(s, "maximum area").value.d, 40.0);
    EXPECT_EQ(Arg(s, "minimum samples").value.n32, 9u);
    LiRadiosityRefinementDestroy(r);
}

TEST_F(RefinementStoredForms, ShaderAndRecordTradeEveryKindOfCriterion)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    // The six criteria cover a switch, a floating-point value, a bit field, a count and an
    // enumeration, as each type has its own way into a shader argument and back.
    Set(r, LI_RP_CRIT_ADAP_MESHING, RlDataNat32(1, LtTypeBoolean));
    Set(r, LI_RP_CRIT_MESH_ACCURACY, RlDataReal(25.0, LtTypeFloat));
    Set(r, LI_RP_CRIT_MESH_BITS, RlDataNat32(0x5, LtTypeBitfield));
    Set(r, LI_RP_CRIT_MAX_ELEMENTS, RlDataNat32(5000));
    Set(r, LI_RP_CRIT_FF_ACCURACY, RlDataNat32(1, LtTypeEnum));
    Set(r, LI_RP_CRIT_DOUBLE_SIDED, RlDataNat32(1, LtTypeBoolean));
    LtShader s = Shader();
    ASSERT_EQ(RlRadiosityRefinementToShader(r, s), 0u);
    EXPECT_EQ(Arg(s, "set criteria").value.n32, 0x1 | 0x4 | 0x10000 | 0x80 | 0x800 | 0x80000u);

    RlRadiosityRefinement *back = LiRadiosityRefinementCreate();
    // A criterion the shader does not set is unset in the record.
    Set(back, LI_RP_CRIT_MIN_SAMPLES, RlDataNat32(3));
    ASSERT_EQ(RlRadiosityRefinementFromShader(s, back), 0u);
    EXPECT_EQ(back->setbits, r->setbits);
    EXPECT_EQ(back->bits, r->bits);
    EXPECT_EQ(back->meshAccuracy, 0.25);
    EXPECT_EQ(back->maxElements, 5000u);
    EXPECT_EQ(back->formFactorAccuracy, 1u);
    EXPECT_EQ(LiRadiosityRefinementCriterionState(back, LI_RP_CRIT_MIN_SAMPLES), 2);
    LiRadiosityRefinementDestroy(back);
    LiRadiosityRefinementDestroy(r);
}

TEST_F(RefinementStoredForms, ConversionsRefuseWhatIsNoLiveRecordOrShader)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    LtShader s = Shader();
    EXPECT_EQ(RlRadiosityRefinementFromShader(nullptr, r), 0x40000012u);
    EXPECT_EQ(RlRadiosityRefinementToShader(r, nullptr), 0x40000012u);
    // The pointer is kept on purpose after this: both conversions have to find out that the record
    // is no longer live before they touch it.
    LiRadiosityRefinementDestroy(r);
    // A record given back is never read or written.
    EXPECT_EQ(RlRadiosityRefinementFromShader(s, r), 0x40000012u);
    EXPECT_EQ(RlRadiosityRefinementToShader(r, s), 0x40000012u);
}

} // namespace

namespace
{

// Refinement records in the tag archive behind the IO manager, set to
// send every object to the archive.
class RefinementArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
                                              LiEntryIOManager, LiEntryGeometry, LiEntryRadiosity}));
        ASSERT_EQ(SetControl(0x950001, 3), 0u);
        // With these three callbacks the archive reads, writes and seeks through a CallerStore, so
        // the stream handed to LiObjectOpen is the address of one.
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        ASSERT_EQ(SetControl(0x960402, 2), 0u);
        // As in the stream tests, the baseline is taken once the module is up and has made its own
        // records.
        live_ = RlRadiosityRefinementLiveCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(RlRadiosityRefinementLiveCount(), live_) << "every record read was given back";
        EndKit();
    }
    static LtStatus SetControl(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        // The current setting is read first, so the type that the control expects is kept and only
        // the number changes.
        EXPECT_EQ(LiControlGet(code, &d), 0u);
        d.value.n32 = value;
        return LiControlSet(code, &d);
    }
    // Wraps the record without adding a reference; the caller has to keep it alive until the write
    // is done.
    static LtObject Object(RlRadiosityRefinement *r)
    {
        LtObject object{};
        object.kind = 0x60001;
        object.value.ptr = r;
        object.byPointer = 1;
        return object;
    }
    // The first object read back: its kind in *kind, the record when it is
    // one.
    template <typename Open>
    static RlRadiosityRefinement *ReadFirst(void *stream, Open open, LtStatus *status, LtNat32 *kind)
    {
        // Opening, reading and closing happen in this order, and the close runs even after a
        // failure. The result is null unless the first object is a record, and the caller has to
        // destroy it. If the open fails, *kind keeps the caller's value.
        RlRadiosityRefinement *r = nullptr;
        *status = open();
        if (*status == 0) {
            LtObject object{};
            *status = LiObjectRead(stream, &object);
            *kind = object.kind;
            if (*status == 0 && object.kind == 0x60001)
                r = static_cast<RlRadiosityRefinement *>(object.value.ptr);
        }
        LiObjectClose(stream);
        return r;
    }
    // The record in a text archive, and a text archive read back.
    static std::string TextWrite(RlRadiosityRefinement *r)
    {
        FILE *stream = std::tmpfile();
        EXPECT_EQ(LiObjectOpen(stream, 2), 0u);
        const LtObject object = Object(r);
        EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
        EXPECT_EQ(LiObjectClose(stream), 0u);
        std::fflush(stream);
        // After the write the file position is at the end, so it gives the length of the text. It
        // has to be read before the rewind.
        std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
        return text;
    }
    static RlRadiosityRefinement *TextRead(const std::string &text, LtStatus *status, LtNat32 *kind)
    {
        // The file belongs to this helper, not to the archive: it is closed here after
        // LiObjectClose has ended the object stream.
        FILE *stream = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::rewind(stream);
        RlRadiosityRefinement *r = ReadFirst(
            stream, [&] { return LiObjectOpen(stream, 1); }, status, kind);
        std::fclose(stream);
        return r;
    }
    void TextForm()
    {
        ASSERT_EQ(SetControl(0x960401, 1), 0u);
        // Without the callbacks a stream is a plain FILE, as TextWrite and TextRead use it. This
        // has to run before either of them.
        for (LtNat32 code : {0x960001u, 0x960002u, 0x960003u})
            ASSERT_EQ(LiCallBackSet(code, nullptr), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
    }

    size_t live_ = 0;
};

TEST_F(RefinementArchive, ARecordComesBackWithItsSeventeenFields)
{
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    const LtData area = RlDataReal(12.5, LtTypeFloat), samples = RlDataNat32(7),
                 ff = RlDataNat32(2, LtTypeEnum);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, LI_RP_CRIT_MAX_AREA, &area), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, LI_RP_CRIT_MIN_SAMPLES, &samples), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(r, LI_RP_CRIT_FF_ACCURACY, &ff), 0u);
    // A third cannot be held exactly as a float, so this field shows the rounding that the
    // expected record below allows for.
    r->minAreaEps = 1.0 / 3.0;
    r->minSamplesIndex = 0xDEADBEEF;
    RlRadiosityRefinementAddReference(r);

    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    const LtObject object = Object(r);
    ASSERT_EQ(LiObjectWrite(&store, &object), 0u);
    ASSERT_EQ(LiObjectClose(&store), 0u);
    // A new store receives only the bytes, so no position or other state of the written one
    // carries over.
    CallerStore in;
    in.bytes = store.bytes;
    LtStatus status = 1;
    LtNat32 kind = 0;
    RlRadiosityRefinement *back = ReadFirst(
        &in, [&] { return LiObjectOpen(&in, 1); }, &status, &kind);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(kind, 0x60001u);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back, r);
    EXPECT_EQ(back->references, 1u);
    // The archive's "LtFloat" fields hold single precision: the doubles come
    // back rounded to float, every word exactly.
    RlRadiosityRefinement expected = *r;
    expected.references = 1;
    // All seven doubles go through float and back, as the archive does to them. 0.125 survives
    // unchanged while the third does not.
    for (double *d : {&expected.meshAccuracy, &expected.minArea, &expected.minAreaEps, &expected.maxArea,
                      &expected.maxEdgeLength, &expected.maxElementArea, &expected.maxElementEdgeLength})
        *d = static_cast<double>(static_cast<float>(*d));
    // Proves that the rounding really altered a value; without it the comparison below could pass
    // with full doubles.
    EXPECT_NE(expected.minAreaEps, r->minAreaEps);
    EXPECT_EQ(std::memcmp(back, &expected, kRecordBytes), 0);
    EXPECT_EQ(back->maxArea, 0.125);
    EXPECT_EQ(back->setbits, r->setbits);
    EXPECT_EQ(back->minSamplesIndex, 0xDEADBEEFu);
    EXPECT_EQ(back->formFactorAccuracy, 2u);
    LiRadiosityRefinementDestroy(back);
    RlRadiosityRefinementRelease(r);
    LiRadiosityRefinementDestroy(r);
}

TEST_F(RefinementArchive, ARecordWithoutAFieldIsNotRead)
{
    // The text form is needed because the test removes single fields by editing the text.
    ASSERT_NO_FATAL_FAILURE(TextForm());
    RlRadiosityRefinement *r = LiRadiosityRefinementCreate();
    const std::string text = TextWrite(r);
    LiRadiosityRefinementDestroy(r);
    ASSERT_NE(text.find("RadiosityRefinement"), std::string::npos) << text;
    LtStatus status = 1;
    LtNat32 kind = 0;
    // The unedited text has to read well, so that each failure below is due to the missing field.
    RlRadiosityRefinement *whole = TextRead(text, &status, &kind);
    ASSERT_EQ(status, 0u) << text;
    ASSERT_NE(whole, nullptr) << text;
    LiRadiosityRefinementDestroy(whole);

    for (const char *field : {"ff_accu", "bits", "mesh_accu", "min_samples_index"}) {
        SCOPED_TRACE(field);
        // The leading space and the equals sign keep the search from stopping inside a longer name
        // that ends in the same letters.
        const size_t at = text.find(std::string(" ") + field + "=");
        ASSERT_NE(at, std::string::npos) << text;
        // The inner search finds the opening quote of the value and the outer one the closing
        // quote.
        const size_t end = text.find('"', text.find('"', at) + 1);
        std::string cut = text;
        // Removes the field from its leading space through its closing quote. In the text '
        // bits="5"' the closing quote is 8 after the space, so 9 characters go and the rest stays
        // well formed.
        cut.erase(at, end + 1 - at);
        RlRadiosityRefinement *none = TextRead(cut, &status, &kind);
        // The record fails, so the reader hands up nothing for it: the
        // first object is the end.
        EXPECT_EQ(none, nullptr) << cut;
        // kind still held 0x60001 from the whole text or 9 from the last round, so together with
        // the null record this shows that no refinement record was handed up.
        EXPECT_EQ(kind, 9u) << cut;
    }
}

} // namespace
