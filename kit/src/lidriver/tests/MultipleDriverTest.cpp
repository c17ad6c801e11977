// The multiple driver "lidrvmul": while an enable list exists it passes
// every call to the listed drivers in list order and combines their
// answers by the call's rule; two image-drawing drivers fed through it end
// with the same pixels as one fed directly.
#include "DriverFixture.h"

#include <cstring>
#include <functional>
#include <map>

namespace
{

// Puts two Recording drivers behind the multiple driver and checks in one shared log which were
// called, in what order, and how their answers became one. Listed makes the first current and
// enables the second, after which a call with a null driver goes to the multiple driver. Entry
// hands out the control functions and CallBacks, and CallBacks hands out the drawing calls; apart
// from ChannelSupported these end in Note, which logs the call and looks up the planned status.
// One test uses image drivers instead and compares the pixels they leave.
constexpr LtNat32 kSetKey = 0x80000000u;

// Calls in the order they arrived, as "driver:call".
std::vector<std::string> &Calls()
{
    // One list for both drivers, unlike the answers, because the order between the drivers is what
    // the tests compare.
    static std::vector<std::string> calls;
    return calls;
}

// A driver that records its calls in the shared order and answers each
// code as the test says (0 unless told).
template <int N>
struct Recording
{
    // Each N has its own map, and it outlives a test, so SetUp clears both. Driver calls and
    // controls share it, keyed by code.
    static std::map<LtNat32, LtStatus> &Answers()
    {
        static std::map<LtNat32, LtStatus> answers;
        return answers;
    }
    // Logs the call before looking up its answer, so a call that is told to fail still shows in
    // the order.
    static LtStatus Note(const std::string &call, LtNat32 code)
    {
        Calls().push_back(std::to_string(N) + ":" + call);
        auto it = Answers().find(code);
        return it == Answers().end() ? 0 : it->second;
    }
    static LtStatus DisplayBegin() { return Note("DisplayBegin", kRlDrvDisplayBegin); }
    static LtStatus DisplayEnd() { return Note("DisplayEnd", kRlDrvDisplayEnd); }
    static LtStatus ImageBegin(LtInt32 x0, LtInt32 x1, LtInt32, LtInt32)
    {
        return Note("ImageBegin " + std::to_string(x0) + " " + std::to_string(x1), kRlDrvImageBegin);
    }
    // Logs the first coordinate of the start and the second of the end: from (1, 2) to (3, 4)
    // gives "Line2 1 4", which shows that both points arrived.
    static LtStatus Line2(const LtInt32 *a, const LtInt32 *b)
    {
        return Note("Line2 " + std::to_string(a[0]) + " " + std::to_string(b[1]), kRlDrvLine2);
    }
    static LtStatus ScanRGBNat8(LtInt32 y, const unsigned char *rgb)
    {
        return Note("Scan " + std::to_string(y) + " " + std::to_string(rgb[0]), kRlDrvScanRGBNat8);
    }
    static LtStatus TextInput(LtNat32, LtNat32) { return Note("TextInput", kRlDrvTextInput); }
    static LtStatus TextOutput(const char *text)
    {
        return Note(std::string("TextOutput ") + text, kRlDrvTextOutput);
    }
    static LtStatus BitBlt(LtNat32) { return Note("BitBlt", kRlDrvBitBlt); }
    static LtStatus RtInitialise() { return Note("RtInitialise", kRlDrvRtInitialise); }
    // Here the planned answer is the format the driver takes, not a status. With 4 stored, asking
    // for 4 gives 1 and anything else 0; with nothing stored every format gives 0.
    static LtStatus ChannelSupported(LtNat32 format)
    {
        Calls().push_back(std::to_string(N) + ":ChannelSupported " + std::to_string(format));
        return Answers().count(kRlDrvChannelSupported) && Answers()[kRlDrvChannelSupported] == format ? 1 : 0;
    }
    static LtStatus ImageBeginExt(const LtDriverExtDescriptor *, void *)
    {
        return Note("ImageBeginExt", kRlDrvImageBeginExt);
    }
    // A set's answer is kept under its code with the top bit set.
    static LtStatus ControlSet(LtNat32 code, const LtData *) { return Note("ControlSet", code | kSetKey); }
    // Writes 100 + N even when the planned status is a failure, so the value tells which driver
    // wrote last: 100 for the first, 101 for the second.
    static LtStatus ControlGet(LtNat32 code, LtData *value)
    {
        *value = RlDataNat32(100 + N);
        return Note("ControlGet", code);
    }
    // Accepts every set without storing it. A get fills in the function for a listed code and null
    // for any other, which marks the call as one this driver does not have.
    static LtStatus CallBacks(int set, LtNat32 code, LtFunc *f)
    {
        if (set)
            return 0;
        switch (code) {
// The static_cast to the slot's own type makes the compiler check each function's signature before
// the reinterpret_cast erases it. A mismatch would otherwise only show when the call is made.
#define RL_REC(c, fn)                                                                                        \
    case c:                                                                                                  \
        *f = reinterpret_cast<LtFunc>(static_cast<RlDrvSlot<c>::type>(fn));                                  \
        break;
            RL_REC(kRlDrvDisplayBegin, DisplayBegin)
            RL_REC(kRlDrvDisplayEnd, DisplayEnd)
            RL_REC(kRlDrvImageBegin, ImageBegin)
            RL_REC(kRlDrvLine2, Line2)
            RL_REC(kRlDrvScanRGBNat8, ScanRGBNat8)
            RL_REC(kRlDrvTextInput, TextInput)
            RL_REC(kRlDrvTextOutput, TextOutput)
            RL_REC(kRlDrvBitBlt, BitBlt)
            RL_REC(kRlDrvRtInitialise, RtInitialise)
            RL_REC(kRlDrvChannelSupported, ChannelSupported)
            RL_REC(kRlDrvImageBeginExt, ImageBeginExt)
#undef RL_REC
        default:
            *f = nullptr;
        }
        return 0;
    }
    // Answers queries 1 and 2 with the control functions, 6 with a name and 12 with CallBacks. Any
    // other query succeeds with a null value.
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        switch (query) {
        case 1:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlSet);
            return 0;
        case 2:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(ControlGet);
            return 0;
        case 6:
            *answer = RlDataText(N == 0 ? "recording 0" : "recording 1");
            return 0;
        case 12:
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(CallBacks);
            return 0;
        default:
            answer->type = LtTypeNull;
            return 0;
        }
    }
};

class MultipleDriverTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        Recording<0>::Answers().clear();
        Recording<1>::Answers().clear();
        mul_ = LiDriverFindFromName("lidrvmul");
        ASSERT_NE(mul_, nullptr);
    }
    void TearDown() override
    {
        for (LtImage image : made_)
            LiImageDestroy(image);
        DriverTest::TearDown();
    }
    // Two recording drivers, the first current, the second enabled.
    void Listed()
    {
        first_ = LiDriverCreate(Recording<0>::Entry);
        second_ = LiDriverCreate(Recording<1>::Entry);
        ASSERT_NE(first_, nullptr);
        ASSERT_NE(second_, nullptr);
        ASSERT_EQ(LiDriverSet(first_), 0u);
        ASSERT_EQ(LiDriverEnable(second_), 0u);
        ASSERT_EQ(LiDriverGet(), mul_);
        // Drops whatever creating, selecting and enabling the drivers logged, so a test sees only
        // its own calls.
        Calls().clear();
    }
    LtImage Make(LtNat32 width, LtNat32 height)
    {
        LtImage image = LiImageCreate();
        made_.push_back(image);
        image->width = width;
        image->height = height;
        EXPECT_EQ(LiImageAllocateData(image), 0u);
        return image;
    }

    _LtDriver *mul_ = nullptr;
    _LtDriver *first_ = nullptr;
    _LtDriver *second_ = nullptr;
    std::vector<LtImage> made_;
};

