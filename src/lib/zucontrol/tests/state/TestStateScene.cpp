// The state object's scene, display-setting, view and override members over
// a real kernel with a plant loaded and an off-screen viewer as the
// kernel's viewer: values read back through the review elements, pictures
// that show the change, and the errors of missing documents, viewers,
// measurements and bad arguments, by dispatch id, by name and from Lua.
#include <array>
#include <cmath>

#include "StateTestKit.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmDIBViewer.h"
#include "partition/LcOaPartition.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"
#include "values/tkLBox3f.h"
#include "values/tkLVec3f.h"

using namespace statetest;

namespace
{

constexpr DISPID kS1 = 0x60030000;
constexpr DISPID kS3 = 0x60050000;
// Width and height of the test pictures. Each has 64 * 64 = 4096 pixels, of which 4 * 64 - 4 = 252
// lie on the border that ModelPixels looks at.
constexpr int kSize = 64;

class StateScene : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        LcOmDIBViewer::Initialise();
    }
    // The order matters. The kernel is given a plain pointer to the viewer, so that pointer is
    // cleared before the viewer is destroyed. The viewer was built with the kernel, so it goes
    // before the base fixture's teardown, and Terminate runs once it is gone. A test that made no
    // viewer skips the first part.
    void TearDown() override
    {
        if (m_viewer) {
            m_kernel->SetViewer(nullptr);
            m_viewer.reset();
        }
        LcOmDIBViewer::Terminate();
        StateFixture::TearDown();
    }

    // An off-screen viewer becomes the kernel's viewer.
    void AddViewer()
    {
        // Tests call this themselves, since some need the kernel without a viewer. BeginImage has
        // to return 1 before the kernel gets the viewer. If it does not, the ASSERT leaves this
        // helper but not the test that called it.
        m_viewer = std::make_unique<LcOmDIBViewer>(kSize, kSize, m_kernel.get(), nullptr);
        ASSERT_EQ(m_viewer->BeginImage(), 1) << m_viewer->GetErrorText();
        m_kernel->SetViewer(m_viewer.get());
    }
    // The review as the kernel's current view shows it, top row first.
    std::vector<std::array<unsigned char, 3>> Render()
    {
        // Needs AddViewer to have run, as m_viewer is null until then. The view is taken from the
        // kernel for each picture, so a zoom made since the last one shows.
        m_viewer->SetView(m_kernel.get());
        m_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        const LcOpImageHeader &header = *m_viewer->GetBitmapInfo();
        // Rows may be padded, so the step from one to the next is computed and not taken as width
        // times 3, which would be 64 * 3 = 192 bytes here.
        const unsigned row = LcOpImageHeader::GetPaddedRowSize(header.GetWidth(), LcOpImageHeader::eRGB);
        std::vector<std::array<unsigned char, 3>> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The bitmap is stored bottom row first, with each pixel as blue, green, red. For
                // y = 0 the row read is 64 - 1 - 0 = 63, the top of the picture, and the bytes are
                // swapped so that callers get red, green, blue.
                const unsigned char *p =
                    m_viewer->GetBitmap()->GetPixels() + size_t(kSize - 1 - y) * row + size_t(x) * 3;
                pixels.push_back({p[2], p[1], p[0]});
            }
        return pixels;
    }
    // Allows a difference of 2 in each channel. The bytes are widened to int before the
    // subtraction, so 100 - 101 gives -1 and not 255.
    static bool Near(const std::array<unsigned char, 3> &a, const std::array<unsigned char, 3> &b)
    {
        return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2;
    }
    // Pixels that are not the background, and how many of them lie on the
    // picture's border.
    static std::pair<int, int> ModelPixels(const std::vector<std::array<unsigned char, 3>> &pixels,
                                           const std::array<unsigned char, 3> &background)
    {
        // The result is the number of model pixels first and of those on the border second. A
        // model pixel within 2 of the background in each channel is not seen, so the background
        // has to differ from the model's colours. A corner pixel adds 1 and not 2, as the four
        // tests are joined into one truth value.
        int model = 0, border = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (!Near(pixels[size_t(y * kSize + x)], background)) {
                    ++model;
                    border += x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
                }
        return {model, border};
    }
    // How many pixels of two pictures differ by more than a rounding step.
    static int Differing(const std::vector<std::array<unsigned char, 3>> &a,
                         const std::vector<std::array<unsigned char, 3>> &b)
    {
        // Reads no further than the shorter picture and then counts each surplus pixel as a
        // difference, so 4096 pixels against the same first 4090 give 6 and not 0.
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += !Near(a[i], b[i]);
        return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }
    // Channel 0 is red, 1 green and 2 blue. The largest sum for one picture is 4096 * 255 =
    // 1044480, which fits a 32-bit long.
    static long Sum(const std::vector<std::array<unsigned char, 3>> &pixels, int channel)
    {
        long sum = 0;
        for (const auto &p : pixels)
            sum += p[size_t(channel)];
        return sum;
    }

    LcAuPtr<IDispatch> Factory(std::int32_t type)
    {
        CallResult r = InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(type)});
        EXPECT_EQ(r.hr, S_OK);
        return AsDispatch(r.value);
    }
    LcAuPtr<IDispatch> Vector(double x, double y, double z)
    {
        LcAuPtr<IDispatch> v = Factory(3);
        EXPECT_EQ(InvokeName(v.Get(), "SetValue", DISPATCH_METHOD,
                             {LcAuVariant::R8(x), LcAuVariant::R8(y), LcAuVariant::R8(z)})
                      .hr,
                  S_OK);
        return v;
    }
    // Puts the background through the state object and sets the picture's
    // expected background bytes.
    void SetBackground(double r, double g, double b)
    {
        ASSERT_EQ(
            InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYPUT, {Dispatch(Vector(r, g, b).Get())})
                .hr,
            S_OK);
        // Turns 0.2, 0.4 and 0.6 into 51, 102 and 153. The components have to lie between 0 and 1,
        // as a larger one would wrap in the cast to a byte.
        m_background = {static_cast<unsigned char>(std::lround(r * 255)),
                        static_cast<unsigned char>(std::lround(g * 255)),
                        static_cast<unsigned char>(std::lround(b * 255))};
    }
    // Fetches the element anew on each call, so it also sees changes made by undo or by a new
    // document. The element must exist, since its pointer is not tested.
    const LcLVec3f &StoredBackground()
    {
        const int index = LcOpBackgroundElement::GetClassIndex();
        return static_cast<const LcOpBackgroundElement *>(m_kernel->GetElement(index))->GetColor();
    }

    std::unique_ptr<LcOmDIBViewer> m_viewer;
    // Follows SetBackground and nothing else. A background changed through the live object, by
    // undo or from Lua leaves this value as it was.
    std::array<unsigned char, 3> m_background = {0, 0, 0};
};

