// tkplant: builds the synthetic process plant (TkPlantBuilder) in memory and
// publishes it as a paged published document, the sample that the
// command-line renderer draws.
//
// Usage: tkplant [--triangles N] OUTPUT.tkd
//
// The document replaces OUTPUT only once it is completely written (an
// exclusive temporary file beside it, synced, then renamed over it).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TkPlantBuilder.h"
#include "TkProgramArgs.h"
#include "attribute/LcOaTransform.h"
#include "camera/LcNvCamera.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "error/LcUError.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "kernel/LcOpKernel.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "standard/LcOpStandardElements.h"
#include "time/LcUTime.h"
#include "views/LcOpAnonView.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// Used when no --triangles is given. It is only the request passed to the builder; the count
// printed at the end is read back from the builder.
constexpr unsigned long long kDefaultTriangles = 200000;
// Past this the plant no longer fits in memory on an ordinary machine.
constexpr unsigned long long kMaxTriangles = 200000000;

// Returns 1 so that each post counts as handled. An unhandled error would end the process before
// main could print its own message and choose the exit status.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Seconds on a steady clock with an arbitrary start, so only differences between two calls mean
// anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The view the document opens with: the whole plant from above one corner,
// as an engineer first looks at it, lit by the scene's lights and the
// headlight; and a dark background that the steel and paint stand out on.
void SetOpeningView(const LcLBox3f &box, LcOpSceneProps *props)
{
    const LcLPos3f &a = box.GetMin();
    const LcLPos3f &b = box.GetMax();
    const LcLPos3f centre((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
    // Half the box's diagonal: a 200 x 100 x 50 box gives about 114.6. The camera's distance and
    // both clip planes scale with it, so the view suits a plant of any size.
    const double radius = (b - a).Length() / 2;
    LcOpAnonView view;
    LcNvViewPoint *viewpoint = view.EditViewPoint();
    LcNvCamera camera;
    // The direction is about 1.14 long, which puts the camera some 1.93 radii from the centre. The
    // sphere around the box then spans about 0.93 to 2.93 radii, inside the near and far planes
    // set below.
    camera.SetPosition(centre + LcLVec3f(-0.62, -0.78, 0.55) * (1.7 * radius));
    camera.PointAt(centre);
    camera.AlignUp(LcLVec3f(0, 0, 1));
    camera.SetHeightField(45.0 * M_PI / 180.0);
    camera.SetAspectRatio(1.6);
    camera.SetNear(0.01 * radius);
    camera.SetFar(4.0 * radius);
    viewpoint->SetCamera(camera);
    viewpoint->SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    props->SetCurrentView(view);
    props->SetBackgroundColor(LcLVec3f(0.10, 0.12, 0.16));
}

int Usage(const char *program)
{
    std::fprintf(stderr, "usage: %s [--triangles N] OUTPUT.tkd\n", program);
    return 2;
}

// A whole positive decimal number, at most limit.
bool ParseCount(const char *text, unsigned long long limit, unsigned long long *out)
{
    if (!*text)
        return false;
    unsigned long long n = 0;
    // Signs, spaces and suffixes fail as non-digits. Text of zeros stores 0 and still returns
    // false, so the result counts only when the function returns true.
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        n = n * 10 + (unsigned long long)(*p - '0');
        // Tested after each digit, so n stays within limit before the next multiplication and
        // cannot wrap. With a limit of 200000000, "200000001" passes eight digits as 20000000 and
        // fails on the ninth.
        if (n > limit)
            return false;
    }
    *out = n;
    return n > 0;
}

const char *SaveError(LcOpTkdWriter::Status status)
{
    switch (status) {
    case LcOpTkdWriter::eCANNOT_CREATE:
        return "cannot create the file (is the folder there and writable, the file not read-only?)";
    case LcOpTkdWriter::eWRITE_FAILED:
        return "writing failed (is the disk full?)";
    case LcOpTkdWriter::eCANCELLED:
        return "the save was cancelled";
    default:
        return "the document could not be written";
    }
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long long triangles = kDefaultTriangles;
    const char *output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--triangles")) {
            // The test for a following argument comes first, so argv[++i] is read only when a
            // value exists. The increment also keeps the loop from taking that value as the output
            // name.
            if (i + 1 >= argc || !ParseCount(argv[++i], kMaxTriangles, &triangles)) {
                std::fprintf(stderr, "tkplant: --triangles needs a count from 1 to %llu\n", kMaxTriangles);
                return 2;
            }
        } else if (argv[i][0] == '-' && argv[i][1]) {
            // A lone "-" does not come here; it is taken as the output name.
            std::fprintf(stderr, "tkplant: unknown option %s\n", argv[i]);
            return Usage(argv[0]);
        } else if (!output)
            output = argv[i];
        else
            return Usage(argv[0]);
    }
    if (!output)
        return Usage(argv[0]);

    // Bad arguments have returned by now with nothing started. From here on failures only set
    // result, so that the Terminate calls at the end still run.
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    LcUTime::Initialise();
    LcOcPrioritizedTraversal::Initialise();
    LcOaTransform::Initialise();
    LcOaPartition::Initialise();
    LcUChunkStream::Initialise();
    LcUPage::Initialise();
    LcOpKernel::Initialise();
    LcOpStandardElements::Initialise();

    int result = 0;
    std::u16string name;
    if (!TkArgumentToUtf16(output, &name)) {
        std::fprintf(stderr, "tkplant: %s: the name is not valid UTF-8\n", output);
        result = 2;
    } else {
        const double t0 = Now();
        // The builder, document and writer live in this block, so they are destroyed before the
        // components stop.
        TkPlantBuilder builder;
        LcOaPartition *root = builder.Build(triangles);
        LcOpTkdDocument document;
        document.SetPartition(root);
        // Gives up this function's reference; the document keeps the partition alive for the uses
        // of root below.
        root->Unref();
        // Must succeed before the bounding box is read for the opening view.
        if (root->Update() != 1) {
            std::fprintf(stderr, "tkplant: the plant's partition could not be built\n");
            result = 1;
        } else {
            SetOpeningView(root->GetBoundingBox(), &document.EditSceneProps());
            const double built = Now() - t0;
            std::printf("tkplant: %llu triangles, %u items in %u bays, built in %.2f s\n",
                        (unsigned long long)builder.GetTriangles(), builder.GetItems(), builder.GetBays(),
                        built);
            LcOpTkdWriter writer;
            writer.SetReadSettings(0);
            const double t1 = Now();
            const LcOpTkdWriter::Status status =
                writer.Save(reinterpret_cast<const unsigned short *>(name.c_str()), &document, nullptr);
            if (status != LcOpTkdWriter::eSAVED) {
                std::fprintf(stderr, "tkplant: %s: %s\n", output, SaveError(status));
                result = 1;
            } else
                std::printf("tkplant: wrote %s in %.2f s\n", output, Now() - t1);
        }
    }

    // Stops the components in the reverse order of their start.
    LcOpStandardElements::Terminate();
    LcOpKernel::Terminate();
    LcUPage::Terminate();
    LcUChunkStream::Terminate();
    LcOaPartition::Terminate();
    LcOaTransform::Terminate();
    LcOcPrioritizedTraversal::Terminate();
    LcUTime::Terminate();
    return result;
}