// Draws the same scene through the driver (none: the current one).
void Scene(_LtDriver *d)
{
    static const unsigned char red[3] = {220, 30, 30}, blue[3] = {20, 40, 210}, bg[3] = {240, 240, 200};
    ASSERT_EQ(LiDriverBGColourRGBNat8(d, bg), 0u);
    // The ranges include both ends: 0 to 39 and 0 to 29 cover the 40 by 30 images exactly.
    ASSERT_EQ(LiDriverImageBegin(d, 0, 39, 0, 29), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(d, red), 0u);
    const LtInt32 a[2] = {0, 0}, b[2] = {39, 17};
    ASSERT_EQ(LiDriverLine2(d, a, b), 0u);
    LtInt32 circle[3] = {25, 15, 9};
    // For this code and for 0x8000 the argument is a flat array, of integers here and doubles
    // there, passed through the point list type. Only 0x202 below gets a real list of point
    // pointers.
    ASSERT_EQ(LiDriverImagePrimitive(d, 0x2200, 1, reinterpret_cast<const LtDriverPointList *>(circle)), 0u);
    ASSERT_EQ(LiDriverColourRGBNat8(d, blue), 0u);
    LtInt32 v[4][2] = {{2, 20}, {14, 18}, {16, 28}, {4, 27}};
    LtInt32 *points[4] = {v[0], v[1], v[2], v[3]};
    const LtDriverPointList list = {points, nullptr};
    ASSERT_EQ(LiDriverImagePrimitive(d, 0x202, 4, &list), 0u);
    double arc[6] = {20, 15, 18, 12, 10, 200};
    ASSERT_EQ(LiDriverImagePrimitive(d, 0x8000, 1, reinterpret_cast<const LtDriverPointList *>(arc)), 0u);
    // One full row of 40 pixels with three channels each. The values run 0, 1/6 up to 1 and start
    // again every 7 entries, so the channels drift from pixel to pixel and a wrong offset or
    // rounding changes the bytes.
    std::vector<double> scan(40 * 3);
    for (size_t i = 0; i < scan.size(); ++i)
        scan[i] = double(i % 7) / 6.0;
    ASSERT_EQ(LiDriverScanRGBFloat(d, 3, scan.data()), 0u);
    const LtInt32 p[2] = {38, 28};
    ASSERT_EQ(LiDriverPoint2(d, p), 0u);
}

// Gives a driver the image to draw into. It is called on each image driver itself and not through
// the multiple driver, since a set made there would hand both the same image.
void Attach(_LtDriver *d, LtImage image)
{
    const LtData value = RlDataPointer(image);
    ASSERT_EQ(LiDriverSetControl(d, kLiControlDriverImage, &value), 0u);
}

} // namespace

TEST_F(MultipleDriverTest, TwoImageDriversFedThroughItEndByteEqualToOneFedDirectly)
{
    _LtDriver *one = LiDriverFindFromName("lidrvimg");
    _LtDriver *two = LiDriverCreate(LiEntryDriverImage);
    ASSERT_NE(two, nullptr);
    LtImage a = Make(40, 30), b = Make(40, 30), direct = Make(40, 30);

    // The reference picture is drawn first, while no second driver is enabled, so it cannot depend
    // on the multiple driver.
    ASSERT_EQ(LiDriverDisplayBegin(one), 0u);
    Attach(one, direct);
    Scene(one);
    ASSERT_EQ(LiDriverDisplayEnd(one), 0u);

    ASSERT_EQ(LiDriverSet(one), 0u);
    ASSERT_EQ(LiDriverEnable(two), 0u);
    ASSERT_EQ(LiDriverGet(), mul_);
    Attach(one, a);
    Attach(two, b);
    Scene(nullptr);

    // Counts pixels whose first channel differs from the background's 240. Requiring more than 300
    // of the 1200 keeps the comparison below from passing on blank pictures.
    size_t inked = 0;
    for (LtNat32 y = 0; y < 30; ++y)
        for (LtNat32 x = 0; x < 40; ++x)
            inked += direct->data[y * direct->stride + 3 * x] != 240;
    EXPECT_GT(inked, 300u);
    for (LtImage image : {a, b}) {
        LtBoolean equal = 0;
        ASSERT_EQ(LiImageCompare(direct, image, &equal), 0u);
        EXPECT_EQ(equal, 1u);
        // Stricter than the compare above it: this covers the whole stride of every row, any
        // padding included.
        EXPECT_EQ(std::memcmp(direct->data, image->data, size_t{direct->stride} * 30), 0);
    }
    ASSERT_EQ(LiDriverSet(one), 0u);
    EXPECT_EQ(LiDriverDestroy(two), 0u);
}

