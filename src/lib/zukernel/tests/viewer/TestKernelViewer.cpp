// The kernel viewer over a real kernel and real off-screen OpenGL: it
// follows the kernel from empty to a loaded model and draws it, holds off
// drawing a partition under its update lock, writes navigation back only as
// the active viewer, and takes the highlight look of the global properties.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../model/ModelTestSupport.h"
#include "KernelViewerFixture.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "context/ZuglImage.h"
#include "driver/LcNvNavigator.h"
#include "light/LcOaLight.h"
#include "options/LcOpGlobalProps.h"
#include "shadow/LcOpShadOrientationElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "views/LcOpView.h"
#include "shadow/LcOpShadowElements.h"
#include "state/LcOpAutoLock.h"
#include "watcher/LcOpStateWatcher.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"

namespace
{

using modeltest::MakeBoxModel;
using modeltest::ModelKernel;

// A writer that hears nothing back.
class Writer : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *) override {}
};

constexpr int kSize = 96;

class KernelViewerTest : public KernelViewerFixture<LcOpOffscreenKernelViewer, ModelKernel>
{
protected:
    KernelViewerTest() : KernelViewerFixture(kSize) {}

    // Draws what is asked for and reads the picture on show.
    void Draw(ZuglImage *image)
    {
        m_viewer->DrawPending(50);
        ASSERT_EQ(m_viewer->ReadPicture(image), 1);
    }

    // Keeps the picture for looking at when TK_KERNEL_PNG_DIR names a
    // folder, with opaque pixels as a window shows them.
    static void KeepPicture(const ZuglImage &image, const std::string &name)
    {
        KeepOpaquePicture(image, "TK_KERNEL_PNG_DIR", name);
    }
};