TEST_F(StateScene, BackgroundColorChangesTheReviewAndThePicture)
{
    AddViewer();
    SetBackground(0.2, 0.4, 0.6);
    // The exact comparison holds because the components travel as doubles; a passage through float
    // would turn 0.2 into another value.
    EXPECT_EQ(StoredBackground()[0], 0.2);
    EXPECT_EQ(StoredBackground()[2], 0.6);
    auto pixels = Render();
    EXPECT_TRUE(Near(pixels[0], m_background)) << int(pixels[0][0]) << " " << int(pixels[0][1]);

    // Two gets give one live object; a write through it changes the review.
    CallResult first = InvokeId(State(), kS1 + 42, DISPATCH_PROPERTYGET);
    CallResult second = InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET);
    ASSERT_EQ(first.hr, S_OK);
    ASSERT_EQ(first.value.vt, VT_DISPATCH);
    // Equal pointers: the get by name returns the very object that the get by id returned.
    EXPECT_EQ(first.value.pdispVal, second.value.pdispVal);
    EXPECT_EQ(InvokeName(first.value.pdispVal, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(InvokeName(first.value.pdispVal, "data2", DISPATCH_PROPERTYGET).value.dblVal, 0.4);
    ASSERT_EQ(InvokeName(first.value.pdispVal, "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1.0)}).hr,
              S_OK);
    EXPECT_EQ(StoredBackground()[0], 1.0);
    pixels = Render();
    // Red is now 1.0 * 255 = 255, with green and blue still 102 and 153. The bytes are written out
    // because m_background still holds 51 for red.
    EXPECT_TRUE(Near(pixels[0], {255, 102, 153}));

    // A new document: the old object is invalidated, the next get is new.
    ASSERT_EQ(Open(), 0);
    CallResult stale = InvokeName(first.value.pdispVal, "data1", DISPATCH_PROPERTYGET);
    EXPECT_EQ(stale.hr, static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(stale.code, 513);
    EXPECT_NE(stale.description.find("Object status invalidated"), std::string::npos);
    CallResult fresh = InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET);
    ASSERT_EQ(fresh.hr, S_OK);
    // The variant in first still holds the old object, so its address cannot have been used again
    // and unequal pointers do mean a new object.
    EXPECT_NE(fresh.value.pdispVal, first.value.pdispVal);
    EXPECT_EQ(InvokeName(fresh.value.pdispVal, "data1", DISPATCH_PROPERTYGET).value.dblVal,
              StoredBackground()[0]);

    // Arguments that are no vector of this module.
    EXPECT_EQ(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505);
    EXPECT_EQ(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYPUT, {Dispatch(Factory(2).Get())}).code,
              505);
    EXPECT_EQ(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYPUT, {Dispatch(State())}).code, 505);
}

TEST_F(StateScene, GlobalAmbientIsThePartitionsAndLive)
{
    ASSERT_EQ(InvokeId(State(), kS1 + 2, DISPATCH_PROPERTYPUT, {Dispatch(Vector(0.25, 0.5, 0.75).Get())}).hr,
              S_OK);
    // A reference into the partition: the ambient light is kept there and not in a review element
    // like the background.
    const LcLVec3f &ambient = m_kernel->GetPartition()->GetGlobalAmbient();
    EXPECT_EQ(ambient[0], 0.25);
    EXPECT_EQ(ambient[2], 0.75);
    CallResult a = InvokeName(State(), "GlobalAmbient", DISPATCH_PROPERTYGET);
    CallResult b = InvokeId(State(), kS1 + 2, DISPATCH_PROPERTYGET);
    ASSERT_EQ(a.hr, S_OK);
    EXPECT_EQ(a.value.pdispVal, b.value.pdispVal);
    EXPECT_EQ(InvokeName(a.value.pdispVal, "data2", DISPATCH_PROPERTYGET).value.dblVal, 0.5);
    ASSERT_EQ(InvokeName(a.value.pdispVal, "data3", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.125)}).hr, S_OK);
    EXPECT_EQ(m_kernel->GetPartition()->GetGlobalAmbient()[2], 0.125);
    EXPECT_EQ(InvokeName(State(), "GlobalAmbient", DISPATCH_PROPERTYPUT, {Dispatch(Factory(14).Get())}).code,
              505);
}

