// The tags of time and date, sky type, emission set, view and matrix: each
// object written under a root comes back equal; elements missing what the
// object needs are refused and leave nothing behind.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "FakeSkyView.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcObjectReader.h"
#include "LcObjectWriter.h"
#include "LcRootElement.h"
#include "LcTagAttrValue.h"
#include "LcTagAttributes.h"
#include "LcTagIntObjects.h"
#include "LcTagManager.h"
#include "LcWriter.h"
#include "liiomgr.h"
#include "lirlaio.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

// Brings up a live system before a test and takes it down afterwards, so tags can be looked up by
// code. Tests in this fixture follow two paths: RoundTrip sends an object through the archive
// writer and reader, while Reading fills an element's attributes by hand and runs the tag's end
// step directly. The first shows that values survive, the second how incomplete or odd input is
// refused.
class ObjectTags : public ::testing::Test
{
protected:
    // The modules go in between initialise and start, and the optional shader module has to be
    // there before the start too. A failed assert leaves this helper early, and the test body is
    // then skipped because the failure happened during SetUp.
    void Start(bool proShader)
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        if (proShader) {
            ASSERT_EQ(LiInstallModule(FakeProShaderEntry), 0u);
        }
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    void SetUp() override { Start(true); }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed, so the system is terminated only if a registry
        // exists.
        if (g_rlRegistry)
            LiSystemTerminate();
    }
};

// Just enough of a writer to call a tag's Write directly and inspect the attributes it fills in.
// It takes the tag manager when constructed, so it can be made only after the system has started.
class BareWriter : public LcWriter
{
public:
    BareWriter() : LcWriter(nullptr, RlArchiveTagManagerGet()) {}
    LtStatus WriteHeader() override { return 0; }
};

// Writes the value under a root and reads it back: the value handed up
// (the caller frees it through the tag) or none.
void *RoundTrip(void *value, LtNat32 code)
{
    // The checks here are EXPECT and not ASSERT because ASSERT needs a function returning void.
    // The inner block ends the writer's life before the bytes are taken from the source, which
    // stays alive until its own Release.
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(value, code), 0u) << code;
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    // The bytes are copied into a fresh source, so the reader cannot lean on a position or a
    // shared record left over from writing.
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(source->Buffer()->Data(), source->Buffer()->Length());
    source->Release();
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u) << code;
    RlArchiveValue result = reader.TakeResult();
    reader.Stop();
    in->Release();
    void *back = nullptr;
    // A failed read leaves no root here, so back stays null and the caller's own null check
    // reports it.
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        // Exactly one value must have come back. Next takes it from the root, and it has to
        // outlive the root, which is freed below while back goes on to the caller.
        if (root->Count() == 1) {
            RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, int32_t(code));
            back = v.value;
        }
    }
    LcValueRing::FreeValue(result);
    return back;
}

// FreeValue works on a pair of code and value, so the bare pointer from RoundTrip is wrapped
// again. The code must be the one the value was read with, since it tells how to release it.
void Free(LtNat32 code, void *value)
{
    RlArchiveValue record;
    record.code = static_cast<int32_t>(code);
    record.value = value;
    LcValueRing::FreeValue(record);
}

