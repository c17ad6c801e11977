// Published documents as a user first sees them: a document written through
// the geometry store and our own writer, opened by a kernel and drawn off
// screen by its viewer with the default lights and headlight. The picture
// is checked, not the calls that made it: where the model lands, how it is
// lit and what shows through what.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "../kernel/KernelDocumentTest.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdWriter.h"
#include "driver/LcNvNavigator.h"
#include "memory/LcUMemory.h"
#include "node/LcOcNodeMemory.h"
#include "progress/LcOpDummyProgress.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"
#include "zumodel/tests/viewer/ViewerTestSupport.h"

namespace
{

constexpr int kW = 160;
constexpr int kH = 120;

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// What a picture shows against the black background.
struct Coverage
{
    int m_covered = 0;
    int m_saturated = 0;
    int m_min_x = kW, m_min_y = kH, m_max_x = -1, m_max_y = -1;
    int m_darkest = 255 * 3, m_brightest = 0;
};

Coverage Measure(const ZuglImage &image)
{
    Coverage c;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char *p = image.GetPixel(x, y);
            const int sum = p[0] + p[1] + p[2];
            if (sum == 0)
                continue;
            ++c.m_covered;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255)
                ++c.m_saturated;
            c.m_min_x = std::min(c.m_min_x, x);
            c.m_max_x = std::max(c.m_max_x, x);
            c.m_min_y = std::min(c.m_min_y, y);
            c.m_max_y = std::max(c.m_max_y, y);
            c.m_darkest = std::min(c.m_darkest, sum);
            c.m_brightest = std::max(c.m_brightest, sum);
        }
    return c;
}

// A unit sphere of triangles in one colour, each corner given the normal
// that normal makes of its position (none when it gives back a null
// pointer): what a mesh file hands over.
void FeedSphere(LcOaGeometryImpl *store, const LcLUnitVec3f *(*normal)(const LcLPos3f &))
{
    constexpr int kAround = 24, kUp = 12;
    auto at = [](int i, int j) {
        const double a = 2.0 * M_PI * i / kAround, b = M_PI * j / kUp - M_PI / 2;
        return LcLPos3f(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b));
    };
    auto corner = [&](const LcLPos3f &p) {
        store->Color(0.8, 0.8, 0.8, 1.0);
        if (const LcLUnitVec3f *n = normal(p))
            store->Normal(*n);
        store->TriangleVertex(p);
    };
    for (int j = 0; j < kUp; ++j)
        for (int i = 0; i < kAround; ++i) {
            const LcLPos3f a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (const LcLPos3f *p : {&a, &b, &c, &a, &c, &d})
                corner(*p);
        }
}

class DrawnDocumentTest : public KernelDocumentTest
{
protected:
    DrawnDocumentTest() : KernelDocumentTest("tk-drawn-document") {}

