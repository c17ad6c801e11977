// The tags of time and date, sky type, emission set, view and matrix: each
// object written under a root comes back equal; elements missing what the
// object needs are refused and leave nothing behind. The sky types are the
// classic shaders' and the emission sets the pro module's, reached through
// its callbacks.
#include "../../../licrypto/tests/CryptoTestSupport.h"
#include "../../../lisesman/tests/images/EmissionSetCount.h"
#include "../../../lisesman/tests/images/ShadingSessionTest.h"
#include "lishclas.h"
#include "lishpro.h"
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
#include "vc_vars.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{

class ObjectTags : public ShadingSessionTest
{
protected:
    // The classic shaders make sky types; the pro module's callbacks make,
    // read and free emission sets.
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = ShadingSessionTest::Modules();
        modules.insert(modules.end() - 1, LiEntryClassicShaders);
        if (m_proShader)
            modules.insert(modules.end() - 1, LiEntryProShaders);
        return modules;
    }
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        RecordDiagnostics();
        ASSERT_NE(RlArchiveTagManagerGet(), nullptr);
    }
    bool m_proShader = true;
};

// An emission set of the pro module: planes and cones, a value for each
// pair, and its flags.
struct EmissionSet
{
    std::vector<double> planes, cones, values;
    LtNat32 flags = 0;
};

EmissionSet Contents(const void *set)
{
    LtNat32 planes = 0, cones = 0, flags = 0;
    const double *p = nullptr, *c = nullptr, *v = nullptr;
    EmissionSet out;
    if (!set || LiEmissionSetEnquire(static_cast<const RlEmissionSet *>(set), &planes, &p, &cones, &c, &v,
                                     &flags) != 0)
        return out;
    out.planes.assign(p, p + planes);
    out.cones.assign(c, c + cones);
    out.values.assign(v, v + planes * cones);
    out.flags = flags;
    return out;
}

RlEmissionSet *MakeSet(const EmissionSet &e)
{
    return LiEmissionSetCreate(static_cast<LtNat32>(e.planes.size()), e.planes.data(),
                               static_cast<LtNat32>(e.cones.size()), e.cones.data(), e.values.data(),
                               e.flags);
}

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
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(value, code), 0u) << code;
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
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
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        if (root->Count() == 1) {
            RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, int32_t(code));
            back = v.value;
        }
    }
    LcValueRing::FreeValue(result);
    return back;
}

// Writes the value twice under a root as one shared object (the second
// time a reference to the first) and reads it back: the two values handed
// up, taken out of the root before the reader stops.
std::vector<void *> SharedTwiceRoundTrip(void *value, LtNat32 code)
{
    auto *source = new LcDataSourceMemory;
    {
        LcObjectWriter writer;
        EXPECT_EQ(writer.Start(source, RlArchiveBinaryOptions{}), 0u);
        EXPECT_EQ(writer.BeginRoot(), 0u);
        EXPECT_EQ(writer.Write(value, code | LcTagIntBase::kShared), 0u) << code;
        EXPECT_EQ(writer.Write(value, code | LcTagIntBase::kShared), 0u) << code;
        EXPECT_EQ(writer.EndRoot(), 0u);
    }
    auto *in = new LcDataSourceMemory;
    in->Buffer()->Write(source->Buffer()->Data(), source->Buffer()->Length());
    source->Release();
    std::vector<void *> back;
    LcObjectReader reader;
    EXPECT_EQ(reader.Start(in), 0u);
    EXPECT_EQ(reader.Run(nullptr), 0u) << code;
    RlArchiveValue result = reader.TakeResult();
    if (result.code == 0xFFFFFC && result.value) {
        auto *root = static_cast<LcRootElement *>(result.value);
        while (!root->Done()) {
            const RlArchiveValue v = root->Next();
            EXPECT_EQ(v.code, int32_t(code));
            EXPECT_FALSE(v.flags & RlArchiveValue::kTableOwned) << "the holder's own";
            back.push_back(v.value);
        }
    }
    LcValueRing::FreeValue(result);
    // The reader's table lets its own object go here.
    reader.Stop();
    in->Release();
    return back;
}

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
        element.parent = &parent;
        element.tag = RlArchiveTagFind(code);
        element.attributes = new LcTagAttributes;
    }
    ~Reading()
    {
        delete element.attributes;
        if (parent.values) {
            parent.values->FreeValues();
            delete parent.values;
        }
    }
    void Set(LtNat32 number, LtData value)
    {
        EXPECT_EQ(RlArchiveAttributeSet(element.attributes, number, &value, 0), 0u);
    }
    LtStatus End() { return element.tag->ReadEnd(&element, 0); }
    bool HandedUp() const
    {
        return parent.values && parent.values->Head() && parent.values->Head()->record.value;
    }
};

