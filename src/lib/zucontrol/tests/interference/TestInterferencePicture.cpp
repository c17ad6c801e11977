// Pictures of interference results on a drawn review: the picture is made
// at the viewer window's size when no size is given and frames the
// interference; a size beyond what the off-screen viewer draws is refused
// (508); whatever happens, the plug-in's view command is ended.
#include <QImage>

#include <memory>
#include <vector>

#include "../state/StateTestKit.h"
#include "InterferenceTestKit.h"
#include "interference/tkOpCollidorElement.h"
#include "offscreen/LcOmDIBViewer.h"
#include "path/LcOaPathLink.h"
#include "picture/tkPicture.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "find/tkOpSelection.h"

namespace
{

using namespace statetest;

constexpr int kWindowWidth = 320, kWindowHeight = 240;

LcAuVariant Missing()
{
    LcAuVariant v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

LcAuVariant Nothing()
{
    LcAuVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = nullptr;
    return v;
}

LcAuPtr<IDispatch> ObjectOf(const CallResult &r)
{
    EXPECT_EQ(r.hr, S_OK) << r.description;
    if (r.value.vt == VT_DISPATCH)
        return LcAuPtr<IDispatch>(r.value.pdispVal);
    return AsDispatch(r.value);
}

class InterferencePicture : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        LcOmDIBViewer::Initialise();
        m_viewer = std::make_unique<LcOmDIBViewer>(kWindowWidth, kWindowHeight, m_kernel.get(), nullptr);
        ASSERT_EQ(m_viewer->BeginImage(), 1) << m_viewer->GetErrorText();
        m_kernel->SetViewer(m_viewer.get());

        // One hard test of every item of the plant against every other.
        m_element = tkOpCollidorElement::Make(m_kernel.get());
        LcAuPtr<IDispatch> test =
            interferencetest::NewCollidorTest(State(), LcOcomLockSet::Of(m_kernel.get())->GetPermanent());
        LcAuPtr<IDispatch> tests = ObjectOf(InvokeName(m_element.Get(), "Tests", DISPATCH_METHOD));
        ASSERT_EQ(InvokeName(tests.Get(), "Add", DISPATCH_METHOD, {Dispatch(test.Get())}).hr, S_OK);
        auto *all = new LcOpSelection;
        std::vector<LcOaPathLink *> stack{m_kernel->GetPartition()->GetRootLink()};
        while (!stack.empty()) {
            LcOaPathLink *link = stack.back();
            stack.pop_back();
            if (link->IsFragPath())
                all->AddPath(link);
            for (LcOaPathLink *c = link->GetFirstChild(); c; c = c->GetNextSibling())
                stack.push_back(c);
        }
        IDispatch *selection = nullptr;
        ASSERT_TRUE(
            tkOpSelection::Make(all, LcOcomLockSet::Of(m_kernel.get())->GetPermanent(), true, &selection));
        LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(selection);
        ASSERT_EQ(InvokeName(test.Get(), "Selection1", DISPATCH_PROPERTYPUT, {Dispatch(selection)}).hr, S_OK);
        ASSERT_EQ(
            InvokeName(test.Get(), "SelfIntersect1", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr,
            S_OK);
        ASSERT_EQ(InvokeName(m_element.Get(), "RunAllTests", DISPATCH_METHOD).hr, S_OK);
        LcAuPtr<IDispatch> results = ObjectOf(InvokeName(test.Get(), "results", DISPATCH_METHOD));
        m_result = ObjectOf(InvokeName(results.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
        ASSERT_TRUE(m_result) << "the plant has an interference";
        m_plugin = LcOpDB::GetPluginByName("zupcollidor");
        ASSERT_NE(m_plugin, nullptr);
    }
    void TearDown() override
    {
        m_result = {};
        m_element = {};
        m_kernel->SetViewer(nullptr);
        m_viewer.reset();
        LcOmDIBViewer::Terminate();
        StateFixture::TearDown();
    }

    CallResult Picture(std::vector<LcAuVariant> sizes)
    {
        std::vector<LcAuVariant> args{Nothing()};
        for (auto &s : sizes)
            args.push_back(s);
        while (args.size() < 5)
            args.push_back(Missing());
        return InvokeName(m_result.Get(), "CreatePicture", DISPATCH_METHOD, args);
    }
    // Whether the plug-in still has a view of a result open.
    int ViewOpen() { return m_plugin->ExecuteCommand(2, 0, nullptr, nullptr, nullptr); }

    std::unique_ptr<LcOmDIBViewer> m_viewer;
    LcAuPtr<IDispatch> m_element;
    LcAuPtr<IDispatch> m_result;
    LcOpPlugin *m_plugin = nullptr;
};

} // namespace

TEST_F(InterferencePicture, APictureAtTheWindowsSizeFramesTheInterference)
{
    CallResult r = Picture({});
    ASSERT_EQ(r.hr, S_OK) << r.description;
    ASSERT_EQ(r.value.vt, VT_UNKNOWN);
    const QImage *image = tkPicture::ImageOf(r.value.punkVal);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), kWindowWidth);
    EXPECT_EQ(image->height(), kWindowHeight);
    EXPECT_EQ(ViewOpen(), 0);
    // The interference fills the middle of the picture: it shows the items
    // there, not the background of the corners' colour alone.
    int differing = 0;
    const QRgb corner = image->pixel(0, 0);
    for (int y = kWindowHeight / 4; y < 3 * kWindowHeight / 4; ++y)
        for (int x = kWindowWidth / 4; x < 3 * kWindowWidth / 4; ++x)
            differing += image->pixel(x, y) != corner;
    EXPECT_GT(differing, kWindowWidth * kWindowHeight / 16);
    // A given size is taken.
    CallResult sized = Picture({LcAuVariant::I4(1), LcAuVariant::I4(64), LcAuVariant::I4(48)});
    ASSERT_EQ(sized.value.vt, VT_UNKNOWN);
    EXPECT_EQ(tkPicture::ImageOf(sized.value.punkVal)->width(), 64);
    EXPECT_EQ(tkPicture::ImageOf(sized.value.punkVal)->height(), 48);
}

TEST_F(InterferencePicture, ARefusedPictureStillEndsThePluginsView)
{
    // Beyond what the off-screen viewer can draw.
    CallResult r = Picture({LcAuVariant::I4(1), LcAuVariant::I4(100000), LcAuVariant::I4(100000)});
    EXPECT_EQ(r.code, 508);
    EXPECT_EQ(ViewOpen(), 0);
    // The next picture is made as usual.
    EXPECT_EQ(Picture({LcAuVariant::I4(1), LcAuVariant::I4(32), LcAuVariant::I4(32)}).hr, S_OK);
    EXPECT_EQ(ViewOpen(), 0);
}
