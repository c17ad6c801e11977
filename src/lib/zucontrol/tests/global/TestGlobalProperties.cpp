// The review's global settings as scripts get them from the state object:
// each hyperlink setting read back from the kernel's own record after a put
// by id, by name and from Lua; a live view shared by two objects; a colour
// handed out as a copy; highlighting switched off and on at once in the
// pixels of an off-screen kernel viewer; hyperlink categories listed with
// their display settings, those of the comment plug-ins among them; and 513
// once another document invalidated the object's lock.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../state/StateTestKit.h"
#include "global/tkGlobalProperties.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "partition/LcOaPartition.h"
#include "plugindb/LcOpDB.h"
#include "imageformat/LcOpImage.h"
#include "kernel/LcOmWin32Kernel.h"
#include "name/LcOaName.h"
#include "name/LcOaNameVoidPtrDictIt.h"
#include "offscreen/LcOmDIBViewer.h"
#include "options/LcOpHyperlinkCategoryProp.h"
#include "sets/LcOmSelSetCommentPlugin.h"
#include "sets/LcOmSelectionSetBar.h"

namespace
{

using namespace statetest;

// Id of the state object's method that hands out the settings object; Props() calls it by this
// number, while the Lua scripts call the same method by name.
constexpr DISPID kGlobalProperties = 1610940425;
// Bases of two runs of member ids, to which the tests add an offset. The hyperlink members sit at
// even offsets from kG, so kG + 12 is 0x6003000C, URLsCullRadiusM. The smart-tag method and the
// highlight properties hang off kG2: kG2 + 1 is the colour and kG2 + 3 the switch.
constexpr DISPID kG = 0x60030000, kG2 = 0x60040000;
constexpr int kSize = 64;

// Wraps an interface pointer as a call argument. The AddRef gives the variant a reference of its
// own, so the caller's LcAuPtr still holds the one it had. A null pointer still travels as
// VT_DISPATCH, not as an empty variant, which is how the tests pass "no object".
LcAuVariant Object(IDispatch *d)
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    if (d)
        d->AddRef();
    return v;
}

// Stores the 16-bit value exactly as given. VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so
// RawBool(1) and RawBool(2) carry values that are neither, which a helper taking a C++ bool could
// not express.
LcAuVariant RawBool(VARIANT_BOOL b)
{
    LcAuVariant v;
    v.vt = VT_BOOL;
    v.boolVal = b;
    return v;
}

using Pixels = std::vector<std::array<unsigned char, 3>>;

// Each test starts with a settings object freshly obtained from the state object. The viewer is
// optional: it exists only in a test that calls AddViewer(), and TearDown() copes with both cases.
class GlobalPropertiesTest : public StateFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because State() and m_kernel, which the rest of the fixture leans
        // on, belong to it.
        StateFixture::SetUp();
        LcOmDIBViewer::Initialise();
        m_props = Props();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use m_props without checking it again.
        ASSERT_TRUE(m_props);
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse. The settings object is let go while the kernel and the state
        // object are still up.
        m_props = {};
        if (m_viewer) {
            // The kernel holds a plain pointer to the viewer, so it has to forget it before
            // reset() destroys the viewer; otherwise it would be left with a dangling pointer
            // during the base's TearDown().
            m_kernel->SetViewer(nullptr);
            m_viewer.reset();
        }
        LcOmDIBViewer::Terminate();
        StateFixture::TearDown();
    }

    // Asks the state object anew on every call, which lets a test compare two results or fetch a
    // working object after the old one was invalidated. The check is an EXPECT because an ASSERT
    // can only be used in a function returning void.
    LcAuPtr<IDispatch> Props()
    {
        CallResult r = InvokeId(State(), kGlobalProperties, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK);
        return AsDispatch(r.value);
    }
    // Direct read access to the kernel's record, past the automation layer. A test can keep the
    // reference and see later puts through it; being const, it leaves the scripting interface as
    // the way the tests change settings.
    const LcOpGlobalProps &Kernel() { return m_kernel->GetOmGlobalProps(); }

    // An off-screen viewer becomes the kernel's viewer.
    void AddViewer()
    {
        m_viewer = std::make_unique<LcOmDIBViewer>(kSize, kSize, m_kernel.get(), nullptr);
        ASSERT_EQ(m_viewer->BeginImage(), 1) << m_viewer->GetErrorText();
        m_kernel->SetViewer(m_viewer.get());
        // Comes after SetViewer(), so that the viewer just attached is among those receiving the
        // current settings.
        m_kernel->ApplyGlobalPropsToViewers();
    }
    // Draws the current view and returns 64 * 64 = 4096 pixels as red, green, blue, top row first.
    // Two results can be compared with == or index by index, since the same index means the same
    // place in the picture.
    Pixels Render()
    {
        m_viewer->SetView(m_kernel.get());
        m_viewer->GLRender(static_cast<LcOpProgress *>(nullptr));
        // The distance between rows has to come from the padded size: 64 pixels take 64 * 3 = 192
        // bytes, but a row in the bitmap may be followed by filler bytes.
        const unsigned row = LcOpImageHeader::GetPaddedRowSize(kSize, LcOpImageHeader::eRGB);
        Pixels pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The bitmap keeps its bottom row first, so y = 0 reads row 63 and y = 63 reads
                // row 0. For x = 2 the pixel starts 6 bytes into that row.
                const unsigned char *p =
                    m_viewer->GetBitmap()->GetPixels() + size_t(kSize - 1 - y) * row + size_t(x) * 3;
                // The three bytes lie in the order blue, green, red; taking them backwards gives
                // red at index 0, which is what Dominant() counts on.
                pixels.push_back({p[2], p[1], p[0]});
            }
        return pixels;
    }
    // Pixels whose channel `c` stands out of the other two.
    static int Dominant(const Pixels &pixels, int c)
    {
        // A pixel counts when its channel exceeds both others by more than 80. For c = 0, {255, 0,
        // 0} counts, while {200, 150, 0} does not, as 200 is not above 230. Greys never count. The
        // sums are computed as int, so adding 80 cannot wrap at 255, and the modulo picks the two
        // other channels for any c from 0 to 2.
        int n = 0;
        for (const auto &p : pixels)
            if (p[c] > p[(c + 1) % 3] + 80 && p[c] > p[(c + 2) % 3] + 80)
                ++n;
        return n;
    }

    // The object under test, taken in SetUp() before the test body runs; opening another document
    // makes it answer 513.
    LcAuPtr<IDispatch> m_props;
    // Owns the viewer that the kernel only points to, so it must outlive the kernel's use of it.
    std::unique_ptr<LcOmDIBViewer> m_viewer;
};