TEST_F(ObjectTags, TimeAndDateRoundTripWithSignedYearAndZone)
{
    struct Case
    {
        int32_t year, month, day, hours, minutes, seconds, zone;
    } cases[] = {{2005, 6, 15, 12, 30, 45, -5}, {1999, 1, 1, 0, 0, 0, 3}, {2024, 2, 29, 23, 59, 59, 0}};
    for (const Case &c : cases) {
        LtTimeDate *time = LiTimeDateCreate();
        ASSERT_EQ(LiTimeDateSetDate(time, c.year, c.month, c.day), 0u);
        ASSERT_EQ(LiTimeDateSetTime(time, c.hours, c.minutes, c.seconds, c.zone), 0u);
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
        EXPECT_EQ(std::vector<int32_t>({y, mo, d, h, mi, s, z}),
                  std::vector<int32_t>({c.year, c.month, c.day, c.hours, c.minutes, c.seconds, c.zone}));
        Free(68, back);
        LiTimeDateDestroy(time);
    }
}

// A time-date or emission set is a shader's own argument, which the shader
// frees: one read once and named again gives each holder a copy of its
// own, alive after the reader's table has freed the one it kept.
TEST_F(ObjectTags, ASharedTimeAndDateOrEmissionSetGivesEachHolderItsOwn)
{
    LtTimeDate *time = LiTimeDateCreate();
    ASSERT_EQ(LiTimeDateSetDate(time, 2000, 6, 21), 0u);
    ASSERT_EQ(LiTimeDateSetTime(time, 12, 0, 0, 0), 0u);
    const std::vector<void *> times = SharedTwiceRoundTrip(time, 68);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NE(times[0], times[1]);
    for (void *t : times) {
        int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, z = 0;
        ASSERT_EQ(LiTimeDateGetDate(static_cast<LtTimeDate *>(t), &y, &mo, &d), 0u);
        ASSERT_EQ(LiTimeDateGetTime(static_cast<LtTimeDate *>(t), &h, &mi, &sec, &z), 0u);
        EXPECT_EQ(std::vector<int32_t>({y, mo, d, h}), std::vector<int32_t>({2000, 6, 21, 12}));
        Free(68, t);
    }
    LiTimeDateDestroy(time);

    const EmissionSet contents{{0, 90}, {0, 180}, {1, 2, 3, 4}};
    RlEmissionSet *set = MakeSet(contents);
    ASSERT_NE(set, nullptr);
    const int live = EmissionSetsLive();
    const std::vector<void *> sets = SharedTwiceRoundTrip(set, 70);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_NE(sets[0], sets[1]);
    EXPECT_EQ(EmissionSetsLive(), live + 2) << "the table's went with the reader";
    for (void *s : sets) {
        EXPECT_EQ(Contents(s).values, contents.values);
        Free(70, s);
    }
    EXPECT_EQ(EmissionSetsLive(), live);
    LiEmissionSetDestroy(set);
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
    r.Set(3, RlDataNat32(1, LtTypeNat32));
    EXPECT_EQ(r.End(), 0u);
    EXPECT_TRUE(r.HandedUp());
}

TEST_F(ObjectTags, SkyTypeMapsAttributesToItsArguments)
{
    LtSkyType sky = LiSkyTypeCreate();
    ASSERT_NE(sky, nullptr);
    sky->cloud = 0.75, sky->turbidity = 0.125, sky->angstrom = 1.5, sky->pressure = 1.0;
    auto *back = static_cast<LtSkyType>(RoundTrip(sky, 69));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cloud, 0.75);
    EXPECT_EQ(back->turbidity, 0.125);
    EXPECT_EQ(back->angstrom, 1.5);
    EXPECT_EQ(back->pressure, 1.0);
    Free(69, back);
    LiSkyTypeDestroy(sky);

    // Attributes 1 to 4 set the arguments cloud (1), pressure (4),
    // angstrom (3) and turbidity (2), stored as singles (so the values are
    // exact in 4 bytes); every one is needed.
    Reading r(69);
    r.Set(2, RlDataReal(1.0, 3));
    r.Set(1, RlDataReal(0.5, 3));
    r.Set(3, RlDataReal(0.25, 3));
    EXPECT_EQ(r.End(), 2u);
    EXPECT_FALSE(r.HandedUp());
    r.Set(4, RlDataReal(0.125, 3));
    EXPECT_EQ(r.End(), 0u);
    ASSERT_TRUE(r.HandedUp());
    const auto *read = static_cast<LtSkyType>(r.parent.values->Head()->record.value);
    EXPECT_EQ(read->cloud, 0.5);
    EXPECT_EQ(read->pressure, 1.0);
    EXPECT_EQ(read->angstrom, 0.25);
    EXPECT_EQ(read->turbidity, 0.125);
}