TEST_F(MultipleDriverTest, EveryCallReachesTheListedDriversInListOrder)
{
    Listed();
    // Five pixels, one for each x from 0 to 4. Only the first byte, 9, is logged by the scan call.
    const unsigned char rgb[3 * 5] = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const LtInt32 a[2] = {1, 2}, b[2] = {3, 4};
    EXPECT_EQ(LiDriverImageBegin(nullptr, 0, 4, 0, 1), 0u);
    EXPECT_EQ(LiDriverLine2(nullptr, a, b), 0u);
    EXPECT_EQ(LiDriverScanRGBNat8(nullptr, 1, rgb), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0:ImageBegin 0 4", "1:ImageBegin 0 4", "0:Line2 1 4",
                                                 "1:Line2 1 4", "0:Scan 1 9", "1:Scan 1 9"}));
}

TEST_F(MultipleDriverTest, AnswersCombineByTheCallsRule)
{
    struct Case
    {
        const char *name;
        LtNat32 code;
        // What each driver is told to answer for the code. 0xFFFFFFFF and 0xFFFFFFFE stand for -1
        // and -2, so neither counts as positive and the second one, being last, is the result.
        LtStatus first, second;
        std::function<LtStatus()> call;
        // The combined result: 2 and 16 OR to 18, failures 4 and 2 OR to 6, while 0 then 9 under
        // the first-error rule gives 9. The unsupported call gives 258 although both drivers offer
        // it.
        LtStatus answer;
        // The log shows where passing on stopped. A single entry means the first driver's answer
        // settled the call; an empty list means neither driver was reached.
        std::vector<std::string> calls;
    } const cases[] = {
        {"all ORs",
         kRlDrvLine2,
         2,
         16,
         [] {
             const LtInt32 p[2] = {0, 0};
             return LiDriverLine2(nullptr, p, p);
         },
         18,
         {"0:Line2 0 0", "1:Line2 0 0"}},
        {"first success stops at a 0",
         kRlDrvTextOutput,
         0,
         5,
         [] { return LiDriverTextOutput(nullptr, "hi"); },
         0,
         {"0:TextOutput hi"}},
        {"first success ORs the failures",
         kRlDrvTextOutput,
         4,
         2,
         [] { return LiDriverTextOutput(nullptr, "hi"); },
         6,
         {"0:TextOutput hi", "1:TextOutput hi"}},
        {"first positive stops at a positive answer",
         kRlDrvTextInput,
         7,
         3,
         [] { return LiDriverTextInput(nullptr, 0, 0); },
         7,
         {"0:TextInput"}},
        {"first positive otherwise keeps the last answer",
         kRlDrvTextInput,
         0xFFFFFFFFu,
         0xFFFFFFFEu,
         [] { return LiDriverTextInput(nullptr, 0, 0); },
         0xFFFFFFFEu,
         {"0:TextInput", "1:TextInput"}},
        {"first error stops at a non-zero answer",
         kRlDrvBitBlt,
         0,
         9,
         [] { return LiDriverBitBlt(nullptr, 0); },
         9,
         {"0:BitBlt", "1:BitBlt"}},
        {"first error from the first",
         kRlDrvBitBlt,
         3,
         0,
         [] { return LiDriverBitBlt(nullptr, 0); },
         3,
         {"0:BitBlt"}},
        {"unsupported", kRlDrvRtInitialise, 0, 0, [] { return LiDriverRtInitialise(nullptr); }, 258, {}},
    };
    Listed();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning replaces the whole map, so no answer from the case before is left in either
        // driver.
        Recording<0>::Answers() = {{c.code, c.first}};
        Recording<1>::Answers() = {{c.code, c.second}};
        Calls().clear();
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(MultipleDriverTest, ChannelCallsReachOnlyTheDriversThatTakeTheFormat)
{
    Listed();
    // Only the second driver takes format 4. The first has no entry and answers 0, and the two OR
    // to the 1 expected in out.
    Recording<1>::Answers() = {{kRlDrvChannelSupported, 4}};
    LtNat32 out = 0;
    EXPECT_EQ(LiDriverChannelSupported(nullptr, 4, &out), 0u);
    EXPECT_EQ(out, 1u);
    Calls().clear();
    // The 4 is the format that the drivers are asked about, as the log below shows.
    LtDriverExtDescriptor descriptor{0, 3, 0, 3, 0, 4, nullptr};
    LtNat32 channel = 0;
    EXPECT_EQ(LiDriverImageBeginExt(nullptr, &descriptor, &channel), 0u);
    // The framework asks the multiple driver first (the OR of both), then
    // each listed driver is asked before its call.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"0:ChannelSupported 4", "1:ChannelSupported 4",
                                        "0:ChannelSupported 4", "1:ChannelSupported 4", "1:ImageBeginExt"}));
    Calls().clear();
    // With a null channel no format is asked about, so the first driver gets the call too, though
    // it does not take format 4.
    EXPECT_EQ(LiDriverImageBeginExt(nullptr, &descriptor, nullptr), 0u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0:ImageBeginExt", "1:ImageBeginExt"}));
}