// Runs one table twice, through member ids and then through names. Each row is put, read back
// through the interface and compared with the kernel's record, so a value that only the wrapper
// remembered would be noticed.
TEST_F(GlobalPropertiesTest, HyperlinkSettingsAreStoredAsTheyCome)
{
    // Taken once, yet read after every put: the lambdas in the table go through this reference and
    // see the record as it stands at the moment they are called.
    const LcOpHyperlinkProps &links = Kernel().m_hyperlinks;
    struct Case
    {
        const char *member;
        DISPID id;
        LcAuVariant put;
        LcAuVariant expected; // what get answers
        // Reads the kernel's field as a double, so integer, flag and floating-point settings share
        // one comparison. The largest value here, 2147483647, is represented exactly in a double.
        std::function<double()> stored;
    };
    // Rows run in order on the same settings. Where a setting has two rows the second asks for a
    // different result, so a put that did nothing would show: URLs3dMode goes to 1 with
    // VARIANT_TRUE and must drop back to 0 with the raw value 1. Negative counts and offsets and
    // the largest 32-bit integer are expected back unclamped.
    const std::vector<Case> cases = {
        {"URLsMaxIcons", kG + 4, LcAuVariant::I4(-1), LcAuVariant::I4(-1), [&] { return links.m_max_icons; }},
        {"URLsMaxIcons", kG + 4, LcAuVariant::I4(7), LcAuVariant::I4(7), [&] { return links.m_max_icons; }},
        {"URLs3dMode", kG + 2, RawBool(VARIANT_TRUE), RawBool(VARIANT_TRUE), [&] { return links.m_3d_mode; }},
        // Only VARIANT_TRUE is true.
        {"URLs3dMode", kG + 2, RawBool(1), RawBool(VARIANT_FALSE), [&] { return links.m_3d_mode; }},
        {"URLsAntiCollisionMode", kG + 0, RawBool(VARIANT_TRUE), RawBool(VARIANT_TRUE),
         [&] { return links.m_anti_collision; }},
        {"URLsAntiCollisionMode", kG + 0, RawBool(2), RawBool(VARIANT_FALSE),
         [&] { return links.m_anti_collision; }},
        {"URLsShowContextMenu", kG + 6, RawBool(VARIANT_FALSE), RawBool(VARIANT_FALSE),
         [&] { return links.m_links; }},
        {"URLsShowContextMenu", kG + 6, RawBool(VARIANT_TRUE), RawBool(VARIANT_TRUE),
         [&] { return links.m_links; }},
        {"URLsLeaderX", kG + 8, LcAuVariant::I4(-40), LcAuVariant::I4(-40), [&] { return links.m_leader_x; }},
        {"URLsLeaderY", kG + 10, LcAuVariant::I4(2147483647), LcAuVariant::I4(2147483647),
         [&] { return links.m_leader_y; }},
        {"URLsCullRadiusM", kG + 12, LcAuVariant::R8(2.5), LcAuVariant::R8(2.5),
         [&] { return links.m_cull_radius; }},
    };
    for (bool byId : {true, false}) {
        for (const Case &c : cases) {
            CallResult put = byId ? InvokeId(m_props.Get(), c.id, DISPATCH_PROPERTYPUT, {c.put})
                                  : InvokeName(m_props.Get(), c.member, DISPATCH_PROPERTYPUT, {c.put});
            ASSERT_EQ(put.hr, S_OK) << c.member;
            CallResult got = byId ? InvokeId(m_props.Get(), c.id, DISPATCH_PROPERTYGET)
                                  : InvokeName(m_props.Get(), c.member, DISPATCH_PROPERTYGET);
            // The type is checked before the switch reads a union member, since reading lVal or
            // dblVal from a variant of another type would compare meaningless bits.
            ASSERT_EQ(got.value.vt, c.expected.vt) << c.member;
            double want = 0;
            switch (c.expected.vt) {
            case VT_I4:
                EXPECT_EQ(got.value.lVal, c.expected.lVal) << c.member;
                want = c.expected.lVal;
                break;
            case VT_BOOL:
                EXPECT_EQ(got.value.boolVal, c.expected.boolVal) << c.member;
                // The two sides encode truth differently: the variant says -1 where the kernel's
                // field says 1. An expected VARIANT_TRUE therefore becomes 1 for the comparison
                // with the record.
                want = c.expected.boolVal == VARIANT_TRUE ? 1 : 0;
                break;
            default:
                // Exact comparison works because 2.5 has an exact binary form and is not computed
                // on the way.
                EXPECT_EQ(got.value.dblVal, c.expected.dblVal) << c.member;
                want = c.expected.dblVal;
            }
            EXPECT_EQ(c.stored(), want) << c.member << (byId ? " by id" : " by name");
        }
    }
    // A second object reads the same settings.
    LcAuPtr<IDispatch> other = Props();
    EXPECT_EQ(InvokeName(other.Get(), "URLsCullRadiusM", DISPATCH_PROPERTYGET).value.dblVal, 2.5);
    // Now the other direction: a write through the second object must be visible through the
    // first, which a per-object copy of the settings would not deliver.
    EXPECT_EQ(InvokeName(other.Get(), "URLsLeaderX", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(9)}).hr, S_OK);
    EXPECT_EQ(InvokeName(m_props.Get(), "URLsLeaderX", DISPATCH_PROPERTYGET).value.lVal, 9);
    // The object offers Copy but refuses it with 506; the Lua test sees the same refusal as "Not
    // implemented".
    EXPECT_EQ(InvokeName(m_props.Get(), "Copy", DISPATCH_METHOD).code, 506);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(m_props.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkGlobalProperties");
}

