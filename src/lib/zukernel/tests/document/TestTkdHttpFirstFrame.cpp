// A paged published document loaded by URL into a review kernel, its first
// frame drawn off screen through the kernel viewer: once from
// the tests' loopback range server and once from nginx, the server users
// put in front of their documents. The document is ready to draw after a
// few range requests that fetch far fewer bytes than the file; the first
// frame pages in the geometry it shows, by range requests too, and shows
// the model.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "../../../zubase/tests/LoopbackHttpServer.h"
#include "TkdNginxServer.h"
#include "TkdTestBoxes.h"
#include "attribute/LcOaPublishAttribute.h"
#include "camera/LcNvCamera.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "platform/LcUSysFilePosix.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "views/LcOpAnonView.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"

namespace
{

const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// What opening a document by URL and drawing its first frame gave.
struct FirstFrame
{
    std::uint64_t m_bytes_before_frame = 0; // fetched when the model was ready to draw
    std::uint64_t m_bytes_after_frame = 0;  // fetched once the first frame was complete
    unsigned m_triangles = 0;
    ZuglImage m_picture;
};

// Pixels that are not the black background.
double Covered(const ZuglImage &image)
{
    long covered = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned char *p = image.GetPixel(x, y);
            covered += p[0] + p[1] + p[2] > 30;
        }
    return image.IsEmpty() ? 0.0 : double(covered) / (image.GetWidth() * image.GetHeight());
}

class TkdHttpFirstFrame : public ::testing::Test
{
protected:
    static constexpr int kMeshes = 24;
    static constexpr int kGrid = 48;
    static constexpr int kSize = 128;
    static constexpr int kMaxFrames = 500;

    void SetUp() override
    {
        TkdStartBoxClasses();
        LcUPage::ClearPageFileCorrupt();
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOpDB::LoadPlugins(nullptr, 0);
        char folder[] = "/tmp/tkd-first-frame-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        LcOpDB::ReleasePlugins();
        LcOaPublishAttribute::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
        TkdEndBoxClasses();
        if (!m_folder.empty())
            LcUSysFilePosix::RemoveTree(m_folder);
    }

    // kMeshes distinct height fields side by side, each in a group of its
    // own, published paged with a view of them all to path; the file's
    // bytes.
    std::string Publish(const std::string &path)
    {
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        for (int m = 0; m < kMeshes; ++m) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(
                new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1),
                                                LcLVec3f(kGrid * (m % 6), kGrid * (m / 6), 0)),
                                    0));
            group->AddChild(TkdStoredMesh((unsigned)m + 1, kGrid));
            root->AddChild(group);
        }
        doc.SetPartition(root);
        EXPECT_EQ(root->Update(), 1);
        m_triangles = root->GetNumTris();
        // The author's view: every mesh from above.
        LcOpAnonView view;
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(kGrid * 3, kGrid * 2, 400));
        camera.PointAt(LcLPos3f(kGrid * 3, kGrid * 2, 0));
        camera.AlignUp(LcLVec3f(0, 1, 0));
        camera.SetHeightField(M_PI / 4);
        camera.SetNear(1);
        camera.SetFar(1000);
        view.EditViewPoint()->SetCamera(camera);
        doc.EditSceneProps().SetCurrentView(view);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Loads url into a review kernel and draws its first frame until it is
    // complete. sent answers the body bytes the server has sent so far.
    void OpenAndDraw(const std::string &url, const std::function<std::uint64_t()> &sent, FirstFrame *out)
    {
        // The viewer outlives the kernel, whose file access its paged
        // geometry reads through: it lets go of the model when the kernel
        // ends.
        LcOpOffscreenKernelViewer viewer;
        ASSERT_EQ(viewer.Create(kSize, kSize), 1) << viewer.GetErrorText();
        {
            LcOpKernel kernel(&viewer);
            viewer.Attach(&kernel);
            ASSERT_EQ(kernel.LoadFile(W(Wide(url)), nullptr), 0);
            out->m_bytes_before_frame = sent();
            out->m_triangles = kernel.GetPartition() ? kernel.GetPartition()->GetNumTris() : 0;
            EXPECT_NE(viewer.GetRedrawBits(), 0u) << "the new model asks for a frame";
            viewer.DrawPending(kMaxFrames);
            EXPECT_EQ(viewer.GetRedrawBits(), 0u) << "the first frame completes";
            ASSERT_EQ(viewer.ReadPicture(&out->m_picture), 1);
            out->m_bytes_after_frame = sent();
        }
        const unsigned short *corrupt = LcUPage::GetPageFileCorrupt();
        EXPECT_FALSE(corrupt && *corrupt) << "every geometry paged in from the server read whole";
    }

    std::string m_folder;
    unsigned m_triangles = 0;
};