    // A document of one item that fill writes into the geometry store,
    // saved without a view; its path.
    std::string Publish(const std::string &name, const std::function<void(LcOaGeometryImpl *)> &fill)
    {
        LcOaGeometryImpl store;
        store.Begin();
        fill(&store);
        store.End();
        auto *node = new LcOaExGeometry;
        node->AddGeometry(&store);
        auto *root = new LcOaPartition;
        root->AddChild(node);
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    // Opens the document in a kernel and draws its first frame to the end;
    // the traversal's clock moves only as it is read, so no frame runs out
    // of time whatever the machine.
    void Draw(const std::string &path, ZuglImage *image, const std::string &picture)
    {
        LcOpOffscreenKernelViewer viewer;
        ASSERT_EQ(viewer.Create(kW, kH), 1) << viewer.GetErrorText();
        LcOpKernel kernel(&viewer);
        viewer.Attach(&kernel);
        viewertest::SimulatedClock clock;
        clock.Install(&viewer, 0.0);
        LcOpDummyProgress progress;
        ASSERT_EQ(kernel.LoadFile(W(Wide(path)), &progress), 0);
        viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        EXPECT_EQ(viewer.DrawPending(10), 1);
        ASSERT_EQ(viewer.ReadPicture(image), 1);
        KeepOpaquePicture(*image, "TK_KERNEL_PNG_DIR", picture);
        m_box = viewer.GetNavigator()->GetBoundingBox();
        m_camera = viewer.GetNavigator()->GetViewPoint().GetCamera();
        viewertest::SimulatedClock::Remove();
        viewer.Detach();
    }

    LcLBox3f m_box;
    LcNvCamera m_camera;
};

// A document without a stored view opens fitted to its model, whatever the
// model's size and place: the whole model is in the picture and fills a
// good part of it.
TEST_F(DrawnDocumentTest, ADocumentWithoutAViewOpensFittedToItsModel)
{
    const struct
    {
        const char *name;
        LcLPos3f a, b, c;
    } cases[] = {
        {"one triangle near the origin", LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0)},
        {"a large triangle far off", LcLPos3f(4000, 2000, -300), LcLPos3f(9000, 2000, -300),
         LcLPos3f(4000, 6000, -300)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Publish("fit.tkd", [&](LcOaGeometryImpl *store) {
            store->BeginMesh(LcOaGeometryImpl::eCOLORS, 3);
            for (const LcLPos3f &p : {c.a, c.b, c.c, c.a, c.c, c.b}) {
                store->Color(0.9, 0.9, 0.9, 1.0);
                store->TriangleVertex(p);
            }
        });
        ZuglImage image;
        Draw(path, &image, "fit");
        const Coverage cover = Measure(image);
        ASSERT_GT(cover.m_covered, 0) << "the model is drawn";
        // Inside the picture: no edge of the picture is touched.
        EXPECT_GT(cover.m_min_x, 0);
        EXPECT_GT(cover.m_min_y, 0);
        EXPECT_LT(cover.m_max_x, kW - 1);
        EXPECT_LT(cover.m_max_y, kH - 1);
        // Filling it: the model spans most of the picture's height.
        EXPECT_GT(cover.m_max_y - cover.m_min_y, kH / 2);
        // And the camera agrees: the projected box lies within the window.
        const LcLBox2f screen = m_camera.ProjectToScreen(m_box, double(kW) / kH);
        EXPECT_GE(screen.GetMin()[0], 0.0);
        EXPECT_GE(screen.GetMin()[1], 0.0);
        EXPECT_LE(screen.GetMax()[0], 1.0);
        EXPECT_LE(screen.GetMax()[1], 1.0);
        EXPECT_GT(std::max(screen.GetSize()[0], screen.GetSize()[1]), 0.6);
    }
}

// A white sphere in the default lights is shaded, not blown out: few of
// its pixels are pure white, and its brightness varies over its face.
TEST_F(DrawnDocumentTest, AWhiteSphereInTheDefaultLightsIsShadedNotBlownOut)
{
    const std::string path = Publish("sphere.tkd", [](LcOaGeometryImpl *store) {
        store->BeginMesh(LcOaGeometryImpl::eNORMALS | LcOaGeometryImpl::eCOLORS, 0);
        store->Color(1.0, 1.0, 1.0, 1.0);
        store->Sphere(LcLPos3f(0, 0, 0), 1.0);
    });
    ZuglImage image;
    Draw(path, &image, "white-sphere");
    const Coverage cover = Measure(image);
    ASSERT_GT(cover.m_covered, kW * kH / 8);
    EXPECT_LT(cover.m_saturated, cover.m_covered / 20) << cover.m_saturated << " of " << cover.m_covered;
    EXPECT_GT(cover.m_brightest - cover.m_darkest, 150);
}

// Opening and closing a document gives back all it took: what a first
// cycle leaves (caches made once for the process) a second one does not
// add to, and the traversal nodes' slabs go back once the model has gone,
// so a program that ends has nothing of them left to report.
TEST_F(DrawnDocumentTest, ALoadAndUnloadCycleLeavesNothingAllocated)
{
    const std::string path = Publish("cycle.tkd", [](LcOaGeometryImpl *store) {
        store->BeginMesh(LcOaGeometryImpl::eNORMALS | LcOaGeometryImpl::eCOLORS, 0);
        store->Color(0.5, 0.6, 0.7, 1.0);
        store->Sphere(LcLPos3f(0, 0, 0), 1.0);
    });
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), 0u) << "the published model is gone";
    ZuglImage image;
    Draw(path, &image, "cycle");
    const std::uint64_t after_first = LcUMemory::GetDirectMemoryAllocated64();
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), 0u) << "the drawn model is gone";
    Draw(path, &image, "cycle");
    EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), 0u);
    EXPECT_EQ(LcUMemory::GetDirectMemoryAllocated64(), after_first);
}

// Normals of no length or not finite, which mesh files carry, are taken
// as none: the store computes them, and the item is shaded like one given
// no normals, not drawn flat in the ambient light alone.
TEST_F(DrawnDocumentTest, NormalsOfNoLengthOrNotFiniteAreComputedAgain)
{
    static const LcLUnitVec3f zero(0.0, 0.0, 0.0);
    static const LcLUnitVec3f *nan = [] {
        static LcLUnitVec3f n;
        const double q = std::numeric_limits<double>::quiet_NaN();
        n.SetUnitValue(q, q, q);
        return &n;
    }();
    static LcLUnitVec3f outward;
    const struct
    {
        const char *name;
        unsigned mask;
        const LcLUnitVec3f *(*normal)(const LcLPos3f &);
    } cases[] = {
        {"none given", LcOaGeometryImpl::eCOLORS,
         [](const LcLPos3f &) -> const LcLUnitVec3f * { return nullptr; }},
        {"true normals", LcOaGeometryImpl::eCOLORS | LcOaGeometryImpl::eNORMALS,
         [](const LcLPos3f &p) -> const LcLUnitVec3f * {
             outward = LcLUnitVec3f(p[0], p[1], p[2]);
             return &outward;
         }},
        {"all zero", LcOaGeometryImpl::eCOLORS | LcOaGeometryImpl::eNORMALS,
         [](const LcLPos3f &) -> const LcLUnitVec3f * { return &zero; }},
        {"not a number", LcOaGeometryImpl::eCOLORS | LcOaGeometryImpl::eNORMALS,
         [](const LcLPos3f &) -> const LcLUnitVec3f * { return nan; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Publish("normals.tkd", [&](LcOaGeometryImpl *store) {
            store->BeginMesh(c.mask, 0);
            FeedSphere(store, c.normal);
        });
        ZuglImage image;
        Draw(path, &image, std::string("normals-") + c.name);
        const Coverage cover = Measure(image);
        ASSERT_GT(cover.m_covered, kW * kH / 8);
        // Lit from the eye: bright in the middle, dark towards the rim.
        const unsigned char *middle = image.GetPixel(kW / 2, kH / 2);
        EXPECT_GT(middle[0], 150);
        EXPECT_GT(cover.m_brightest - cover.m_darkest, 150);
    }
}

} // namespace