TEST_F(GlobalPropertiesTest, LuaReachesTheSameSettings)
{
    // The script checks itself with assert, and the C++ lines after it look at what the kernel
    // kept. The colour is fetched, changed and compared before it is assigned, which shows that
    // SetValue alone does not reach the setting. The refused calls pass real objects of the wrong
    // kind: an ObjectFactory(2) object as a colour, and a colour as smart-tag options.
    RunLua({{"state", State()}}, R"(
        local g = state:GlobalProperties()
        g.URLsMaxIcons = -1
        assert(g.URLsMaxIcons == -1)
        g.URLs3dMode = true
        assert(g.URLs3dMode == true)
        g.URLsCullRadiusM = 0.25
        assert(state:GlobalProperties().URLsCullRadiusM == 0.25)
        g.HighlightSelection = false
        assert(g.HighlightSelection == false)
        g.HighlightSelection = true
        assert(g.HighlightSelection == true)
        local c = g.HighlightSelectionColor
        c:SetValue(0.5, 0.25, 1)
        assert(g.HighlightSelectionColor.data1 ~= 0.5 or g.HighlightSelectionColor.data2 ~= 0.25)
        g.HighlightSelectionColor = c
        assert(g.HighlightSelectionColor.data1 == 0.5 and g.HighlightSelectionColor.data3 == 1)
        assert(code_of(function() g.HighlightSelectionColor = state:ObjectFactory(2) end) ==
               "<<Tarnwick Error - Invalid object>>")
        assert(code_of(function() g:SetSmartTagsOpts(c) end) == "<<Tarnwick Error - Invalid object>>")
        assert(code_of(function() return g:Copy() end) == "<<Tarnwick Error - Not implemented>>")
        local cats = g:URLsCategories()
        assert(cats.Count >= 2)
    )");
    // The -1 written at the start of the script is still there, and the colour below is the one
    // assigned before the refused assignment, so the refusal left 0.5, 0.25 and 1 in place.
    EXPECT_EQ(Kernel().m_hyperlinks.m_max_icons, -1);
    EXPECT_EQ(Kernel().m_select.m_red, 0.5);
    EXPECT_EQ(Kernel().m_select.m_green, 0.25);
    EXPECT_EQ(Kernel().m_select.m_blue, 1.0);
}