TEST_F(KernelViewerTest, AnEmptyKernelShowsNothingAndALoadedModelIsDrawn)
{
    EXPECT_EQ(m_viewer->GetKernel(), m_kernel.get());
    EXPECT_EQ(m_viewer->ActiveViewer(), 1);
    EXPECT_EQ(m_viewer->GetPartition(), nullptr);
    EXPECT_TRUE(m_viewer->GetNavigator()->GetBoundingBox().IsEmpty());

    m_kernel->Show({MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    // The first model after an empty review brings view, bounds and a redraw.
    EXPECT_EQ(m_viewer->GetPartition(), m_kernel->GetPartition());
    EXPECT_FALSE(m_viewer->GetNavigator()->GetBoundingBox().IsEmpty());
    EXPECT_NE(m_viewer->GetRedrawBits(), 0u);

    // The user steps back from the model in the active viewer: the
    // kernel's current view follows.
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    LcNvViewPoint vp = navigator->GetViewPoint();
    LcNvCamera camera = vp.GetCamera();
    camera.SetPosition(LcLPos3f(0.0, 0.0, 12.0));
    vp.SetCamera(camera);
    navigator->SetViewPoint(vp);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetPosition()[2], 12.0f);

    ZuglImage image;
    Draw(&image);
    KeepPicture(image, "kernel-viewer-box");
    const unsigned char *centre = image.GetPixel(kSize / 2, kSize / 2);
    const unsigned char *corner = image.GetPixel(1, 1);
    EXPECT_GT(centre[0], 60) << "the box fills the middle of the view";
    EXPECT_GT(centre[0], centre[1] + 30);
    EXPECT_GT(centre[0], centre[2] + 30);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "the background is black";

    // Clearing the review takes the partition away from the viewer.
    m_kernel->DeleteKernelContents();
    EXPECT_EQ(m_viewer->GetPartition(), nullptr);
    EXPECT_TRUE(m_viewer->GetNavigator()->GetBoundingBox().IsEmpty());
}

TEST_F(KernelViewerTest, APartitionUnderItsUpdateLockIsNotDrawn)
{
    m_kernel->Show({MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    ZuglImage first;
    Draw(&first);
    m_kernel->EditRootPartition()->SetUpdateLock(1);
    m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
    int before = m_viewer->GetRedrawRequests();
    m_viewer->GLRender(1);
    EXPECT_GT(m_viewer->GetRedrawRequests(), before) << "the redraw is asked for again";
    EXPECT_NE(m_viewer->GetRedrawBits() & LcOaViewer::eREDRAW_VIEWER, 0u);
    m_kernel->EditRootPartition()->SetUpdateLock(0);
    ZuglImage second;
    Draw(&second);
    EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);

    // A frame asked for while the kernel tells its watchers of an update is
    // put off too.
    class DrawingWatcher : public LcOpStateWatcher
    {
    public:
        void Notify(unsigned, Access) override
        {
            m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
            m_viewer->GLRender(1);
            m_bits = m_viewer->GetRedrawBits();
        }
        LcOpOffscreenKernelViewer *m_viewer = nullptr;
        unsigned m_bits = 0;
    };
    DrawingWatcher watcher;
    watcher.m_viewer = m_viewer.get();
    watcher.BeginWatch(m_kernel.get(), LcOpPluginEnum::ePART_SELECTION);
    Writer writer;
    LcOpLock *lock = m_kernel->Lock(LcOpPluginEnum::ePART_SELECTION, LcOpState::eACCESS_WRITE, &writer);
    ASSERT_NE(lock, nullptr);
    m_kernel->Update(lock, LcOpPluginEnum::ePART_SELECTION);
    m_kernel->Unlock(lock);
    EXPECT_NE(watcher.m_bits & LcOaViewer::eREDRAW_VIEWER, 0u) << "not drawn during the update";
    watcher.EndWatch();
    m_viewer->DrawPending(50);
    EXPECT_EQ(m_viewer->GetRedrawBits(), 0u);
}

TEST_F(KernelViewerTest, OnlyTheActiveViewerWritesTheViewAndPassesGestures)
{
    m_kernel->Show({MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    LcOpOffscreenKernelViewer other(m_kernel.get());
    EXPECT_EQ(other.ActiveViewer(), 0);
    EXPECT_EQ(other.GetPartition(), m_kernel->GetPartition());
    LcNvViewPoint kept = *m_kernel->GetCurrentView();

    LcNvNavigator *navigator = other.GetNavigator();
    LcNvViewPoint vp = navigator->GetViewPoint();
    LcNvCamera camera = vp.GetCamera();
    camera.SetPosition(LcLPos3f(3.0, 3.0, 3.0));
    vp.SetCamera(camera);
    navigator->SetViewPoint(vp);
    EXPECT_TRUE(m_kernel->GetCurrentView()->Equals(kept, LcNvViewPoint::eALL));

    other.StartInteractive();
    EXPECT_EQ(other.IsKernelInteractive(), 0);
    other.EndInteractive();
    m_viewer->StartInteractive();
    EXPECT_EQ(m_viewer->IsKernelInteractive(), 1);
    m_viewer->EndInteractive();
    EXPECT_EQ(m_viewer->IsKernelInteractive(), 0);

    // A change of the current view in the kernel moves the active viewer;
    // the other follows only the navigation mode.
    LcNvViewPoint moved = *m_kernel->GetCurrentView();
    LcNvCamera far = moved.GetCamera();
    far.SetPosition(LcLPos3f(0.0, 0.0, 20.0));
    moved.SetCamera(far);
    moved.SetParadigm(LcNvViewPoint::eWALK);
    other.Detach();
    other.Attach(m_kernel.get());
    LcNvViewPoint otherBefore = other.GetNavigator()->GetViewPoint();
    m_viewer->GetNavigator()->SetViewPoint(moved);
    EXPECT_EQ(m_kernel->GetCurrentView()->GetCamera().GetPosition()[2], 20.0f);
    EXPECT_EQ(other.GetNavigator()->GetViewPoint().GetParadigm(), LcNvViewPoint::eWALK);
    EXPECT_TRUE(other.GetNavigator()->GetViewPoint().Equals(otherBefore, LcNvViewPoint::eCAMERA));
}

TEST_F(KernelViewerTest, ASecondDocumentResetsTheViewAndOrientationOnlyTheSettings)
{
    m_kernel->Show({MakeBoxModel(u"one", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    LcNvNavigator *navigator = m_viewer->GetNavigator();
    LcNvViewPoint vp = navigator->GetViewPoint();
    LcNvCamera camera = vp.GetCamera();
    camera.SetPosition(LcLPos3f(0.0, 0.0, 50.0));
    vp.SetCamera(camera);
    navigator->SetViewPoint(vp);

    // The orientation changes: the default up vector follows the root, the
    // view stays, a redraw is asked for.
    m_kernel->EditRootPartition()->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
    m_viewer->DrawPending(50);
    int before = m_viewer->GetRedrawRequests();
    {
        int orientation = LcOpElement::FindElement(LcOpShadOrientationElement::kClassName);
        ASSERT_GE(orientation, 0);
        LcOpAutoLock lock(LcOpElement::GetClass(orientation), m_kernel.get(), 0);
        ASSERT_NE((LcOpLock *)lock, nullptr);
    }
    EXPECT_EQ(navigator->GetDefaultWorldUpVector()[2], 1.0);
    EXPECT_EQ(navigator->GetViewPoint().GetCamera().GetPosition()[2], 50.0f);
    EXPECT_GT(m_viewer->GetRedrawRequests(), before);

    // Loading another document clears the review first, so the new one
    // brings its own view: the camera leaves the place the user chose.
    m_kernel->DeleteKernelContents();
    m_kernel->Show({MakeBoxModel(u"two", LcLPos3f(4, 4, 4), LcLPos3f(5, 5, 5), LcLVec3f(0.1, 0.9, 0.1))});
    EXPECT_EQ(m_viewer->GetPartition(), m_kernel->GetPartition());
    EXPECT_NE(navigator->GetViewPoint().GetCamera().GetPosition()[2], 50.0f);
    EXPECT_NEAR(navigator->GetBoundingBox().GetMin()[0], 4.0, 1e-5);
}

TEST_F(KernelViewerTest, WithoutACurrentViewThePlainFirstSavedViewIsShown)
{
    m_kernel->Show({MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    LcOaClipPlaneSet planes;
    planes.Edit(1)->m_enabled = 1;
    m_viewer->SetClipPlaneSet(planes);
    auto *saved = new LcOpView;
    *saved->EditViewPoint() = m_viewer->GetNavigator()->GetViewPoint();
    LcNvCamera camera = saved->GetViewPoint().GetCamera();
    camera.SetPosition(LcLPos3f(0.0, 0.0, 30.0));
    saved->EditViewPoint()->SetCamera(camera);
    ASSERT_EQ(LcOpSavedViewsElement::InsertView(m_kernel.get(), m_kernel->GetSavedViews(), 0, saved), 1);

    // The current view goes: the viewer takes the saved view's camera, and
    // no clip planes come with it.
    int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
    {
        LcOpAutoLock lock(LcOpElement::GetClass(view), m_kernel.get(), 0);
        ASSERT_EQ(m_kernel->DeleteElement(view, lock), 1);
    }
    m_viewer->ResetViewer(LcOpKernelViewer::eRESET_VIEW);
    EXPECT_EQ(m_viewer->GetNavigator()->GetViewPoint().GetCamera().GetPosition()[2], 30.0f);
    EXPECT_TRUE(m_viewer->GetClipPlaneSet() == LcOaClipPlaneSet());
}

TEST_F(KernelViewerTest, ASelectionChangeRedrawsOnlyWithAHighlightLook)
{
    m_kernel->Show({MakeBoxModel(u"box", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.1, 0.1))});
    Writer writer;
    auto select = [&] {
        LcOpLock *lock = m_kernel->Lock(LcOpPluginEnum::ePART_SELECTION, LcOpState::eACCESS_WRITE, &writer);
        ASSERT_NE(lock, nullptr);
        m_kernel->Update(lock, LcOpPluginEnum::ePART_SELECTION);
        m_kernel->Unlock(lock);
    };
    m_viewer->DrawPending(50);
    LcOpGlobalProps props;
    props.m_select.m_highlight = 1;
    m_viewer->ApplyGlobalProps(&props);
    m_viewer->DrawPending(50);
    int before = m_viewer->GetRedrawRequests();
    select();
    EXPECT_EQ(m_viewer->GetRedrawRequests(), before) << "nothing drawn differently";

    props.m_select.m_highlight = 0;
    m_viewer->ApplyGlobalProps(&props);
    m_viewer->DrawPending(50);
    before = m_viewer->GetRedrawRequests();
    select();
    EXPECT_GT(m_viewer->GetRedrawRequests(), before);
}

TEST_F(KernelViewerTest, GlobalPropertiesSetTheHighlightLook)
{
    LcOpGlobalProps props;
    props.m_select.m_highlight = 0;
    props.m_select.m_red = 1.0;
    props.m_select.m_green = 0.5;
    props.m_select.m_blue = 0.0;
    m_viewer->ApplyGlobalProps(&props);
    ZuglAppearance *made = m_viewer->GetHighlightAppearance();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->GetMaterial(), nullptr);
    EXPECT_EQ(made->GetMaterial()->GetDiffuse()[1], 0.5f);
    EXPECT_EQ(made->GetMaterial()->GetEmissive()[0], 0.25f);

    // The same colour keeps the appearance; mode 1 removes it; both redraw.
    int before = m_viewer->GetRedrawRequests();
    m_viewer->ApplyGlobalProps(&props);
    EXPECT_EQ(m_viewer->GetHighlightAppearance(), made);
    props.m_select.m_highlight = 1;
    m_viewer->ApplyGlobalProps(&props);
    EXPECT_EQ(m_viewer->GetHighlightAppearance(), nullptr);
    EXPECT_EQ(m_viewer->GetRedrawRequests(), before + 2);

    // The kernel hands its global properties to every kernel viewer; a
    // kernel without any passes the defaults it keeps.
    m_kernel->ApplyGlobalPropsToViewers();
    EXPECT_EQ(m_viewer->GetHighlightAppearance() != nullptr,
              m_kernel->GetLastGlobalProps().m_select.m_highlight != 1);
}

} // namespace