TEST_F(StateScene, DocumentQueriesNeedADocument)
{
    CallResult tris = InvokeId(State(), kS1 + 0, DISPATCH_PROPERTYGET);
    ASSERT_EQ(tris.hr, S_OK);
    // The kernel's count is unsigned and the variant's signed, hence the cast. The check against 0
    // after it keeps this from passing as 0 == 0 with no plant loaded.
    EXPECT_EQ(static_cast<unsigned>(tris.value.lVal), m_kernel->GetPartition()->GetNumTris());
    EXPECT_GT(tris.value.lVal, 0);
    CallResult box = InvokeName(State(), "GetBoundingBox", DISPATCH_METHOD);
    ASSERT_EQ(box.hr, S_OK);
    EXPECT_EQ(InvokeName(box.value.pdispVal, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    const LcLBox3f *got = tkLBox3f::Unwrap(box.value.pdispVal, true);
    ASSERT_NE(got, nullptr);
    const LcLBox3f expected = m_kernel->GetPartition()->GetBoundingBox();
    EXPECT_EQ(got->GetMin()[0], expected.GetMin()[0]);
    EXPECT_EQ(got->GetMax()[2], expected.GetMax()[2]);
    const std::u16string name(m_document.begin(), m_document.end());
    CallResult file = InvokeName(State(), "GetCurrentFilename", DISPATCH_METHOD);
    ASSERT_EQ(file.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(file.value.bstrVal), m_document);

    // A kernel with no document.
    tkOpState *empty = nullptr;
    // The new reference goes to other, which keeps the object alive; empty stays as a typed
    // pointer for Init.
    ASSERT_EQ(tkOpState::CreateInstance(&empty), S_OK);
    LcAuPtr<IDispatch> other = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(empty));
    LcOmWin32KernelEx blank;
    empty->Init(&blank);
    EXPECT_EQ(InvokeName(other.Get(), "NumTriangles", DISPATCH_PROPERTYGET).code, 500);
    EXPECT_EQ(InvokeName(other.Get(), "GetBoundingBox", DISPATCH_METHOD).code, 500);
    CallResult ambient = InvokeName(other.Get(), "GlobalAmbient", DISPATCH_PROPERTYGET);
    // The get fails in another way than the put below: E_FAIL with no description, where the put
    // gives 500.
    EXPECT_EQ(ambient.hr, E_FAIL);
    EXPECT_EQ(ambient.description, "");
    EXPECT_EQ(
        InvokeName(other.Get(), "GlobalAmbient", DISPATCH_PROPERTYPUT, {Dispatch(Vector(1, 1, 1).Get())})
            .code,
        500);
    CallResult noName = InvokeName(other.Get(), "GetCurrentFilename", DISPATCH_METHOD);
    ASSERT_EQ(noName.hr, S_OK);
    EXPECT_EQ(LcAuNarrowBstr(noName.value.bstrVal), "");
    // Locals are destroyed in reverse order, so blank goes before other. This detaches the state
    // object while its kernel still exists, and the next call shows that it is detached.
    EXPECT_EQ(InvokeName(other.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(other.Get(), "GetCurrentFilename", DISPATCH_METHOD).hr, E_FAIL);
}

// The display settings kept as doubles in review elements.
struct DoubleSetting
{
    const char *name;
    DISPID id;
    // Reads the element directly and not through dispatch, so a get and a put that go wrong in the
    // same way cannot hide each other.
    double (*stored)(const LcOpState *);
};

template <class E>
const E *Element(const LcOpState *state)
{
    return static_cast<const E *>(state->GetElement(E::GetClassIndex()));
}

const DoubleSetting kDoubles[] = {
    {"HeadlightAmbient", kS1 + 44,
     [](const LcOpState *s) { return Element<LcOpHeadlightElement>(s)->GetAmbient(); }},
    {"HeadlightIntensity", kS1 + 46,
     [](const LcOpState *s) { return Element<LcOpHeadlightElement>(s)->GetIntensity(); }},
    {"AreaCullThreshold", kS1 + 53,
     [](const LcOpState *s) { return Element<LcOpCullingElement>(s)->GetAreaCullThreshold(); }},
    {"MaxNearDistance", kS1 + 55,
     [](const LcOpState *s) { return Element<LcOpCullingElement>(s)->GetMaxNearDistance(); }},
    {"MinFarDistance", kS1 + 57,
     [](const LcOpState *s) { return Element<LcOpCullingElement>(s)->GetMinFarDistance(); }},
};

TEST_F(StateScene, DisplaySettingsRoundTripThroughTheirElements)
{
    // The five rows get 1.875, 3.375, 4.875, 6.375 and 7.875. These values are exact in binary, so
    // the comparisons need no tolerance.
    double value = 0.375;
    for (const DoubleSetting &s : kDoubles) {
        value += 1.5;
        ASSERT_EQ(InvokeName(State(), s.name, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(value)}).hr, S_OK)
            << s.name;
        EXPECT_EQ(s.stored(m_kernel.get()), value) << s.name;
        CallResult got = InvokeId(State(), s.id, DISPATCH_PROPERTYGET);
        ASSERT_EQ(got.hr, S_OK) << s.name;
        EXPECT_EQ(got.value.dblVal, value) << s.name;
        // By id the put reaches the same setting.
        ASSERT_EQ(InvokeId(State(), s.id, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(-value)}).hr, S_OK)
            << s.name;
        // Negative values are stored as they are: these puts refuse none of them, in contrast to
        // FrameRate.
        EXPECT_EQ(s.stored(m_kernel.get()), -value) << s.name;
    }
}

