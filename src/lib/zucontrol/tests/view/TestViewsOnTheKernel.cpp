// Cameras and comments over a real review kernel with an off-screen viewer:
// the projection put on a standalone viewpoint's camera switches the view
// the kernel's viewer navigates (and the drawn picture with it), not that
// camera; a factory comment takes the review's next comment id, the
// logged-on user and the current time.
#include <pwd.h>
#include <unistd.h>

#include <ctime>

#include "ViewTestKit.h"
#include "context/ZuglImage.h"
#include "driver/LcNvNavigator.h"
#include "view/tkNvViewPoint.h"
#include "view/tkOpComment.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "zukernel/tests/model/ModelTestSupport.h"
#include "zukernel/tests/viewer/KernelViewerFixture.h"

using namespace viewtest;

namespace
{
constexpr int kSize = 96;

class KernelViewsTest : public KernelViewerFixture<LcOpOffscreenKernelViewer, modeltest::ModelKernel>
{
protected:
    KernelViewsTest() : KernelViewerFixture(kSize) {}

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        InstallLockSet(m_kernel.get());
    }
    const LcOcomLockRef &Permanent() { return LcOcomLockSet::Of(m_kernel.get())->GetPermanent(); }

    // A red box near the eye and a blue box of the same size ten units
    // further away, seen from (0, 0, 10) down -z.
    void ShowTwoBoxes()
    {
        m_kernel->Show({modeltest::MakeBoxModel(u"near", LcLPos3f(-2.5, -1, -1), LcLPos3f(-0.5, 1, 1),
                                                LcLVec3f(0.9, 0.1, 0.1)),
                        modeltest::MakeBoxModel(u"far", LcLPos3f(0.5, -1, -11), LcLPos3f(2.5, 1, -9),
                                                LcLVec3f(0.1, 0.1, 0.9))});
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        LcNvViewPoint vp = navigator->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(0, 0, 10));
        camera.SetNear(1);
        camera.SetFar(100);
        vp.SetCamera(camera);
        vp.SetFocalDistance(10);
        navigator->SetViewPoint(vp);
    }

    // The pixels of the near (red) and the far (blue) box.
    void CountBoxes(int *red, int *blue)
    {
        m_viewer->DrawPending(50);
        ZuglImage image;
        ASSERT_EQ(m_viewer->ReadPicture(&image), 1);
        *red = *blue = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                if (p[0] > 40 && p[0] > 2 * (p[1] + p[2]))
                    ++*red;
                if (p[2] > 40 && p[2] > 2 * (p[0] + p[1]))
                    ++*blue;
            }
    }
};
} // namespace

TEST_F(KernelViewsTest, ProjectionPutSwitchesTheNavigatedViewNotTheCamera)
{
    ShowTwoBoxes();
    int red = 0, blue = 0;
    CountBoxes(&red, &blue);
    ASSERT_GT(red, 100);
    // Perspective: the far box looks much smaller.
    EXPECT_LT(blue * 2, red) << red << " " << blue;

    tkNvViewPoint *raw = nullptr;
    ASSERT_EQ(tkNvViewPoint::CreateStandalone(Permanent(), &raw), S_OK);
    LcAuPtr<IDispatch> vp = LcAuPtr<IDispatch>::Adopt(static_cast<ItkNvViewPoint2 *>(raw));
    raw->GetKernel()->SetCamera(LcNvCamera());
    LcAuPtr<IDispatch> cam = ObjectOf(InvokeName(vp.Get(), "Camera", DISPATCH_PROPERTYGET));
    ASSERT_TRUE(cam);

    LcNvNavigator *navigator = m_viewer->GetNavigator();
    const double angle = navigator->GetViewPoint().GetCamera().GetHeightField();
    ASSERT_EQ(InvokeName(cam.Get(), "Projection", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).hr, S_OK);
    // The script's camera is untouched; the navigated view is orthographic,
    // its height the one the old angle gave at the focal distance.
    EXPECT_EQ(InvokeName(cam.Get(), "Projection", DISPATCH_PROPERTYGET).value.lVal, 0);
    EXPECT_EQ(raw->GetKernel()->GetCamera(), LcNvCamera());
    const LcNvViewPoint &navigated = navigator->GetViewPoint();
    EXPECT_EQ(navigated.GetCamera().GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    EXPECT_NEAR(navigated.GetCamera().GetHeightField(), 2 * 10 * std::tan(angle / 2), 1e-9);
    EXPECT_EQ(navigated.GetPreferredFov(), angle);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetProjection(), LcNvCamera::eORTHOGRAPHIC);
    CountBoxes(&red, &blue);
    // Orthographic: both boxes show the same size.
    EXPECT_NEAR(double(blue) / red, 1.0, 0.1) << red << " " << blue;

    // The same projection again changes nothing.
    const LcNvViewPoint before = navigator->GetViewPoint();
    ASSERT_EQ(InvokeName(cam.Get(), "Projection", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).hr, S_OK);
    EXPECT_EQ(navigator->GetViewPoint(), before);

    // Back to perspective from Lua: the preferred angle returns.
    RunLua({{"cam", cam.Get()}}, "cam.Projection = 0\nassert(cam.Projection == 0)\n");
    EXPECT_EQ(navigator->GetViewPoint().GetCamera().GetProjection(), LcNvCamera::ePERSPECTIVE);
    EXPECT_EQ(navigator->GetViewPoint().GetCamera().GetHeightField(), angle);
    CountBoxes(&red, &blue);
    EXPECT_LT(blue * 2, red) << red << " " << blue;
}

TEST_F(KernelViewsTest, FactoryCommentsTakeTheNextIdTheUserAndTheTime)
{
    // The logged-on user, as the kernel's comments name them.
    std::string user;
    {
        struct passwd pw, *found = nullptr;
        char buffer[4096];
        ASSERT_EQ(getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found), 0);
        ASSERT_NE(found, nullptr);
        user = pw.pw_name;
    }
    const std::uint64_t next = m_kernel->GetNextCommentId(0);
    const std::time_t before = std::time(nullptr);
    tkOpComment *a = nullptr, *b = nullptr;
    ASSERT_EQ(tkOpComment::CreateStandalone(m_kernel.get(), Permanent(), &a), S_OK);
    ASSERT_EQ(tkOpComment::CreateStandalone(m_kernel.get(), Permanent(), &b), S_OK);
    LcAuPtr<IDispatch> first = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpComment *>(a));
    LcAuPtr<IDispatch> second = LcAuPtr<IDispatch>::Adopt(static_cast<ItkOpComment *>(b));
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(a->GetKernel()->GetId(), next);
    EXPECT_EQ(b->GetKernel()->GetId(), next + 1);
    EXPECT_EQ(m_kernel->GetNextCommentId(0), next + 2);

    EXPECT_EQ(LcAuNarrowBstr(InvokeName(first.Get(), "User", DISPATCH_PROPERTYGET).value.bstrVal), user);
    CallResult body = InvokeName(first.Get(), "Body", DISPATCH_PROPERTYGET);
    ASSERT_EQ(body.value.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(body.value.bstrVal), 0u);
    CallResult date = InvokeName(first.Get(), "Date", DISPATCH_PROPERTYGET);
    ASSERT_EQ(date.value.vt, VT_DATE);
    // Whole days since 30 December 1899 and the fraction of the day.
    const double lo = double(before - before % 2) / 86400.0 + 25569.0;
    const double hi = double(after) / 86400.0 + 25569.0;
    EXPECT_GE(date.value.date, lo - 1e-9);
    EXPECT_LE(date.value.date, hi + 1e-9);
    EXPECT_EQ(InvokeName(first.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}