TEST_F(MultipleDriverTest, ControlsGoToTheListedDrivers)
{
    LtData value{};
    ASSERT_EQ(LiDriverGetControl(mul_, kLiControlDriverName, &value), 0u);
    EXPECT_STREQ(value.value.str, "lidrvmul");
    // Without an enable list the multiple driver still knows its own name, but has no driver to
    // ask for a width and answers 258.
    EXPECT_EQ(LiDriverGetControl(mul_, kLiControlDriverWidth, &value), 258u);
    const LtData name = RlDataText("other");
    EXPECT_EQ(LiDriverSetControl(mul_, kLiControlDriverName, &name), 18u);

    Listed();
    // Makes the first driver's get fail with 2. The value must then come from the second, 100 + 1
    // = 101.
    Recording<0>::Answers() = {{kLiControlDriverWidth, 2}};
    ASSERT_EQ(LiDriverGetControl(mul_, kLiControlDriverWidth, &value), 0u);
    EXPECT_EQ(value.value.n32, 101u);
    // A set reaches every listed driver: 0 when one took it, else the OR.
    const LtData width = RlDataNat32(5);
    // This also drops the planned failure of the get, since a set is stored under a different key.
    // The get logged ahead of the sets therefore succeeds at the first driver and never reaches
    // the second.
    Recording<0>::Answers() = {{kLiControlDriverWidth | kSetKey, 2}};
    Recording<1>::Answers() = {{kLiControlDriverWidth | kSetKey, 16}};
    Calls().clear();
    // Both drivers refuse, so the answer is 2 | 16 = 18.
    EXPECT_EQ(LiDriverSetControl(mul_, kLiControlDriverWidth, &width), 18u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0:ControlGet", "0:ControlSet", "1:ControlSet"}));
    // The second driver now answers 0, and that one success makes the whole set 0 although the
    // first still refuses with 2.
    Recording<1>::Answers() = {};
    EXPECT_EQ(LiDriverSetControl(mul_, kLiControlDriverWidth, &width), 0u);
}