TEST_F(GlobalPropertiesTest, TheHighlightColourIsACopyUntilPutBack)
{
    LcAuPtr<IDispatch> colour = AsDispatch(InvokeId(m_props.Get(), kG2 + 1, DISPATCH_PROPERTYGET).value);
    ASSERT_TRUE(colour);
    // Copied as plain numbers before anything is changed; references into the record would follow
    // it and make the later comparison pointless.
    const double red = Kernel().m_select.m_red, green = Kernel().m_select.m_green;
    EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYGET).value.dblVal, red);
    ASSERT_EQ(InvokeName(colour.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(0.125), LcAuVariant::R8(0.75), LcAuVariant::R8(0.5)})
                  .hr,
              S_OK);
    // Changing the vector leaves the kernel's colour alone: the get handed out a separate object
    // with the same numbers.
    EXPECT_EQ(Kernel().m_select.m_red, red);
    EXPECT_EQ(Kernel().m_select.m_green, green);
    // Only the put carries the three components into the record, and it carries all of them.
    ASSERT_EQ(InvokeId(m_props.Get(), kG2 + 1, DISPATCH_PROPERTYPUT, {Object(colour.Get())}).hr, S_OK);
    EXPECT_EQ(Kernel().m_select.m_red, 0.125);
    EXPECT_EQ(Kernel().m_select.m_green, 0.75);
    EXPECT_EQ(Kernel().m_select.m_blue, 0.5);
    // Anything but a vector of this process is refused and changes nothing.
    LcAuPtr<IDispatch> position =
        AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(2)}).value);
    // ObjectFactory(2) yields a valid object, but not a vector, so the refusal depends on the kind
    // of object and not just on its presence. A null pointer gets the same 505.
    EXPECT_EQ(InvokeId(m_props.Get(), kG2 + 1, DISPATCH_PROPERTYPUT, {Object(position.Get())}).code, 505);
    EXPECT_EQ(InvokeId(m_props.Get(), kG2 + 1, DISPATCH_PROPERTYPUT, {Object(nullptr)}).code, 505);
    EXPECT_EQ(Kernel().m_select.m_red, 0.125);
}

