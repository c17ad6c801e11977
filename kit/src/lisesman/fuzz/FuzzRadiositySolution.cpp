// A session's radiosity solution of any bytes, handed to the session as a
// host hands over its file and met by the next update of the session's
// view, over the whole kit started as a host starts it (the real radiosity
// module) with the box, floor and wall scene. The view only shows (display
// flag 0x80), so an update never solves: every input ends in a restored
// solution, or in a failed update that leaves no solution in the module
// and none with the session; the solution is then discarded, and nothing
// is left behind.
//
// With RADIOSITY_SOLUTION_SEEDS set to a folder, the first run writes the
// seeds there with the session's own writer: a solution solved to the end
// of its last phase and one that stopped early.
#include "RadiosityBoxScene.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_sess.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr LtNat32 kWidth = 32, kHeight = 24, kViewRadiosityFlags = 0xB0C032;
constexpr LtNat32 kShowOnly = 0x80, kDiscard = 0x40;

_LtDriver *g_driver = nullptr;
LtEntity g_session = nullptr, g_view = nullptr, g_scene = nullptr;
LtImage g_image = nullptr;

bool SetFlags(LtNat32 flags)
{
    const LtData d = RlDataNat32(flags, LtTypeBitfield);
    return !(LiEntitySetVariable(g_view, kViewRadiosityFlags, &d) & 2);
}

LtStatus Render()
{
    if (g_image)
        LiImageDestroy(g_image);
    g_image = LiImageCreate();
    if (!g_image)
        return 2;
    g_image->width = kWidth;
    g_image->height = kHeight;
    return radiosity_box::Render(g_view, g_driver, g_image);
}

// The session's solution, solved to phases ending at last per cent, into
// folder/name; then discarded.
void WriteSeed(const std::string &folder, const char *name, double last)
{
    const double phases[3] = {last / 3, last * 2 / 3, last};
    if (!radiosity_box::SetControl(g_view, true, true, phases) || !SetFlags(0) || Render() != 0)
        std::abort();
    if (FILE *file = std::fopen((folder + "/" + name).c_str(), "w+b")) {
        if (LiSessionRadiositySolutionWrite(g_session, file) != 0)
            std::abort();
        std::fclose(file);
    }
    if (!SetFlags(kDiscard))
        std::abort();
}

bool Start()
{
    if (StartKit(Modules::NoOpenGL) != 0 || OpenSessionManager() != 0)
        return false;
    g_driver = LiDriverFindFromName("lidrvimg");
    g_session = g_driver ? LiEntityCreateSession("fuzz", nullptr) : nullptr;
    const double from[3] = {0.5, 3, 1.5}, phases[3] = {60, 80, 90};
    if (!g_session ||
        !radiosity_box::Fill(g_session, "fuzz", from, g_driver, kWidth, kHeight, &g_view, &g_scene))
        return false;
    // The plain picture first, as a viewer draws it before the user switches
    // radiosity on.
    if (!radiosity_box::SetControl(g_view, false, true, phases) || Render() != 0)
        return false;
    if (const char *folder = std::getenv("RADIOSITY_SOLUTION_SEEDS")) {
        WriteSeed(folder, "finished", 90);
        WriteSeed(folder, "early", 20);
    }
    return radiosity_box::SetControl(g_view, true, true, phases) && SetFlags(kShowOnly);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtNat32 entities = RlEntityLiveCount();
    RlRadiosityState *state = &RlSessionRecordOf(g_session)->radiosity;
    FILE *file = std::tmpfile();
    if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fflush(file) != 0)
        std::abort();
    if (LiSessionRadiositySolutionRead(g_session, file) != 0)
        std::abort();
    std::fclose(file);
    const LtStatus status = Render();
    if (RlRadiosityCurrentState() != state)
        std::abort();
    // A failed restore takes back what it built.
    if ((status & 2) && (LiRadiosityGetSolution() || state->phase != -1 || state->file))
        std::abort();
    if (!SetFlags(kDiscard) || !SetFlags(kShowOnly))
        std::abort();
    if (LiRadiosityGetSolution() || state->phase != -1 || RlEntityLiveCount() != entities)
        std::abort();
    return 0;
}