// An element being read, with its attributes, under a parent that collects
// what it hands up.
struct Reading
{
    LcElementFrame parent, element;
    explicit Reading(LtNat32 code)
    {
        // ReadEnd delivers the finished object to the parent frame, so the link must be set before
        // End is called.
        element.parent = &parent;
        element.tag = RlArchiveTagFind(code);
        element.attributes = new LcTagAttributes;
    }
    // The attributes belong to this struct and outlive End. The parent's ring may still be null
    // when nothing was handed up; otherwise its values are released first and then the ring
    // itself, so a test need not free what it read.
    ~Reading()
    {
        delete element.attributes;
        if (parent.values) {
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    // The value comes in by copy, so a test can pass a temporary. Setting can be repeated between
    // two calls of End.
    void Set(LtNat32 number, LtData value)
    {
        EXPECT_EQ(RlArchiveAttributeSet(element.attributes, number, &value, 0), 0u);
    }
    LtStatus End() { return element.tag->ReadEnd(&element, 0); }
    // Checks each pointer on the way, because a refused element may leave the parent without a
    // ring, or with an empty one.
    bool HandedUp() const
    {
        return parent.values && parent.values->Head() && parent.values->Head()->record.value;
    }
};

TEST_F(ObjectTags, TimeAndDateRoundTripWithSignedYearAndZone)
{
    struct Case
    {
        // The cases cover a negative, a positive and a zero zone, midnight on the first day of a
        // year, and a leap day in its last second.
        int32_t year, month, day, hours, minutes, seconds, zone;
    } cases[] = {{2005, 6, 15, 12, 30, 45, -5}, {1999, 1, 1, 0, 0, 0, 3}, {2024, 2, 29, 23, 59, 59, 0}};
    for (const Case &c : cases) {
        LtTimeDate *time = LiTimeDateCreate();
        ASSERT_EQ(LiTimeDateSetDate(time, c.year, c.month, c.day), 0u);
        ASSERT_EQ(LiTimeDateSetTime(time, c.hours, c.minutes, c.seconds, c.zone), 0u);
        // The direct write shows the attribute types, which the round trip below would hide. Year
        // and zone must be signed: a zone of -5 has to come back as -5.
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(68)->Write(&writer, time, attributes), 0u);
        EXPECT_EQ(attributes->Get(7)->Value().type, LtNat32(LtTypeInt32));
        EXPECT_EQ(attributes->Get(7)->Value().value.i32, c.year);
        EXPECT_EQ(attributes->Get(8)->Value().type, LtNat32(LtTypeInt32));
        EXPECT_EQ(attributes->Get(8)->Value().value.i32, c.zone);
        EXPECT_EQ(attributes->Get(2), nullptr);
        delete attributes;
        auto *back = static_cast<LtTimeDate *>(RoundTrip(time, 68));
        ASSERT_NE(back, nullptr);
        int32_t y, mo, d, h, mi, s, z;
        ASSERT_EQ(LiTimeDateGetDate(back, &y, &mo, &d), 0u);
        ASSERT_EQ(LiTimeDateGetTime(back, &h, &mi, &s, &z), 0u);
        // Comparing the numbers as one list prints them together when any of them differs.
        EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s, z}),
                  std::vector<int32_t>({c.year, c.month, c.day, c.hours, c.minutes, c.seconds, c.zone}));
        Free(68, back);
        LiTimeDateDestroy(time);
    }
}

TEST_F(ObjectTags, TimeAndDateNeedsEveryNumber)
{
    // Attribute 2 is no minute: with 2 and without 3 the element fails.
    Reading r(68);
    for (LtNat32 n : {1u, 2u, 4u, 5u, 6u})
        r.Set(n, RlDataNat32(1, LtTypeNat32));
    r.Set(7, RlDataNat32(2005, LtTypeInt32));
    r.Set(8, RlDataNat32(0, LtTypeInt32));
    EXPECT_EQ(r.End(), 2u);
    EXPECT_FALSE(r.HandedUp());
    // The refused element keeps its attributes, so adding the one missing number and ending it
    // again succeeds. This shows that the absence of 3 alone caused the failure.
    r.Set(3, RlDataNat32(1, LtTypeNat32));
    EXPECT_EQ(r.End(), 0u);
    EXPECT_TRUE(r.HandedUp());
}

TEST_F(ObjectTags, SkyTypeMapsAttributesToItsArguments)
{
    LtSkyType sky = LiSkyTypeCreate();
    // Four different values, so that two swapped arguments would show. Each is a sum of a few
    // powers of two, for example 0.75 = 0.5 + 0.25, and passes through a single without rounding,
    // which permits the exact comparison below.
    sky->arguments[1] = 0.75, sky->arguments[2] = 0.125, sky->arguments[3] = 1.5, sky->arguments[4] = 1.0;
    auto *back = static_cast<LtSkyType>(RoundTrip(sky, 69));
    ASSERT_NE(back, nullptr);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(back->arguments[i], sky->arguments[i]) << i;
    // Attributes 1 to 4 set arguments 1, 4, 3 and 2 (stored as singles, so
    // the values are exact in 4 bytes).
    EXPECT_EQ(back->setOrder, std::vector<LtNat32>({1, 4, 3, 2}));
    Free(69, back);
    LiSkyTypeDestroy(sky);

    Reading r(69);
    // Attribute 2 gets 1.0 and the others 0.5, so the last check can tell that it landed in
    // argument 4. Setting it before attribute 1 shows that the order of arrival does not matter.
    r.Set(2, RlDataReal(1.0, 3));
    r.Set(1, RlDataReal(0.5, 3));
    r.Set(3, RlDataReal(0.5, 3));
    EXPECT_EQ(r.End(), 2u);
    EXPECT_FALSE(r.HandedUp());
    r.Set(4, RlDataReal(0.5, 3));
    EXPECT_EQ(r.End(), 0u);
    ASSERT_TRUE(r.HandedUp());
    EXPECT_EQ(static_cast<LtSkyType>(r.parent.values->Head()->record.value)->arguments[4], 1.0);
}