TEST_F(GlobalPropertiesTest, HighlightingStopsAndStartsAtOnceInTheViewersPixels)
{
    AddViewer();
    // The reference picture, taken before anything is selected. Later renders are compared with it
    // pixel by pixel, so the view must stay the same throughout the test.
    const Pixels plain = Render();
    // Selects everything and sets pure red before the switch goes on. The selection stays for the
    // rest of the test, so later differences in the picture come from the switch or the colour
    // alone.
    RunLua({{"state", State()}}, R"(
        local all = state:ObjectFactory(18)
        all:SelectAll()
        state.CurrentSelection = all
        local g = state:GlobalProperties()
        local red = state:ObjectFactory(3)
        red:SetValue(1, 0, 0)
        g.HighlightSelectionColor = red
        g.HighlightSelection = true
    )");
    const Pixels highlighted = Render();
    const int model = Dominant(highlighted, 0);
    // The whole model turns red: every pixel that changed is red.
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        changed += plain[i] != highlighted[i];
    // Keeps the next check from holding trivially: if nothing had been drawn or highlighted, both
    // counts could be 0 and equal. More than 300 of the 4096 pixels must have changed.
    EXPECT_GT(changed, 300);
    EXPECT_EQ(model, changed);
    // The model must not have looked red to begin with, or the red count would say little about
    // highlighting.
    EXPECT_LT(Dominant(plain, 0), model / 4);

    ASSERT_EQ(InvokeId(m_props.Get(), kG2 + 3, DISPATCH_PROPERTYPUT, {RawBool(VARIANT_FALSE)}).hr, S_OK);
    EXPECT_EQ(InvokeId(m_props.Get(), kG2 + 3, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // Rendered straight after the put, with no further call to pass settings to the viewer: the
    // put itself has to reach it. The whole picture must match, although the selection still
    // exists.
    EXPECT_EQ(Render(), plain);
    // 1 is no VARIANT_TRUE: still off.
    ASSERT_EQ(InvokeName(m_props.Get(), "HighlightSelection", DISPATCH_PROPERTYPUT, {RawBool(1)}).hr, S_OK);
    EXPECT_EQ(Render(), plain);
    ASSERT_EQ(
        InvokeName(m_props.Get(), "HighlightSelection", DISPATCH_PROPERTYPUT, {RawBool(VARIANT_TRUE)}).hr,
        S_OK);
    // Switching on again brings back the same red picture, so the colour and the selection
    // survived the time the switch was off.
    EXPECT_EQ(Render(), highlighted);

    // A changed colour shows only once it is put back.
    LcAuPtr<IDispatch> colour =
        AsDispatch(InvokeName(m_props.Get(), "HighlightSelectionColor", DISPATCH_PROPERTYGET).value);
    ASSERT_EQ(InvokeName(colour.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(0), LcAuVariant::R8(1), LcAuVariant::R8(0)})
                  .hr,
              S_OK);
    // The vector is already green, but the viewer still paints red, because the setting was not
    // put yet.
    EXPECT_EQ(Render(), highlighted);
    ASSERT_EQ(
        InvokeName(m_props.Get(), "HighlightSelectionColor", DISPATCH_PROPERTYPUT, {Object(colour.Get())}).hr,
        S_OK);
    const Pixels green = Render();
    // As many pixels are green now as changed to red before, and none is left red: the new colour
    // replaces the old one over the whole model.
    EXPECT_EQ(Dominant(green, 1), changed);
    EXPECT_EQ(Dominant(green, 0), 0);
}

TEST_F(GlobalPropertiesTest, CategoriesListTheStandardOnesWithTheirLiveSettings)
{
    LcAuPtr<IDispatch> cats = AsDispatch(InvokeId(m_props.Get(), kG + 14, DISPATCH_METHOD).value);
    ASSERT_TRUE(cats);
    // A reference to the kernel's own dictionary, so its size is read after the listing and
    // includes whatever the listing entered.
    const LcOpNameURLCatPropPtrDict &dict = Kernel().m_hyperlinks.m_categories;
    const int count = InvokeName(cats.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    EXPECT_EQ(count, dict.Size());
    std::vector<std::string> names;
    // Items are numbered from 1 while names starts at 0: the name of Item(i) lands in names[i -
    // 1]. The lookup further down relies on that pairing.
    for (int i = 1; i <= count; ++i) {
        LcAuPtr<IDispatch> c =
            AsDispatch(InvokeName(cats.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}).value);
        ASSERT_TRUE(c);
        names.push_back(
            LcAuNarrowBstr(InvokeName(c.Get(), "InternalName", DISPATCH_PROPERTYGET).value.bstrVal));
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(c.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkURLCategory");
        EXPECT_EQ(InvokeName(c.Get(), "Copy", DISPATCH_METHOD).code, 506);
    }
    // The defaults: the tag category as text, the hyperlink one as icons.
    auto find = [&](const std::string &internal) -> LcAuPtr<IDispatch> {
        // Searches the names collected above and fetches the matching item again, so names[2]
        // leads to Item(3). An unknown name gives an empty pointer, which the caller has to test.
        for (int i = 0; i < count; ++i)
            if (names[size_t(i)] == internal)
                return AsDispatch(
                    InvokeName(cats.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i + 1)}).value);
        return {};
    };
    LcAuPtr<IDispatch> tag = find("LcOaURLCategoryTag"), link = find("LcOaURLCategoryHyperlink");
    ASSERT_TRUE(tag);
    ASSERT_TRUE(link);
    EXPECT_EQ(InvokeName(tag.Get(), "DisplayType", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(InvokeName(link.Get(), "DisplayType", DISPATCH_PROPERTYGET).value.lVal, 1);
    EXPECT_EQ(InvokeName(link.Get(), "Visible", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The items change the global settings themselves, and a later
    // collection sees it.
    ASSERT_EQ(InvokeName(link.Get(), "Visible", DISPATCH_PROPERTYPUT, {RawBool(1)}).hr, S_OK);
    // 77 is neither of the two display types seen above; it is expected to be stored as given,
    // without a range check.
    ASSERT_EQ(InvokeName(link.Get(), "DisplayType", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(77)}).hr, S_OK);
    const LcOpHyperlinkCategoryProp *stored = nullptr;
    // The dictionary is keyed by name objects and holds untyped pointers, so the entry is found by
    // comparing internal names and its value is cast back. The pointer found belongs to the
    // kernel's record and is not to be freed here.
    for (LcOaNameVoidPtrDictIt it = dict.Begin(); it.IsValid(); it.Next())
        if (std::string(it.GetKey()->GetInternalName()) == "LcOaURLCategoryHyperlink")
            stored = static_cast<const LcOpHyperlinkCategoryProp *>(it.GetValue());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_visible, 0);
    EXPECT_EQ(stored->m_icon_type, 77);
    // Fetches a new settings object and a new collection, so the changed values can only come from
    // the shared record. It also shows that the collection cannot be edited: Add and Remove are
    // refused.
    RunLua({{"state", State()}}, R"(
        local cats = state:GlobalProperties():URLsCategories()
        local seen = false
        for i = 1, cats.Count do
            local c = cats(i)
            if c.InternalName == "LcOaURLCategoryHyperlink" then
                seen = true
                assert(c.Visible == false and c.DisplayType == 77)
            end
        end
        assert(seen)
        assert(code_of(function() cats:Add(cats(1)) end) == "<<Tarnwick Error - Not implemented>>")
        assert(code_of(function() cats:Remove(1) end) == "<<Tarnwick Error - Not implemented>>")
    )");
}

// The settings object is tied to the document it was obtained under, whereas the category items
// taken from it keep answering. Both are fetched before the second document opens, as the
// difference would not show otherwise.
TEST_F(GlobalPropertiesTest, ANewDocumentInvalidatesTheObjectButNotItsCategories)
{
    LcAuPtr<IDispatch> cats = AsDispatch(InvokeName(m_props.Get(), "URLsCategories", DISPATCH_METHOD).value);
    ASSERT_TRUE(cats);
    LcAuPtr<IDispatch> first =
        AsDispatch(InvokeName(cats.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}).value);
    ASSERT_TRUE(first);
    ASSERT_EQ(Open(), 0);
    // Reads are refused as well as writes, and the highlight property as well as the hyperlink
    // ones.
    EXPECT_EQ(InvokeName(m_props.Get(), "URLsMaxIcons", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(m_props.Get(), "URLsMaxIcons", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}).code,
              513);
    EXPECT_EQ(
        InvokeName(m_props.Get(), "HighlightSelection", DISPATCH_PROPERTYPUT, {RawBool(VARIANT_TRUE)}).code,
        513);
    EXPECT_EQ(InvokeName(first.Get(), "Visible", DISPATCH_PROPERTYGET).hr, S_OK);
    // The state object itself stays usable: asking it again gives an object that works with the
    // new document and writes to the kernel's current record.
    LcAuPtr<IDispatch> fresh = Props();
    EXPECT_EQ(InvokeName(fresh.Get(), "URLsMaxIcons", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}).hr, S_OK);
    EXPECT_EQ(Kernel().m_hyperlinks.m_max_icons, 3);
}

} // namespace