TEST_F(TkdHttpFirstFrame, LoopbackServerDocumentIsReadyByRangesAndItsFirstFrameShowsTheModel)
{
    const std::string body = Publish(m_folder + "/doc.tkd");
    ASSERT_GT(body.size(), 16 * LoopbackHttpServer::kBlock);
    LoopbackHttpServer server(body);
    ASSERT_TRUE(server.Start());

    FirstFrame frame;
    ASSERT_NO_FATAL_FAILURE(OpenAndDraw(
        server.Url(), [&] { return server.BodyBytesSent(); }, &frame));
    KeepOpaquePicture(frame.m_picture, "TK_KERNEL_PNG_DIR", "tkd-http-first-frame");
    EXPECT_EQ(frame.m_triangles, m_triangles);
    EXPECT_GT(server.RangeRequests(), 0);
    EXPECT_LT(frame.m_bytes_before_frame, body.size() / 4) << "of " << body.size();
    EXPECT_GT(frame.m_bytes_after_frame, frame.m_bytes_before_frame) << "the frame paged geometry in";
    EXPECT_GT(Covered(frame.m_picture), 0.4) << "the whole model is drawn";
    RecordProperty("file_bytes", (int)body.size());
    RecordProperty("bytes_before_first_frame", (int)frame.m_bytes_before_frame);
    RecordProperty("bytes_after_first_frame", (int)frame.m_bytes_after_frame);
}

TEST_F(TkdHttpFirstFrame, NginxServesTheDocumentByRangesAndItsFirstFrameShowsTheModel)
{
    if (!TkdNginxServer::IsInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    TkdNginxServer nginx(m_folder);
    std::string reason;
    ASSERT_TRUE(nginx.Start(&reason)) << reason;
    const std::string body = Publish(nginx.WwwFolder() + "/doc.tkd");
    ASSERT_GT(body.size(), 16 * LoopbackHttpServer::kBlock);

    // The body bytes nginx sent for the document so far.
    auto sent = [&] {
        nginx.Probe();
        std::uint64_t bytes = 0;
        for (const TkdNginxServer::Request &r : nginx.Requests())
            if (r.m_line.find(" /doc.tkd ") != std::string::npos)
                bytes += r.m_bytes;
        return bytes;
    };
    FirstFrame frame;
    ASSERT_NO_FATAL_FAILURE(OpenAndDraw(nginx.Url("/doc.tkd"), sent, &frame));
    KeepOpaquePicture(frame.m_picture, "TK_KERNEL_PNG_DIR", "tkd-nginx-first-frame");
    EXPECT_EQ(frame.m_triangles, m_triangles);

    int ranges = 0;
    for (const TkdNginxServer::Request &r : nginx.Requests()) {
        if (r.m_line.find(" /doc.tkd ") == std::string::npos)
            continue;
        ++ranges;
        EXPECT_EQ(r.m_status, 206) << r.m_line << " " << r.m_range << ": every read is a range";
        EXPECT_EQ(r.m_range.rfind("bytes=", 0), 0u) << r.m_line << " " << r.m_range;
    }
    EXPECT_GT(ranges, 1);
    EXPECT_LT(frame.m_bytes_before_frame, body.size() / 4) << "of " << body.size();
    EXPECT_GT(frame.m_bytes_after_frame, frame.m_bytes_before_frame) << "the frame paged geometry in";
    EXPECT_GT(Covered(frame.m_picture), 0.4) << "the whole model is drawn";
    RecordProperty("file_bytes", (int)body.size());
    RecordProperty("bytes_before_first_frame", (int)frame.m_bytes_before_frame);
    RecordProperty("range_requests", ranges);
}

} // namespace