TEST_F(ObjectTags, EmissionSetsGoThroughTheProShaderHooks)
{
    EmissionSet contents{{0, 45, 90}, {0, 180}, {1, 2, 3, 4, 5, 6}};
    // Flags 0 and type C's (types A and B hold no cone beyond 90 degrees).
    for (LtNat32 extras : {0u, kRlEmissionTypeC}) {
        SCOPED_TRACE(extras);
        contents.flags = extras;
        RlEmissionSet *set = MakeSet(contents);
        ASSERT_NE(set, nullptr);
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(70)->Write(&writer, set, attributes), 0u);
        EXPECT_EQ(attributes->Get(4) != nullptr, extras != 0);
        delete attributes;
        const int live = EmissionSetsLive();
        void *back = RoundTrip(set, 70);
        ASSERT_NE(back, nullptr);
        const EmissionSet read = Contents(back);
        EXPECT_EQ(read.planes, contents.planes);
        EXPECT_EQ(read.cones, contents.cones);
        EXPECT_EQ(read.values, contents.values);
        EXPECT_EQ(read.flags, extras);
        Free(70, back);
        EXPECT_EQ(EmissionSetsLive(), live);
        LiEmissionSetDestroy(set);
    }
}

TEST_F(ObjectTags, EmissionSetElementsAreChecked)
{
    double thetas[2] = {0, 90}, phis[2] = {0, 180}, values[4] = {1, 2, 3, 4};
    auto array = [](double *reals, LtNat32 count) {
        LtData d{};
        d.type = 25;
        d.value.arr = {count, reals};
        return d;
    };
    {
        // Extras 0x10004 read as 4: the pre-processed mark is dropped.
        Reading r(70);
        r.Set(1, array(thetas, 2));
        r.Set(2, array(phis, 2));
        r.Set(3, array(values, 4));
        r.Set(4, RlDataNat32(0x10004, 39));
        EXPECT_EQ(r.End(), 0u);
        ASSERT_TRUE(r.HandedUp());
        EXPECT_EQ(Contents(r.parent.values->Head()->record.value).flags, kRlEmissionTypeC);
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
        Reading r(70);
        r.Set(1, array(thetas, 2));
        r.Set(3, array(values, 4));
        EXPECT_EQ(r.End(), 2u);
        EXPECT_FALSE(r.HandedUp());
    }
    // Forms the pro module makes no set of fail the element, with the
    // module's own reason, rather than handing up none as read.
    double one[1] = {5}, descending[2] = {180, 0};
    struct Refused
    {
        const char *name;
        LtData thetas, phis, values;
        LtNat32 diagnostic;
    } refused[] = {
        {"no phis", array(thetas, 2), array(nullptr, 0), array(nullptr, 0), 1176},
        {"one theta of two phis", array(one, 1), array(phis, 2), array(values, 2), 1013},
        {"phis out of order", array(thetas, 2), array(descending, 2), array(values, 4), 1014},
    };
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.name);
        Recorded().clear();
        const int live = EmissionSetsLive();
        Reading r(70);
        r.Set(1, c.thetas);
        r.Set(2, c.phis);
        r.Set(3, c.values);
        EXPECT_EQ(r.End(), 2u);
        EXPECT_FALSE(r.HandedUp());
        EXPECT_EQ(RecordedWith(c.diagnostic).size(), 1u);
        EXPECT_EQ(EmissionSetsLive(), live);
    }
}

class ObjectTagsWithoutProShader : public ObjectTags
{
protected:
    void SetUp() override
    {
        m_proShader = false;
        ObjectTags::SetUp();
    }
};