TEST_F(StateScene, FrameRateKeepsOneToTwenty)
{
    // The element keeps a frame time and not a rate: a rate of 4 is stored as 1.0 / 4 = 0.25. The
    // get turns it back, and each whole rate in the range has to come out unchanged.
    for (std::int32_t rate = 1; rate <= 20; ++rate) {
        ASSERT_EQ(InvokeId(State(), kS1 + 22, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(rate)}).hr, S_OK)
            << rate;
        EXPECT_EQ(Element<LcOpSpeedElement>(m_kernel.get())->GetTargetFrameTime(), 1.0 / rate);
        EXPECT_EQ(InvokeName(State(), "FrameRate", DISPATCH_PROPERTYGET).value.lVal, rate);
    }
    for (std::int32_t rate : {0, 21, -1, 1000}) {
        EXPECT_EQ(InvokeName(State(), "FrameRate", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(rate)}).code, 508)
            << rate;
    }
    // The last rate accepted was 20, so the four refused puts left the element as it was.
    EXPECT_EQ(InvokeName(State(), "FrameRate", DISPATCH_PROPERTYGET).value.lVal, 20);
}

TEST_F(StateScene, AFrameTimeThatGivesNoRateIsRefused)
{
    // Frame times a document may bring in.
    for (double frameTime : {0.0, -0.5, std::nan(""), 1e-12}) {
        {
            // Writes straight into the element, past the range check of the property's put. The
            // lock has a block of its own so that it is released before the get below.
            LcOpAutoLock lock(LcOpSpeedElement::GetClass(), m_kernel.get(), 0);
            ASSERT_TRUE(lock.IsLocked());
            static_cast<LcOpSpeedElement *>(m_kernel->EditElement(LcOpSpeedElement::GetClassIndex(), lock))
                ->SetTargetFrameTime(frameTime);
        }
        // 0 and NaN have no usable reciprocal, -0.5 gives -2, and 1e-12 gives 1e12, far above
        // 2147483647, the largest 32-bit signed integer. The get answers 500 for each.
        EXPECT_EQ(InvokeName(State(), "FrameRate", DISPATCH_PROPERTYGET).code, 500) << frameTime;
    }
}