namespace
{

TEST_F(GlobalPropertiesTest, AWriteWhileAnotherWriterHoldsTheSettingsAnswers504)
{
    // Puts a known 5 in place first, so that the refused 6 can be told from it afterwards.
    ASSERT_EQ(InvokeName(m_props.Get(), "URLsLeaderY", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(5)}).hr, S_OK);
    {
        // Plays the other writer. The lock lasts until the end of this block, so the puts inside
        // meet it and the one after the block does not.
        LcOpAutoLock held(m_kernel.get(), 0x4000u);
        ASSERT_TRUE(held.IsLocked());
        // The put comes back with 504 instead of waiting; waiting would hang here, since the lock
        // is released only further down in this same test.
        EXPECT_EQ(InvokeName(m_props.Get(), "URLsLeaderY", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(6)}).code,
                  504);
        EXPECT_EQ(
            InvokeName(m_props.Get(), "HighlightSelection", DISPATCH_PROPERTYPUT, {RawBool(VARIANT_FALSE)})
                .code,
            504);
        // Reading needs no kernel lock.
        EXPECT_EQ(InvokeName(m_props.Get(), "URLsLeaderY", DISPATCH_PROPERTYGET).value.lVal, 5);
    }
    // The refused 6 left no trace, and the same put goes through once the lock is gone.
    EXPECT_EQ(Kernel().m_hyperlinks.m_leader_y, 5);
    EXPECT_EQ(Kernel().m_select.m_highlight, 0);
    EXPECT_EQ(InvokeName(m_props.Get(), "URLsLeaderY", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(6)}).hr, S_OK);
}

} // namespace

