// A paged published document loaded by URL into a review kernel, its first
// frame drawn off screen through the kernel viewer: once from
// the tests' loopback range server and once from nginx, the server users
// put in front of their documents. The document is ready to draw after a
// few range requests that fetch far fewer bytes than the file; the first
// frame pages in the geometry it shows, by range requests too, and shows
// the model. A server that fails while the frame draws, and a local
// document whose geometry is damaged, end the frame and have the items
// that could not be drawn reported, by the kernel and by tkrender's exit
// status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../zubase/tests/LoopbackHttpServer.h"
#include "TkdNginxServer.h"
#include "TkdTestBoxes.h"
#include "attribute/LcOaPublishAttribute.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "camera/LcNvCamera.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"
#include "document/LcOpTkdWriter.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "platform/LcUSysFilePosix.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"
#include "status/LcOpFileStatus.h"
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

// The server answers the open, then fails every request while the first
// frame pages the geometry in (an error status, a missing file, a dropped
// connection). The frame ends instead of waiting for ever, the server hears
// a bounded number of requests (each failed range and its retries, for the
// downloads under way when the file failed), and the kernel reports the
// items it could not draw, once, as a network failure.
TEST_F(TkdHttpFirstFrame, ServerFailingWhileTheFrameDrawsEndsTheFrameAndReportsTheItemsNotDrawn)
{
    const std::string body = Publish(m_folder + "/doc.tkd");
    LcUFileURLHttp::SetRetryPolicy(3, 1);
    const LoopbackHttpServer::EFault faults[] = {LoopbackHttpServer::eERROR_500,
                                                 LoopbackHttpServer::eNOT_FOUND, LoopbackHttpServer::eDROP};
    for (LoopbackHttpServer::EFault fault : faults) {
        SCOPED_TRACE(int(fault));
        LcUPage::ClearPageFileCorrupt();
        LoopbackHttpServer server(body);
        ASSERT_TRUE(server.Start());
        LcOpOffscreenKernelViewer viewer;
        ASSERT_EQ(viewer.Create(kSize, kSize), 1) << viewer.GetErrorText();
        {
            LcOpKernel kernel(&viewer);
            viewer.Attach(&kernel);
            ASSERT_EQ(kernel.LoadFile(W(Wide(server.Url())), nullptr), 0);
            EXPECT_EQ(kernel.CheckGeometryPageIns(), 0) << "nothing failed while the document opened";
            const int opened = server.RangeRequests();
            server.SetFaultPlan([fault](int) { return fault; });
            viewer.DrawPending(kMaxFrames);
            EXPECT_EQ(viewer.GetRedrawBits(), 0u) << "the frame ends";
            const int asked = server.RangeRequests() - opened;
            EXPECT_GT(asked, 0);
            EXPECT_LE(asked, LcUFileURL::kMaxDownloadsPending * LcUFileURLHttp::GetRetryAttempts());
            // More frames ask the failed file nothing.
            viewer.AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
            viewer.DrawPending(kMaxFrames);
            EXPECT_EQ(server.RangeRequests() - opened, asked);

            // The texts are a program's (tkrender's test reads them); here the key.
            int key = 0;
            const int notDrawn = kernel.CheckGeometryPageIns(nullptr, &key);
            std::vector<LcOaFragment *> fragments;
            kernel.GetPartition()->GetFragments(&fragments);
            EXPECT_GT(notDrawn, 0);
            EXPECT_LE(notDrawn, (int)fragments.size());
            EXPECT_EQ(key, LcOpFileStatus::kKeyGeometryNetwork);
        }
        const unsigned short *corrupt = LcUPage::GetPageFileCorrupt();
        EXPECT_TRUE(corrupt && *corrupt) << "the failed page-in is recorded";
    }
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

// A server that fails every block range after answering the size query:
// the document is not opened, and the load says it could not be opened, not
// that the file is damaged.
TEST_F(TkdHttpFirstFrame, ServerFailingDuringTheOpenIsReportedAsNotOpenedNotAsDamaged)
{
    const std::string body = Publish(m_folder + "/doc.tkd");
    LcUFileURLHttp::SetRetryPolicy(2, 1);
    LoopbackHttpServer server(body);
    server.SetFaultPlan([](int) { return LoopbackHttpServer::eERROR_500; });
    ASSERT_TRUE(server.Start());
    LcOpOffscreenKernelViewer viewer;
    ASSERT_EQ(viewer.Create(kSize, kSize), 1) << viewer.GetErrorText();
    {
        LcOpKernel kernel(&viewer);
        viewer.Attach(&kernel);
        EXPECT_EQ(kernel.LoadFile(W(Wide(server.Url())), nullptr), (int)LcOpFileStatus::eCANNOT_OPEN);
    }
    EXPECT_EQ(server.RangeRequests(), 2) << "the first range and its one retry";
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
}

// Runs the built tkrender on input; its exit status, with what it wrote to
// standard error in *errors.
int RunTkRender(const std::string &folder, const std::string &input, std::string *errors)
{
    const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
    const std::string picture = folder + "/picture.png", errorFile = folder + "/tkrender.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {program, "--size", "64x64", input, picture};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(errorFile);
    errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Damage inside the geometry chunk of a local document: the document
// opens, the frame draws what it can, and tkrender says how many items it
// could not draw and fails instead of writing a picture with holes.
TEST_F(TkdHttpFirstFrame, DamagedGeometryMakesTkRenderFailNamingTheItemsNotDrawn)
{
    const std::string path = m_folder + "/doc.tkd";
    std::string body = Publish(path);
    std::string errors;
    ASSERT_EQ(RunTkRender(m_folder, path, &errors), 0) << errors;

    // Where the geometry chunk lies.
    std::uint64_t start = 0, size = 0;
    {
        LcUChunkFileBuffer file;
        ASSERT_TRUE(
            file.Assign(reinterpret_cast<const unsigned char *>(body.data()), (std::uint32_t)body.size()));
        LcOpTkdDocument probe;
        LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
        ASSERT_TRUE(stream.ReadContents());
        const int g = stream.FindChunk(LcOpTkdFormat::kGeometry);
        ASSERT_GE(g, 0);
        start = stream.GetChunk(g)->GetStartFilePtr();
        size = stream.GetChunk(g)->GetSize();
    }
    ASSERT_GT(size, 4096u);
    // A run of bytes three quarters into the chunk, inside its geometry data.
    for (std::uint64_t at = start + size * 3 / 4; at < start + size * 3 / 4 + 64; ++at)
        body[(size_t)at] ^= 0x5A;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(body.data(), (std::streamsize)body.size());

    const int status = RunTkRender(m_folder, path, &errors);
    EXPECT_EQ(status, 1) << errors;
    const std::string tail =
        " items of \"doc.tkd\" are not drawn: their geometry could not be read; the file may be "
        "damaged.\n";
    ASSERT_NE(errors.find(tail), std::string::npos) << errors;
    const size_t line = errors.rfind("tkrender: ", errors.find(tail));
    ASSERT_NE(line, std::string::npos) << errors;
    const int count = std::atoi(errors.c_str() + line + 10);
    EXPECT_GT(count, 0) << errors;
    // Reported once.
    EXPECT_EQ(errors.find(tail), errors.rfind(tail)) << errors;
}

// nginx serves the open, then either stops or has the document replaced by
// another upload before the first frame: the frame ends, and the items
// not drawn are reported as a network failure or as a file changed on the
// server (nginx answers If-Range of the old version with the whole new file).
TEST_F(TkdHttpFirstFrame, NginxStoppedOrDocumentReplacedWhileDrawingIsReportedWithItsReason)
{
    if (!TkdNginxServer::IsInstalled())
        GTEST_SKIP() << "nginx is not installed (Debian package nginx-light)";
    LcUFileURLHttp::SetRetryPolicy(2, 1);
    for (int replace : {0, 1}) {
        SCOPED_TRACE(replace ? "replaced" : "stopped");
        LcUPage::ClearPageFileCorrupt();
        const std::string folder = m_folder + (replace ? "/replaced" : "/stopped");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        TkdNginxServer nginx(folder);
        std::string reason;
        ASSERT_TRUE(nginx.Start(&reason)) << reason;
        const std::string path = nginx.WwwFolder() + "/doc.tkd";
        const std::string body = Publish(path);
        LcOpOffscreenKernelViewer viewer;
        ASSERT_EQ(viewer.Create(kSize, kSize), 1) << viewer.GetErrorText();
        {
            LcOpKernel kernel(&viewer);
            viewer.Attach(&kernel);
            ASSERT_EQ(kernel.LoadFile(W(Wide(nginx.Url("/doc.tkd"))), nullptr), 0);
            if (replace) {
                // A new upload: other bytes, another size, so another ETag.
                const std::string next = path + ".next";
                std::ofstream(next, std::ios::binary).write(body.data(), (std::streamsize)body.size() - 1);
                ASSERT_EQ(rename(next.c_str(), path.c_str()), 0);
            } else
                nginx.Stop();
            viewer.DrawPending(kMaxFrames);
            EXPECT_EQ(viewer.GetRedrawBits(), 0u) << "the frame ends";
            int key = 0;
            EXPECT_GT(kernel.CheckGeometryPageIns(nullptr, &key), 0);
            EXPECT_EQ(key,
                      replace ? LcOpFileStatus::kKeyGeometryChanged : LcOpFileStatus::kKeyGeometryNetwork);
        }
        nginx.Stop();
    }
    LcUFileURLHttp::SetRetryPolicy(LcUFileURLHttp::kDefaultAttempts, LcUFileURLHttp::kDefaultRetryDelayMs);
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