TEST_F(ObjectTagsWithoutProShader, EmissionSetCannotBeWritten)
{
    // Any pointer: without the module there is nothing to read it with.
    double set[4] = {};
    BareWriter writer;
    auto *attributes = new LcTagAttributes;
    EXPECT_EQ(RlArchiveTagFind(70)->Write(&writer, set, attributes), 256u);
    EXPECT_EQ(attributes->Get(1), nullptr);
    delete attributes;
}

TEST_F(ObjectTags, ViewsRoundTripAndWriteTheirTypeOnlyWhenNotFour)
{
    for (LtNat32 type : {4u, 2u}) {
        SCOPED_TRACE(type);
        LtView view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        // The view plane's normal and right vector follow from the eye, the
        // point looked at and up.
        const double from[3] = {1, 2, 3}, to[3] = {-1, 0.5, 7}, up[3] = {0, 0, 1};
        ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 0.35, nullptr, nullptr), 0u);
        ASSERT_EQ(LiViewSetResolution(view, 1920, 1080, 1.25), 0u);
        if (type == 2) {
            // The same camera as a matrix view (type 2).
            double worldToScreen[16], screenToWorld[16];
            ASSERT_EQ(LiViewGetMatrices(view, worldToScreen, screenToWorld), 0u);
            ASSERT_EQ(LiViewSetMatrices(view, worldToScreen, screenToWorld), 0u);
        }
        EXPECT_NE(view->flags & kRlViewNeedsEvaluation, 0u);
        BareWriter writer;
        auto *attributes = new LcTagAttributes;
        ASSERT_EQ(RlArchiveTagFind(96)->Write(&writer, view, attributes), 0u);
        EXPECT_EQ(view->flags & kRlViewNeedsEvaluation, 0u) << "the writer evaluates the view";
        ASSERT_EQ(attributes->Get(11) != nullptr, type != 4);
        if (type != 4) {
            EXPECT_EQ(attributes->Get(11)->Value().value.n32, type);
        }
        delete attributes;
        // What the tag stores is the view's general form as it evaluates:
        // the values set for a general view.
        double wFrom[3], wTo[3], wUp[3], wVpn[3], wVpr[3], wSize = 0;
        LtNat32 wProjection = 0;
        ASSERT_EQ(LiViewGetGeneral(view, wFrom, wTo, wUp, &wProjection, &wSize, wVpn, wVpr), 0u);
        if (type == 4) {
            EXPECT_EQ(std::memcmp(wFrom, from, sizeof from), 0);
            EXPECT_EQ(std::memcmp(wTo, to, sizeof to), 0);
            EXPECT_EQ(std::memcmp(wUp, up, sizeof up), 0);
            EXPECT_EQ(wSize, 0.35);
            EXPECT_EQ(wVpn[0], to[0] - from[0]);
        }
        auto *back = static_cast<LtView>(RoundTrip(view, 96));
        ASSERT_NE(back, nullptr);
        double bFrom[3], bTo[3], bUp[3], bVpn[3], bVpr[3], bSize = 0, aspect = 0;
        LtNat32 projection = 0, width = 0, height = 0;
        ASSERT_EQ(LiViewGetGeneral(back, bFrom, bTo, bUp, &projection, &bSize, bVpn, bVpr), 0u);
        EXPECT_EQ(std::memcmp(bFrom, wFrom, sizeof wFrom), 0);
        EXPECT_EQ(std::memcmp(bTo, wTo, sizeof wTo), 0);
        EXPECT_EQ(std::memcmp(bUp, wUp, sizeof wUp), 0);
        EXPECT_EQ(projection, 2u);
        EXPECT_EQ(bSize, wSize);
        EXPECT_EQ(std::memcmp(bVpn, wVpn, sizeof wVpn), 0);
        EXPECT_EQ(std::memcmp(bVpr, wVpr, sizeof wVpr), 0);
        ASSERT_EQ(LiViewGetResolution(back, &width, &height, &aspect), 0u);
        EXPECT_EQ(width, 1920u);
        EXPECT_EQ(height, 1080u);
        EXPECT_EQ(aspect, 1.25);
        // The type is not read back: the view follows from its parameters.
        LtNat32 backType = 0;
        void *cell = nullptr;
        ASSERT_EQ(LiViewGetType(back, &backType, &cell), 0u);
        EXPECT_EQ(backType, 4u);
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
    for (int i = 0; i < 16; ++i)
        matrix[i] = i * 1.5 - 4;
    auto *back = static_cast<double *>(RoundTrip(matrix, 97));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(back, matrix, sizeof matrix), 0);
    Free(97, back);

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