// Lighting stays one-sided: a put of either value succeeds and changes
// nothing.
TEST_F(StateScene, TwoSidedPutSucceedsAndChangesNothing)
{
    EXPECT_EQ(InvokeId(State(), kS1 + 60, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    for (bool value : {true, false, true}) {
        CallResult put = InvokeName(State(), "TwoSided", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(value)});
        EXPECT_EQ(put.hr, S_OK) << value;
        EXPECT_EQ(put.code, 0) << value;
        EXPECT_EQ(InvokeName(State(), "TwoSided", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE)
            << value;
    }
}

TEST_F(StateScene, ToolSwitchesReachTheKernelsTools)
{
    // Off and then on: whatever the starting state, at least one pass changes each switch.
    for (bool on : {false, true}) {
        ASSERT_EQ(InvokeId(State(), kS3 + 10, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(on)}).hr, S_OK);
        EXPECT_EQ(m_kernel->GetHyperLinkTool()->GetHyperlinksEnabled() != 0, on);
        EXPECT_EQ(InvokeName(State(), "URLsEnabled", DISPATCH_PROPERTYGET).value.boolVal,
                  on ? VARIANT_TRUE : VARIANT_FALSE);
        ASSERT_EQ(InvokeId(State(), kS3 + 18, DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(on)}).hr, S_OK);
        EXPECT_EQ(m_kernel->GetTooltipTool()->GetTooltipsEnabled() != 0, on);
        EXPECT_EQ(InvokeName(State(), "SmartTagsEnabled", DISPATCH_PROPERTYGET).value.boolVal,
                  on ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST_F(StateScene, MeasurementsNeedTheirPoints)
{
    // No point picked yet.
    EXPECT_EQ(InvokeId(State(), kS3 + 13, DISPATCH_METHOD).code, 511);
    EXPECT_EQ(InvokeName(State(), "GetMeasureEndPos", DISPATCH_METHOD).code, 511);
    EXPECT_EQ(InvokeName(State(), "GetMeasureDiff", DISPATCH_METHOD).code, 511);
    EXPECT_EQ(InvokeName(State(), "GetMeasureValue", DISPATCH_METHOD).code, 511);
    // Starts at 7 so that the 0.0 below has to come from the call: a failing call clears its
    // result. The method is called directly because the dispatch calls above show the error but
    // not this value.
    double out = 7;
    EXPECT_EQ(m_state->GetMeasureValue(&out), static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(out, 0.0);
}

TEST_F(StateScene, ViewAllShowsTheWholeModel)
{
    // These three checks have to come before AddViewer, as they expect the 500 given without a
    // viewer.
    EXPECT_EQ(InvokeId(State(), kS1 + 62, DISPATCH_METHOD).code, 500);
    EXPECT_EQ(InvokeName(State(), "StopMovement", DISPATCH_METHOD).code, 500);
    EXPECT_EQ(InvokeName(State(), "StartInteractive", DISPATCH_METHOD).code, 500);
    AddViewer();
    SetBackground(0.2, 0.4, 0.6);

    // A close-up of a small box in a corner of the model's bounds: the
    // model runs off the picture.
    const LcLBox3f bounds = m_kernel->GetPartition()->GetBoundingBox();
    // The box covers 45% to 55% of the bounds on each axis. For an axis from 10 to 30 that is 10 +
    // 20 * 0.45 = 19 to 10 + 20 * 0.55 = 21.
    LcAuPtr<IDispatch> box = Factory(1);
    const LcLPos3f lo = bounds.GetMin();
    const LcLVec3f size = bounds.GetMax() - bounds.GetMin();
    // Points at the value inside box, so the later SetValue changes what the same box passes to
    // the second zoom.
    LcLBox3f *b = tkLBox3f::Unwrap(box.Get(), true);
    b->SetValue(LcLPos3f(lo[0] + size[0] * 0.45, lo[1] + size[1] * 0.45, lo[2] + size[2] * 0.45),
                LcLPos3f(lo[0] + size[0] * 0.55, lo[1] + size[1] * 0.55, lo[2] + size[2] * 0.55));
    ASSERT_EQ(InvokeName(State(), "ZoomInCurViewOnBoundingBox", DISPATCH_METHOD,
                         {Dispatch(box.Get()), LcAuVariant::R8(1.0)})
                  .hr,
              S_OK);
    auto close = ModelPixels(Render(), m_background);
    // Shows that the view was really close before ViewAll; otherwise the checks after it could
    // pass with ViewAll doing nothing.
    EXPECT_GT(close.second, 0) << "the close-up shows the whole model";

    ASSERT_EQ(InvokeName(State(), "ViewAll", DISPATCH_METHOD).hr, S_OK);
    auto all = ModelPixels(Render(), m_background);
    // Needed beside the border check, since an empty picture has no model pixel on the border
    // either.
    EXPECT_GT(all.first, 0);
    EXPECT_EQ(all.second, 0) << "a model pixel touches the border";

    // A box made by the factory around the whole model frames it as
    // viewing all does: inside the picture, filling a good part of it.
    b->SetValue(bounds.GetMin(), bounds.GetMax());
    ASSERT_EQ(InvokeName(State(), "ZoomInCurViewOnSel", DISPATCH_METHOD, {Dispatch(nullptr)}).hr, S_OK);
    ASSERT_EQ(InvokeId(State(), 0x60060001, DISPATCH_METHOD, {Dispatch(box.Get()), LcAuVariant::R8(1.0)}).hr,
              S_OK);
    auto framed = ModelPixels(Render(), m_background);
    EXPECT_EQ(framed.second, 0) << "a model pixel touches the border";
    // If viewing all covers 1200 pixels, framing the box has to cover more than 600. No exact
    // count is asked for, so the two may leave different margins.
    EXPECT_GT(framed.first, all.first / 2);

    EXPECT_EQ(InvokeName(State(), "StopMovement", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeId(State(), 0x60080000, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeId(State(), 0x60080001, DISPATCH_METHOD).hr, S_OK);

    // Bad boxes and factors.
    EXPECT_EQ(InvokeName(State(), "ZoomInCurViewOnBoundingBox", DISPATCH_METHOD,
                         {Dispatch(nullptr), LcAuVariant::R8(1.0)})
                  .code,
              505);
    EXPECT_EQ(InvokeName(State(), "ZoomInCurViewOnBoundingBox", DISPATCH_METHOD,
                         {Dispatch(Factory(2).Get()), LcAuVariant::R8(1.0)})
                  .code,
              505);
    // A NaN factor gives 508 where the bad boxes gave 505, so a script can tell a bad number from
    // a bad object.
    EXPECT_EQ(InvokeName(State(), "ZoomInCurViewOnBoundingBox", DISPATCH_METHOD,
                         {Dispatch(box.Get()), LcAuVariant::R8(std::nan(""))})
                  .code,
              508);
}

TEST_F(StateScene, ResetAllMembersUndoOverridesMadeThroughTheKernel)
{
    AddViewer();
    SetBackground(0.2, 0.4, 0.6);
    ASSERT_EQ(InvokeName(State(), "ViewAll", DISPATCH_METHOD).hr, S_OK);
    m_kernel->SelectAll();
    // Points at the kernel's own selection, which SelectNone below changes. The copy is therefore
    // taken first and goes on standing for the whole model.
    const LcOpSelection *all = m_kernel->GetSelection();
    ASSERT_NE(all, nullptr);
    // Rendered without the selection's highlight.
    LcOpSelection copy(*all);
    m_kernel->SelectNone();
    Render();
    const auto plain = Render();
    // Without this check, a picture with no model pixels after hiding would prove nothing.
    ASSERT_GT(ModelPixels(plain, m_background).first, 0);

    m_kernel->SetSelectionHidden(&copy, 1);
    EXPECT_EQ(ModelPixels(Render(), m_background).first, 0);
    ASSERT_EQ(InvokeName(State(), "HiddenItemsResetAll", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Differing(Render(), plain), 0);

    m_kernel->SetSelectionRequired(&copy, 1);
    ASSERT_TRUE(m_kernel->IsSelectionRequired(&copy));
    ASSERT_EQ(InvokeId(State(), kS1 + 36, DISPATCH_METHOD).hr, S_OK);
    EXPECT_FALSE(m_kernel->IsSelectionRequired(&copy));

    // The other reset-all members run on an unchanged review.
    EXPECT_EQ(InvokeId(State(), 0x60040002, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(State(), "OverrideURLResetAll", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Differing(Render(), plain), 0);

    // A colour override reset through the state object leaves the picture
    // the kernel's own reset leaves. (Items the model gives no material of
    // their own keep the override colour through the kernel's reset, so the
    // plain picture is not the measure here.)
    m_kernel->OverrideColour(&copy, ZuglVec3f(1, 0, 0));
    const auto red = Render();
    // The threshold is a sum over the whole picture: four pixels going from 0 to 255 would add
    // 1020, so a small visible area is enough.
    EXPECT_GT(Sum(red, 0) - Sum(plain, 0), 1000);
    m_kernel->OverrideMaterialReset(nullptr);
    // The measure for the state object's reset further down. The override is then applied again,
    // and the check against red makes sure that both resets start from the same picture.
    const auto kernelReset = Render();
    m_kernel->OverrideColour(&copy, ZuglVec3f(1, 0, 0));
    EXPECT_EQ(Differing(Render(), red), 0);
    ASSERT_EQ(InvokeId(State(), kS1 + 30, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Differing(Render(), kernelReset), 0);
}

TEST_F(StateScene, SelectionOverridesShowInThePicture)
{
    AddViewer();
    SetBackground(0.2, 0.4, 0.6);
    ASSERT_EQ(InvokeName(State(), "ViewAll", DISPATCH_METHOD).hr, S_OK);
    Render();
    const auto plain = Render();
    LcAuPtr<IDispatch> all = Factory(18);
    ASSERT_EQ(InvokeName(all.Get(), "SelectAll", DISPATCH_METHOD).hr, S_OK);

    ASSERT_EQ(InvokeName(State(), "OverrideColor", DISPATCH_METHOD,
                         {Dispatch(all.Get()), Dispatch(Vector(1, 0, 0).Get())})
                  .hr,
              S_OK);
    const auto red = Render();
    EXPECT_GT(Sum(red, 0) - Sum(plain, 0), 1000);
    // Less green as well as more red: the model took on the colour and did not just get brighter.
    EXPECT_LT(Sum(red, 1), Sum(plain, 1));

    ASSERT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYPUT,
                         {Dispatch(all.Get()), LcAuVariant::Bool(true)})
                  .hr,
              S_OK);
    EXPECT_EQ(ModelPixels(Render(), m_background).first, 0);
    ASSERT_EQ(InvokeName(State(), "SelectionHidden", DISPATCH_PROPERTYPUT,
                         {Dispatch(all.Get()), LcAuVariant::Bool(false)})
                  .hr,
              S_OK);
    // Showing the items again brings back the red picture and not the plain one, so hiding leaves
    // the colour override in place.
    EXPECT_EQ(Differing(Render(), red), 0);
}

TEST_F(StateScene, EditStepsGroupChanges)
{
    ASSERT_EQ(InvokeId(State(), kS1 + 13, DISPATCH_METHOD, {LcAuVariant::Str("two settings")}).hr, S_OK);
    ASSERT_EQ(InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.5)}).hr, S_OK);
    ASSERT_EQ(InvokeName(State(), "HeadlightIntensity", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.25)}).hr,
              S_OK);
    ASSERT_EQ(InvokeId(State(), kS1 + 14, DISPATCH_METHOD).hr, S_OK);
    // An empty name starts a step with none.
    EXPECT_EQ(InvokeName(State(), "BeginEdit", DISPATCH_METHOD, {LcAuVariant::Str("")}).hr, S_OK);
    EXPECT_EQ(InvokeName(State(), "EndEdit", DISPATCH_METHOD).hr, S_OK);
    // A script that ends more steps than it began leaves the kernel's
    // editing balanced: a later step still groups and undoes as one.
    EXPECT_EQ(InvokeName(State(), "EndEdit", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(State(), "EndEdit", DISPATCH_METHOD).hr, S_OK);
    // Set outside a named step, so it has to survive the single Undo below.
    ASSERT_EQ(InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.125)}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(State(), "BeginEdit", DISPATCH_METHOD, {LcAuVariant::Str("pair")}).hr, S_OK);
    ASSERT_EQ(InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.75)}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(State(), "HeadlightIntensity", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.875)}).hr,
              S_OK);
    ASSERT_EQ(InvokeName(State(), "EndEdit", DISPATCH_METHOD).hr, S_OK);
    // Ambient went from 0.125 to 0.75 and intensity from 0.25 to 0.875 in one step, so one Undo
    // has to bring back both. If the two puts were separate steps, ambient would stay at 0.75.
    ASSERT_TRUE(m_kernel->Undo());
    EXPECT_EQ(Element<LcOpHeadlightElement>(m_kernel.get())->GetAmbient(), 0.125);
    EXPECT_EQ(Element<LcOpHeadlightElement>(m_kernel.get())->GetIntensity(), 0.25);
}