TEST_F(ObjectTags, EmissionSetsGoThroughTheProShaderHooks)
{
    // Three thetas and two phis call for 3 x 2 = 6 values. The set lives on the stack and is
    // passed in again on the second turn, so writing must leave it unchanged.
    FakeEmissionSet set;
    set.thetas = {0, 45, 90};
    set.phis = {0, 180};
    set.values = {1, 2, 3, 4, 5, 6};
    for (LtNat32 extras : {0u, 7u}) {
        set.extras = extras;
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(70)->Write(&writer, &set, attributes), 0u);
        // Attribute 4 is written just for nonzero extras; with 0 it is left out, and the reader
        // must still arrive at 0.
        EXPECT_EQ(attributes->Get(4) != nullptr, extras != 0);
        delete attributes;
        // Counted before the round trip, so the equal count after Free proves that the set made by
        // the reader was released, together with any other made on the way.
        const int live = FakeEmissionSetsLive();
        auto *back = static_cast<FakeEmissionSet *>(RoundTrip(&set, 70));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->thetas, set.thetas);
        EXPECT_EQ(back->phis, set.phis);
        EXPECT_EQ(back->values, set.values);
        EXPECT_EQ(back->extras, extras);
        Free(70, back);
        EXPECT_EQ(FakeEmissionSetsLive(), live);
    }
}

TEST_F(ObjectTags, EmissionSetElementsAreChecked)
{
    double thetas[2] = {0, 90}, phis[2] = {0, 180}, values[4] = {1, 2, 3, 4};
    // Wraps a caller's array without copying it. The count is passed separately, so a test can
    // announce fewer values than the grid of angles needs.
    auto array = [](double *reals, LtNat32 count) {
        LtData d{};
        d.type = 25;
        d.value.arr = {count, reals};
        return d;
    };
    {
        // Extras 0x10001 read as 1.
        Reading r(70);
        r.Set(1, array(thetas, 2));
        r.Set(2, array(phis, 2));
        r.Set(3, array(values, 4));
        // 0x10001 is 65537, and its low 16 bits are 1, the value the set must end up with.
        r.Set(4, RlDataNat32(0x10001, 39));
        EXPECT_EQ(r.End(), 0u);
        ASSERT_TRUE(r.HandedUp());
        EXPECT_EQ(static_cast<FakeEmissionSet *>(r.parent.values->Head()->record.value)->extras, 1u);
    }
    {
        // Three values for a 2 x 2 set would be read past their end.
        Reading r(70);
        r.Set(1, array(thetas, 2));
        r.Set(2, array(phis, 2));
        r.Set(3, array(values, 3));
        EXPECT_EQ(r.End(), 2u);
        EXPECT_FALSE(r.HandedUp());
    }
    {
        // The phis are missing while the four values are all there, so the refusal cannot come
        // from the value count.
        Reading r(70);
        r.Set(1, array(thetas, 2));
        r.Set(3, array(values, 4));
        EXPECT_EQ(r.End(), 2u);
        EXPECT_FALSE(r.HandedUp());
    }
}

// The same system without the shader module, whose hooks the emission set tag depends on. TearDown
// is inherited unchanged.
class ObjectTagsWithoutProShader : public ObjectTags
{
protected:
    void SetUp() override { Start(false); }
};