namespace
{

// The smart-tag lines the kernel keeps, as "category.property".
std::vector<std::string> Lines(const LcOpSmartTagsProps &tags)
{
    // A missing category or property becomes "-", so a half-empty line shows up in a comparison
    // instead of crashing it. A whole line reads like "LcOaNode.Width".
    std::vector<std::string> out;
    for (int i = 0; i < tags.GetNumLines(); ++i)
        out.push_back(std::string(tags.GetCategory(i) ? tags.GetCategory(i)->GetInternalName() : "-") + "." +
                      (tags.GetProperty(i) ? tags.GetProperty(i)->GetInternalName() : "-"));
    return out;
}

TEST_F(GlobalPropertiesTest, SmartTagOptionsReplaceTheLinesOnlyWhenEveryConditionIsWhole)
{
    struct Case
    {
        const char *what;
        const char *conditions; // Lua: a list of {attribute, property}, "" for none
        const char *error;      // "" for success
        // What the kernel must hold after the call, for refused calls too: there it is the result
        // of the last call that succeeded.
        std::vector<std::string> lines;
    };
    // The order of the rows matters, because each starts from the lines the previous one left. The
    // first enters two lines, the next two are refused and must leave both standing, the empty
    // list clears them, and the last enters one. In the second row the first condition is whole,
    // yet its Width must not appear: nothing is taken over until all conditions have passed.
    const std::vector<Case> cases = {
        {"two whole conditions",
         R"({{"LcOaNode", "LcOaNodeName"}, {"LcOaExNameAttribute", "Text"}})",
         "",
         {"LcOaNode.LcOaNodeName", "LcOaExNameAttribute.Text"}},
        {"the second lacks its property",
         R"({{"LcOaNode", "Width"}, {"LcOaNode", ""}})",
         "Tarnwick Error (collection index:1): 'Property' required !",
         {"LcOaNode.LcOaNodeName", "LcOaExNameAttribute.Text"}},
        {"the first lacks its attribute",
         R"({{"", "Width"}})",
         "Tarnwick Error (collection index:0): 'Attribute' required",
         {"LcOaNode.LcOaNodeName", "LcOaExNameAttribute.Text"}},
        {"no conditions", "{}", "", {}},
        {"one again", R"({{"LcOaNode", "Width"}})", "", {"LcOaNode.Width"}},
    };
    for (const Case &c : cases) {
        // Builds the options object from the row's list. An empty string skips the setter, which
        // is how a condition ends up lacking its attribute or property. The index in the error
        // text counts from 0, so a fault in the second condition is reported as index 1, and
        // success is compared with an empty text.
        RunLua({{"state", State()}}, std::string("local list = ") + c.conditions + R"(
            local opts = state:ObjectFactory(38)
            local conds = opts:Conditions()
            for _, pair in ipairs(list) do
                local cond = state:ObjectFactory(32)
                if pair[1] ~= "" then cond:SetAttributeNames(pair[1]) end
                if pair[2] ~= "" then cond:SetPropertyNames(pair[2]) end
                conds:Add(cond)
            end
            local got = code_of(function() state:GlobalProperties():SetSmartTagsOpts(opts) end)
            assert(got == ")" + std::string(c.error) +
                                         R"(", got)
        )");
        EXPECT_EQ(Lines(Kernel().m_smart_tags), c.lines) << c.what;
    }
    // Only a smart-tag options object of this process will do.
    LcAuPtr<IDispatch> vector =
        AsDispatch(InvokeName(State(), "ObjectFactory", DISPATCH_METHOD, {LcAuVariant::I4(3)}).value);
    // A vector is a real object of the wrong kind and null is none at all; both are refused, and
    // the line left by the last row stays.
    EXPECT_EQ(InvokeId(m_props.Get(), kG2 + 0, DISPATCH_METHOD, {Object(vector.Get())}).code, 505);
    EXPECT_EQ(InvokeName(m_props.Get(), "SetSmartTagsOpts", DISPATCH_METHOD, {Object(nullptr)}).code, 505);
    EXPECT_EQ(Lines(Kernel().m_smart_tags), std::vector<std::string>{"LcOaNode.Width"});
}

} // namespace

namespace
{

TEST_F(GlobalPropertiesTest, ACategoryTheModelUsesGetsDefaultSettingsWhenListed)
{
    // An item of the plant carries a hyperlink of a category of its own.
    LcOaPartition *root = m_kernel->EditRootPartition();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->GetNumChildren(), 0);
    // Neither object is deleted here: the category is handed to the attribute by AddURL() and the
    // attribute to the tree item by AddAttribute(). The casts are needed because u"" literals are
    // char16_t while these calls take unsigned short.
    auto *links = new LcOaExURLAttribute;
    auto *category = new LcOaName("LcValveTags", reinterpret_cast<const unsigned short *>(u"Valve tags"));
    links->AddURL(reinterpret_cast<const unsigned short *>(u"Manual"),
                  reinterpret_cast<const unsigned short *>(u"https://example.org/manual"), category);
    root->GetChild(0)->AddAttribute(links);
    // Counted before the listing, since the listing itself enters the model's category into the
    // dictionary.
    const int before = Kernel().m_hyperlinks.m_categories.Size();