TEST_F(StateScene, IndexArrayMembersAreNotImplemented)
{
    // The answer is 506 whether the argument is null, as here, or a number, as in the next call,
    // and the result stays empty.
    CallResult a = InvokeId(State(), kS1 + 9, DISPATCH_METHOD, {Dispatch(nullptr)});
    EXPECT_EQ(a.code, 506);
    EXPECT_EQ(a.value.vt, VT_EMPTY);
    EXPECT_EQ(InvokeName(State(), "NdxArray2Node", DISPATCH_METHOD, {LcAuVariant::I4(1)}).code, 506);
    EXPECT_EQ(InvokeName(State(), "Node2NdxArray", DISPATCH_METHOD, {Dispatch(nullptr)}).code, 506);
}

TEST_F(StateScene, LuaDrivesTheSceneMembers)
{
    AddViewer();
    // The script meets the same rules as the dispatch tests: the text Invalid argument goes with
    // 508 and Element not present with 511. The measurement fails because no point has been
    // picked, and ViewAll is why the viewer was added.
    RunLua({{"state", State()}}, R"(
        local c = state:ObjectFactory(3)
        c:SetValue(0.2, 0.4, 0.6)
        state.BackgroundColor = c
        local bg = state.BackgroundColor
        assert(bg.data3 == 0.6)
        assert(rawequal(bg, bg))
        state.FrameRate = 3
        assert(state.FrameRate == 3)
        assert(code_of(function() state.FrameRate = 0 end) == "<<Tarnwick Error - Invalid argument>>")
        assert(code_of(function() state.FrameRate = 21 end) == "<<Tarnwick Error - Invalid argument>>")
        state.HeadlightIntensity = 0.75
        assert(state.HeadlightIntensity == 0.75)
        assert(state.TwoSided == false)
        state.TwoSided = true
        assert(state.TwoSided == false)
        assert(state.NumTriangles > 0)
        local box = state:GetBoundingBox()
        assert(box.ObjectName == "tkLBox3f")
        assert(code_of(function() return state:GetMeasureEndPos() end) == "<<Tarnwick Error - Element not present>>")
        state:ViewAll()
        state:OverrideResetAll()
        state:HiddenItemsResetAll()
        state:RequiredItemsResetAll()
        state:BeginEdit("x")
        state:EndEdit()
        assert(state:GetCurrentFilename() ~= "")
    )");
    // Read from the elements in C++, so the script's reading back of its own values is not the
    // sole proof. 0.4 is the green component it set.
    EXPECT_EQ(StoredBackground()[1], 0.4);
    EXPECT_EQ(Element<LcOpHeadlightElement>(m_kernel.get())->GetIntensity(), 0.75);
}

