// The picture a preview shows: a ball rendered through the framework's
// renderer into the preview's window (on the calling thread or on the
// worker) equals the same session view rendered by the kit straight into an
// image through the image driver, as ImageMagick's compare counts it (one
// level a channel allowed), and is not one colour; a preview painted again
// after another preview rendered still shows its own ball; the view keeps
// the picture its render drew into the window as its stored image, which a
// repaint shows again.
#include "PreviewTestSupport.h"

#include "TkTestRunProgram.h"

#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <QImage>

#include <cstdlib>
#include <set>
#include <string>

#include <unistd.h>

namespace
{
constexpr LtNat32 kDriverVariable = 0xB08017, kRenderAction = 0xB08001, kOutputWidth = 0xB08015,
                  kOutputHeight = 0xB08016, kStoredImage = 0xB00011;

// A kit image of 24-bit RGB pixels as a picture; null for anything else.
QImage PictureOf(LtImage image)
{
    if (!image || !image->data || image->depth != 24 || image->kind != kLiImageKindRGB)
        return {};
    QImage out(static_cast<int>(image->width), static_cast<int>(image->height), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const unsigned char *p = image->data + size_t(y) * image->stride + size_t(x) * 3;
            out.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    return out;
}

// Whether ImageMagick's compare finds the two pictures alike within one
// level of 255 a channel; `out` takes its report.
bool Alike(const QImage &a, const QImage &b, std::string *out)
{
    char folder[] = "/tmp/fwpreview-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string pa = std::string(folder) + "/a.png", pb = std::string(folder) + "/b.png";
    const bool alike =
        a.save(QString::fromStdString(pa)) && b.save(QString::fromStdString(pb)) &&
        TkTestRunProgram({"compare", "-metric", "AE", "-fuzz", "0.4%", pa, pb, "null:"}, out) == 0;
    unlink(pa.c_str());
    unlink(pb.c_str());
    rmdir(folder);
    return alike;
}

// The kit's own picture of the view: the view drawn through the image
// driver into an image of its output size, and the view given back its
// driver.
QImage KitPicture(_LtEntity *view)
{
    LtData width{}, height{}, driver{};
    if ((LiEntityGetVariable(view, kOutputWidth, &width) & 2) ||
        (LiEntityGetVariable(view, kOutputHeight, &height) & 2) ||
        (LiEntityGetVariable(view, kDriverVariable, &driver) & 2))
        return {};
    _LtDriver *images = LiDriverFindFromName("lidrvimg");
    LtImage image = LiImageCreate();
    if (!images || !image)
        return {};
    image->width = width.value.n32;
    image->height = height.value.n32;
    QImage out;
    if (LiImageAllocateData(image) == 0 && image->depth == 24) {
        const LtData imageDriver = RlDataPointer(images), target = RlDataPointer(image);
        LiEntitySetVariable(view, kDriverVariable, &imageDriver);
        LiDriverSet(images);
        LiDriverSetControl(images, kLiControlDriverImage, &target);
        LtData render[1] = {RlDataNat32(1)};
        if (!(LiEntityAction(view, kRenderAction, render) & 2))
            out = PictureOf(image);
        LiEntitySetVariable(view, kDriverVariable, &driver);
    }
    LiImageDestroy(image);
    return out;
}

// The ball rendered through the renderer (on the calling thread, or on
// the worker while the window is shown on the GUI thread) against the kit's
// own image of the same view.
void ExpectBallEqualsKitPicture(int callingThread)
{
    ASSERT_TRUE(InstallWindowDriver());
    // The window shows the rendered values as they are, as an image holds
    // them.
    const LtData gamma = RlDataReal(1.0, LtTypeFloat);
    ASSERT_EQ(LiDriverSetControl(LiDriverFindFromName("lidrvwin"), kLiControlDriverGamma, &gamma), 0u);
    LfApp()->SetMetrics(6, callingThread);
    _LtEntity *session = LiEntityCreateSession("balls", "");
    ASSERT_NE(session, nullptr);
    LiSessionSet(session);
    {
        QWidget parent;
        parent.resize(120, 120);
        LcWidgetPreview widget;
        ASSERT_EQ(widget.Create(&parent, "ball", 0), 0u);
        auto *control = static_cast<LcPreview *>(widget.GetWindow());
        control->setGeometry(0, 0, 96, 96);
        ASSERT_EQ(widget.SetSize(96, 96), 0u);
        LcPreviewWindow *preview = control->Preview();
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(preview->SessionView(), nullptr);
        parent.show();
        QCoreApplication::processEvents();
        control->LFM_SetActive(1, 0);
        preview->Render(0);
        LfApp()->WaitForRenderer();
        // What the worker drew reaches the window through the GUI thread.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(preview->OutputSize(), QSize(96, 96));
        const QImage shown = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage kit = KitPicture(preview->SessionView());
        ASSERT_FALSE(kit.isNull());
        ASSERT_EQ(shown.size(), kit.size());
        std::set<QRgb> colours;
        for (int y = 0; y < kit.height(); ++y)
            for (int x = 0; x < kit.width(); ++x)
                colours.insert(kit.pixel(x, y));
        EXPECT_GT(colours.size(), 16u) << "the ball is shaded, not one colour";

        char folder[] = "/tmp/fwpreview-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string a = std::string(folder) + "/preview.png", b = std::string(folder) + "/kit.png";
        ASSERT_TRUE(shown.save(QString::fromStdString(a)));
        ASSERT_TRUE(kit.save(QString::fromStdString(b)));
        std::string out;
        // One level of 255 a channel.
        EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", "-fuzz", "0.4%", a, b, "null:"}, &out), 0)
            << out;
        unlink(a.c_str());
        unlink(b.c_str());
        rmdir(folder);
        LfApp()->DestroyWidget(&widget);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}
} // namespace

TEST_F(FwTest, APreviewsBallEqualsTheKitsOwnRenderOfItsView)
{
    ExpectBallEqualsKitPicture(1);
}

TEST_F(FwTest, APreviewRenderedOnTheWorkerShowsTheSameBall)
{
    ExpectBallEqualsKitPicture(0);
    LfApp()->SetMetrics(6, 1);
}

TEST_F(FwTest, APreviewRepaintedAfterAnotherRenderedKeepsItsOwnBall)
{
    ASSERT_TRUE(InstallWindowDriver());
    const LtData gamma = RlDataReal(1.0, LtTypeFloat);
    ASSERT_EQ(LiDriverSetControl(LiDriverFindFromName("lidrvwin"), kLiControlDriverGamma, &gamma), 0u);
    LfApp()->SetMetrics(6, 1);
    _LtEntity *session = LiEntityCreateSession("balls", "");
    ASSERT_NE(session, nullptr);
    LiSessionSet(session);
    {
        // Two previews side by side, of two sizes: the first renders, then
        // the second, then the first is painted again.
        QWidget parent;
        parent.resize(200, 100);
        LcWidgetPreview first, second;
        ASSERT_EQ(first.Create(&parent, "first", 0), 0u);
        ASSERT_EQ(second.Create(&parent, "second", 0), 0u);
        auto *a = static_cast<LcPreview *>(first.GetWindow());
        auto *b = static_cast<LcPreview *>(second.GetWindow());
        a->setGeometry(0, 0, 96, 96);
        b->setGeometry(100, 0, 64, 64);
        ASSERT_EQ(first.SetSize(96, 96), 0u);
        ASSERT_EQ(second.SetSize(64, 64), 0u);
        parent.show();
        QCoreApplication::processEvents();
        for (LcPreview *control : {a, b}) {
            control->LFM_SetActive(1, 0);
            control->Preview()->Render(0);
            LfApp()->WaitForRenderer();
            QCoreApplication::processEvents();
        }
        a->update();
        QCoreApplication::processEvents();
        const QImage shown = a->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage kit = KitPicture(a->Preview()->SessionView());
        ASSERT_FALSE(kit.isNull());
        ASSERT_EQ(shown.size(), kit.size());
        char folder[] = "/tmp/fwpreview-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string pa = std::string(folder) + "/first.png", pb = std::string(folder) + "/kit.png";
        ASSERT_TRUE(shown.save(QString::fromStdString(pa)));
        ASSERT_TRUE(kit.save(QString::fromStdString(pb)));
        std::string out;
        EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", "-fuzz", "0.4%", pa, pb, "null:"}, &out), 0)
            << out;
        unlink(pa.c_str());
        unlink(pb.c_str());
        rmdir(folder);
        LfApp()->DestroyWidget(&second);
        LfApp()->DestroyWidget(&first);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}

namespace
{
// A render into the preview's window (on the calling thread or the
// worker) leaves the view's stored image equal to the kit's own picture of
// the view, and a repaint of the idle preview shows it again.
void ExpectStoredImageIsTheRender(int callingThread)
{
    ASSERT_TRUE(InstallWindowDriver());
    const LtData gamma = RlDataReal(1.0, LtTypeFloat);
    ASSERT_EQ(LiDriverSetControl(LiDriverFindFromName("lidrvwin"), kLiControlDriverGamma, &gamma), 0u);
    LfApp()->SetMetrics(6, callingThread);
    _LtEntity *session = LiEntityCreateSession("balls", "");
    ASSERT_NE(session, nullptr);
    LiSessionSet(session);
    {
        QWidget parent;
        parent.resize(120, 120);
        LcWidgetPreview widget;
        ASSERT_EQ(widget.Create(&parent, "ball", 0), 0u);
        auto *control = static_cast<LcPreview *>(widget.GetWindow());
        control->setGeometry(0, 0, 80, 72);
        ASSERT_EQ(widget.SetSize(80, 72), 0u);
        LcPreviewWindow *preview = control->Preview();
        ASSERT_NE(preview, nullptr);
        _LtEntity *view = preview->SessionView();
        ASSERT_NE(view, nullptr);
        parent.show();
        QCoreApplication::processEvents();
        control->LFM_SetActive(1, 0);
        preview->Render(0);
        LfApp()->WaitForRenderer();
        // What the worker drew reaches the window through the GUI thread.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // The stored image holds what the render drew into the window. A
        // render on the worker never reaches the copy (the kit gives the
        // renderers new driver functions on the application thread only):
        // its view keeps no stored image, and a repaint renders again.
        LtData stored{};
        ASSERT_EQ(LiEntityGetVariable(view, kStoredImage, &stored), 0u);
        if (callingThread) {
            ASSERT_NE(stored.value.ptr, nullptr);
        }
        const QImage kept = PictureOf(static_cast<LtImage>(stored.value.ptr));

        // The idle preview asked to show its picture (what its paint asks
        // of the view) shows its ball: the stored image again (the main
        // method's id says one is ready), or a new render.
        LtData ready{};
        ASSERT_EQ(LiEntityGetVariable(view, 0xB00025, &ready), 0u);
        EXPECT_NE(ready.value.n32, 0u);
        LtData show[1] = {RlDataNat32(6, LtTypeBitfield)};
        EXPECT_EQ(LiEntityAction(view, kRenderAction, show) & 2, 0u);
        control->repaint();
        QCoreApplication::processEvents();
        const QImage shown = control->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Both are the kit's own picture of the view (which sets the view
        // another driver, so it comes last).
        const QImage kit = KitPicture(view);
        ASSERT_FALSE(kit.isNull());
        ASSERT_EQ(shown.size(), kit.size());
        std::string out;
        if (stored.value.ptr) {
            ASSERT_EQ(kept.size(), kit.size());
            EXPECT_TRUE(Alike(kept, kit, &out)) << out;
        }
        EXPECT_TRUE(Alike(shown, kit, &out)) << out;
        LfApp()->DestroyWidget(&widget);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LiSessionSet(nullptr);
    LiEntityDestroy(session);
}
} // namespace

TEST_F(FwTest, AViewRenderedIntoItsWindowKeepsThePictureItDrewAndARepaintShowsIt)
{
    for (const int callingThread : {1, 0}) {
        SCOPED_TRACE(callingThread ? "on the calling thread" : "on the worker");
        ExpectStoredImageIsTheRender(callingThread);
    }
    LfApp()->SetMetrics(6, 1);
}