    LcAuPtr<IDispatch> cats = AsDispatch(InvokeName(m_props.Get(), "URLsCategories", DISPATCH_METHOD).value);
    ASSERT_TRUE(cats);
    const int count = InvokeName(cats.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    EXPECT_EQ(count, before + 1);
    EXPECT_EQ(Kernel().m_hyperlinks.m_categories.Size(), before + 1);
    // Counts the matches instead of stopping at the first, so a category entered twice would fail
    // the check after the loop.
    int found = 0;
    for (int i = 1; i <= count; ++i) {
        LcAuPtr<IDispatch> c =
            AsDispatch(InvokeName(cats.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}).value);
        if (LcAuNarrowBstr(InvokeName(c.Get(), "InternalName", DISPATCH_PROPERTYGET).value.bstrVal) !=
            "LcValveTags")
            continue;
        ++found;
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(c.Get(), "UserName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "Valve tags");
        // The defaults of a new category: visible, shown as an icon.
        EXPECT_EQ(InvokeName(c.Get(), "Visible", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
        EXPECT_EQ(InvokeName(c.Get(), "DisplayType", DISPATCH_PROPERTYGET).value.lVal, 1);
    }
    EXPECT_EQ(found, 1);
    // Listing again enters nothing more.
    LcAuPtr<IDispatch> again = AsDispatch(InvokeName(m_props.Get(), "URLsCategories", DISPATCH_METHOD).value);
    EXPECT_EQ(InvokeName(again.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, count);
}

} // namespace

namespace
{

// The categories of a listing, internal name to user name.
std::vector<std::pair<std::string, std::string>> Categories(IDispatch *props)
{
    // Gives an empty list when there is no collection and leaves out items that are missing, so
    // the result can be shorter than Count.
    std::vector<std::pair<std::string, std::string>> out;
    LcAuPtr<IDispatch> cats = AsDispatch(InvokeName(props, "URLsCategories", DISPATCH_METHOD).value);
    if (!cats)
        return out;
    const int count = InvokeName(cats.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal;
    for (int i = 1; i <= count; ++i) {
        LcAuPtr<IDispatch> c =
            AsDispatch(InvokeName(cats.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}).value);
        if (!c)
            continue;
        out.emplace_back(
            LcAuNarrowBstr(InvokeName(c.Get(), "InternalName", DISPATCH_PROPERTYGET).value.bstrVal),
            LcAuNarrowBstr(InvokeName(c.Get(), "UserName", DISPATCH_PROPERTYGET).value.bstrVal));
    }
    return out;
}

TEST_F(GlobalPropertiesTest, TheSelectionSetsCommentPluginListsItsCategoryOnceWithDefaultSettings)
{
    const std::string name = LcOmSelSetCommentPlugin::kName;
    // Returns the user name of every entry with the plug-in's internal name. Comparing that list
    // with a single-element one checks the name and that it occurs just once.
    auto named = [&](const std::vector<std::pair<std::string, std::string>> &list) {
        std::vector<std::string> users;
        for (const auto &[internal, user] : list)
            if (internal == name)
                users.push_back(user);
        return users;
    };
    // Has to be taken before the sets bar is initialised, as that is what registers the plug-in.
    const auto without = Categories(m_props.Get());
    // A failed listing would also be empty and would make the next check pass for the wrong
    // reason.
    ASSERT_FALSE(without.empty());
    EXPECT_TRUE(named(without).empty()) << "no comment plug-in of the sets is loaded yet";

    // The sets bar's component registers the plug-in; its user string is
    // the bar's title ("Selection Sets" without the program's texts).
    ASSERT_EQ(LcOmSelectionSetBar::Initialise(), 1);
    ASSERT_NE(LcOpDB::GetPluginByName(name.c_str()), nullptr);
    // A new listing picks up the plug-in; the settings object is still the one from before the
    // registration.
    const auto with = Categories(m_props.Get());
    EXPECT_EQ(with.size(), without.size() + 1);
    EXPECT_EQ(named(with), std::vector<std::string>{"Selection Sets"});
    // Entered with the settings of a new category: visible, as an icon.
    const LcOpHyperlinkCategoryProp *stored = nullptr;
    for (LcOaNameVoidPtrDictIt it = Kernel().m_hyperlinks.m_categories.Begin(); it.IsValid(); it.Next())
        if (std::string(it.GetKey()->GetInternalName()) == name)
            stored = static_cast<const LcOpHyperlinkCategoryProp *>(it.GetValue());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_visible, 1);
    EXPECT_EQ(stored->m_icon_type, 1);
    // Listing again enters nothing more.
    EXPECT_EQ(Categories(m_props.Get()).size(), with.size());
    // Pairs with the Initialise() above, which succeeded if this line is reached without a fatal
    // failure.
    LcOmSelectionSetBar::Terminate();
}

} // namespace