TEST_F(StateScene, WritesNeedALiveState)
{
    // Detached, every member that needs the state answers 513 and changes
    // nothing.
    const double before = Element<LcOpHeadlightElement>(m_kernel.get())->GetAmbient();
    // Cuts the state object off while the kernel lives on, which is why the element can still be
    // read through m_kernel below.
    ASSERT_EQ(InvokeName(State(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(
        InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(before + 1)}).code,
        513);
    EXPECT_EQ(Element<LcOpHeadlightElement>(m_kernel.get())->GetAmbient(), before);
    EXPECT_EQ(InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYGET).code, 513);
    // The get of the live background answers E_FAIL and not 513, in contrast to the get of
    // HeadlightAmbient.
    EXPECT_EQ(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET).hr, E_FAIL);
    EXPECT_EQ(InvokeName(State(), "ViewAll", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(State(), "OverrideResetAll", DISPATCH_METHOD).code, 513);
}

} // namespace

namespace
{

// Writes of display settings with the element class each one changes.
struct SettingWrite
{
    const char *name;
    LcAuVariant value;
    const LcOpElementClass *(*elementClass)();
};

// Adds no members; it gives the lock test a suite name of its own together with the helpers of
// StateScene. That class is visible here because unnamed namespaces in one translation unit are
// the same namespace.
class StateLocks : public StateScene
{};

TEST_F(StateLocks, WritesAnswerTheLockErrors)
{
    // Made before the state object goes read-only, since ObjectFactory answers 503 from then on.
    LcAuPtr<IDispatch> colour = Vector(0.5, 0.5, 0.5);
    // The values are acceptable in themselves, such as 5 for a frame rate of 1 to 20, so the
    // errors in the loops come from the lock and not from the argument.
    const SettingWrite writes[] = {
        {"HeadlightAmbient", LcAuVariant::R8(0.3), [] { return LcOpHeadlightElement::GetClass(); }},
        {"HeadlightIntensity", LcAuVariant::R8(0.3), [] { return LcOpHeadlightElement::GetClass(); }},
        {"AreaCullThreshold", LcAuVariant::R8(2), [] { return LcOpCullingElement::GetClass(); }},
        {"MaxNearDistance", LcAuVariant::R8(2), [] { return LcOpCullingElement::GetClass(); }},
        {"MinFarDistance", LcAuVariant::R8(2), [] { return LcOpCullingElement::GetClass(); }},
        {"FrameRate", LcAuVariant::I4(5), [] { return LcOpSpeedElement::GetClass(); }},
        {"BackgroundColor", Dispatch(colour.Get()), [] { return LcOpBackgroundElement::GetClass(); }},
    };
    // 504: another holder keeps the element's write lock and does not give
    // it up; nothing changes.
    for (const SettingWrite &w : writes) {
        // Released at the end of each pass, so the next row can lock its element class even when
        // it is the same one.
        LcOpAutoLock held(w.elementClass(), m_kernel.get(), 0);
        ASSERT_TRUE(held.IsLocked()) << w.name;
        EXPECT_EQ(InvokeName(State(), w.name, DISPATCH_PROPERTYPUT, {w.value}).code, 504) << w.name;
    }

    // 503: the state object moved under the read-only lock reads but does
    // not write.
    LcAuPtr<IDispatch> partition(
        InvokeName(State(), "CurrentPartition", DISPATCH_PROPERTYGET).value.pdispVal);
    // The partition is read-only. Putting its key into the state object's tkLock brings the state
    // object under the same lock, and with it the ban on writing.
    CallResult key = InvokeName(partition.Get(), "tkLock", DISPATCH_PROPERTYGET);
    ASSERT_EQ(key.hr, S_OK);
    ASSERT_EQ(InvokeName(State(), "tkLock", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(key.value.lVal)}).hr,
              S_OK);
    EXPECT_EQ(InvokeName(State(), "tkReadOnly", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    for (const SettingWrite &w : writes) {
        EXPECT_EQ(InvokeName(State(), w.name, DISPATCH_PROPERTYPUT, {w.value}).code, 503) << w.name;
    }
    // The ban goes beyond settings: making objects, resetting overrides and starting an edit step
    // are refused too, while the get of HeadlightAmbient succeeds.
    EXPECT_EQ(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 503);
    EXPECT_EQ(InvokeName(State(), "OverrideResetAll", DISPATCH_METHOD).code, 503);
    EXPECT_EQ(InvokeName(State(), "BeginEdit", DISPATCH_METHOD, {LcAuVariant::Str("x")}).code, 503);
    CallResult read = InvokeName(State(), "HeadlightAmbient", DISPATCH_PROPERTYGET);
    EXPECT_EQ(read.hr, S_OK);

    // 513: a new document invalidates that lock; every member that needs a
    // valid lock answers 513, the no-lock ones still answer.
    ASSERT_EQ(Open(), 0);
    // The puts that gave 503 now give 513, so a lock that is both read-only and invalid is
    // reported as invalid.
    for (const SettingWrite &w : writes) {
        EXPECT_EQ(InvokeName(State(), w.name, DISPATCH_PROPERTYPUT, {w.value}).code, 513) << w.name;
        // The two truth values have to agree: the get of BackgroundColor succeeds and the other
        // gets fail. With the state object detached, as in WritesNeedALiveState, that get fails as
        // well.
        EXPECT_EQ(InvokeName(State(), w.name, DISPATCH_PROPERTYGET).hr == S_OK,
                  std::string(w.name) == "BackgroundColor")
            << w.name;
    }
    EXPECT_EQ(
        InvokeName(State(), "GetEnum", DISPATCH_METHOD, {LcAuVariant::Str("eObjectType_tkLPos3f")}).code,
        513);
    // Works without a valid lock, so a script can still find out that the object has been
    // invalidated.
    EXPECT_EQ(InvokeName(State(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(State(), "EventsEnabled", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
}

} // namespace

namespace
{

TEST_F(StateScene, TheLiveBackgroundFollowsUndoAndRedo)
{
    SetBackground(0.2, 0.4, 0.6);
    // Held to the end of the test, so the comparison after Undo is between two objects that exist
    // at the same time.
    LcAuPtr<IDispatch> live(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET).value.pdispVal);
    ASSERT_TRUE(live);
    SetBackground(0.8, 0.4, 0.6);
    // This change came through the state object's own put, which leaves the live object valid and
    // showing the new value.
    EXPECT_EQ(InvokeName(live.Get(), "data1", DISPATCH_PROPERTYGET).value.dblVal, 0.8);
    // Undo and redo restore the element's value. The kernel's change ends
    // the live object (513, no read of the element under ASan); the one
    // taken afterwards is new and reads the restored value.
    ASSERT_TRUE(m_kernel->Undo());
    EXPECT_EQ(InvokeName(live.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    LcAuPtr<IDispatch> again(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET).value.pdispVal);
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), live.Get());
    // Undo takes back the second put alone, from 0.8 to 0.2, and the Redo below brings 0.8 back.
    EXPECT_EQ(StoredBackground()[0], 0.2);
    EXPECT_EQ(InvokeName(again.Get(), "data1", DISPATCH_PROPERTYGET).value.dblVal, StoredBackground()[0]);
    ASSERT_TRUE(m_kernel->Redo());
    EXPECT_EQ(StoredBackground()[0], 0.8);
    EXPECT_EQ(InvokeName(State(), "BackgroundColor", DISPATCH_PROPERTYGET).hr, S_OK);
}

} // namespace