TEST_F(ObjectTagsWithoutProShader, EmissionSetCannotBeWritten)
{
    FakeEmissionSet set;
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    // Without the hooks the write reports 256, and the check after it shows that attribute 1 was
    // not filled in before the refusal.
    EXPECT_EQ(RlArchiveTagFind(70)->Write(&writer, &set, attributes), 256u);
    EXPECT_EQ(attributes->Get(1), nullptr);
    delete attributes;
}

TEST_F(ObjectTags, ViewsRoundTripAndWriteTheirTypeOnlyWhenNotFour)
{
    for (LtNat32 type : {4u, 2u}) {
        LtView view = LiViewCreate();
        view->type = type;
        const double from[3] = {1, 2, 3}, to[3] = {-1, 0.5, 7}, up[3] = {0, 0, 1};
        std::memcpy(view->from, from, sizeof from);
        std::memcpy(view->to, to, sizeof to);
        std::memcpy(view->up, up, sizeof up);
        // The aspect is deliberately not 1920 / 1080, which is about 1.78, so a ratio worked out
        // from the size instead of read back would fail.
        view->projection = 2, view->screenSize = 0.35, view->width = 1920, view->height = 1080,
        view->aspect = 1.25;
        view->vpr[0] = 0.5;
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(96)->Write(&writer, view, attributes), 0u);
        // Writing evaluates the view. This is checked before RoundTrip, which writes the same view
        // a second time.
        EXPECT_EQ(view->evaluated, 1);
        // An assert, because the next lines follow the pointer when the type is not 4.
        ASSERT_EQ(attributes->Get(11) != nullptr, type != 4);
        if (type != 4) {
            EXPECT_EQ(attributes->Get(11)->Value().value.n32, type);
        }
        delete attributes;
        auto *back = static_cast<LtView>(RoundTrip(view, 96));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::memcmp(back->from, from, sizeof from), 0);
        EXPECT_EQ(std::memcmp(back->to, to, sizeof to), 0);
        EXPECT_EQ(std::memcmp(back->up, up, sizeof up), 0);
        EXPECT_EQ(back->projection, 2u);
        EXPECT_EQ(back->screenSize, 0.35);
        EXPECT_EQ(back->vpr[0], 0.5);
        EXPECT_EQ(back->width, 1920u);
        EXPECT_EQ(back->height, 1080u);
        EXPECT_EQ(back->aspect, 1.25);
        // The type is not read back: the view follows from its parameters.
        EXPECT_EQ(back->type, 4u);
        Free(96, back);
        LiViewDestroy(view);
    }
}

TEST_F(ObjectTags, ViewWithoutAspectRatioFails)
{
    LtView view = LiViewCreate();
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    ASSERT_EQ(RlArchiveTagFind(96)->Write(&writer, view, attributes), 0u);
    Reading r(96);
    // The values come from a real write of a new view, so each of them is valid. The loop stops
    // before 10, and the refusal is due to what is left out.
    for (LtNat32 n = 1; n <= 9; ++n)
        r.Set(n, attributes->Get(n)->Value());
    EXPECT_EQ(r.End(), 2u);
    EXPECT_FALSE(r.HandedUp());
    delete attributes;
    LiViewDestroy(view);
}

TEST_F(ObjectTags, MatrixKeepsItsSixteenRealsInOrder)
{
    double matrix[16];
    // Gives -4, -2.5, -1 and so on up to 18.5. The values are distinct and exact in binary, so a
    // byte comparison finds any change of order.
    for (int i = 0; i < 16; ++i)
        matrix[i] = i * 1.5 - 4;
    auto *back = static_cast<double *>(RoundTrip(matrix, 97));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, matrix, sizeof matrix), 0);
    Free(97, back);

    // One too few, one too many, and an array that is present but empty. The buffer has 17 reals
    // so that the largest count is still backed by memory. An empty array is an error, unlike
    // absent content further down.
    for (LtNat32 count : {15u, 17u, 0u}) {
        double reals[17] = {};
        Reading r(97);
        LtData d{};
        d.type = 26;
        d.value.arr = {count, reals};
        r.Set(0, d);
        EXPECT_EQ(r.End(), 2u) << count;
        EXPECT_FALSE(r.HandedUp()) << count;
    }
    // No content: no value and no error.
    Reading empty(97);
    EXPECT_EQ(empty.End(), 0u);
    EXPECT_FALSE(empty.HandedUp());
}

} // namespace
