// Stored trees of radiosity-ref and radiosity-control entities and stored
// sessions carrying their radiosity solution ("RadiosityState" with the
// module's solution element, or the solution after the session's stream
// record), of any bytes, read through LiEntityRead in both back ends over
// the whole kit started as a host starts it (the real radiosity module and
// interface shaders). A session of the harness's own, the box, floor and
// wall scene, holds the module's solution throughout: every input ends in
// a tree or a clean failure, that session's state stays current with its
// solution, and a failed or destroyed tree leaves no entity behind.
//
// With RADIOSITY_TREE_SEEDS set to a folder, the first run writes the
// seeds there with the kit's own writers: the harness's session stored
// with its solution and a tree of a radiosity-ref and a radiosity-control
// entity, in the stored forms the write versions choose.
#include "FuzzByteStream.h"
#include "RadiosityBoxScene.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_sess.h"
#include "sn_store.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kWidth = 32, kHeight = 24;

LtEntity g_session = nullptr, g_view = nullptr, g_scene = nullptr;
RlRadiosityState *g_live = nullptr;
void *g_solution = nullptr;

LtStatus Render(_LtDriver *driver)
{
    LtImage image = LiImageCreate();
    if (!image)
        return 2;
    image->width = kWidth;
    image->height = kHeight;
    const LtStatus status = radiosity_box::Render(g_view, driver, image);
    LiImageDestroy(image);
    return status;
}

// A seed's name: what it holds and its write version in hex.
std::string SeedName(const char *what, LtNat32 version)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(version));
    return std::string(what) + "-" + hex;
}

std::vector<uint8_t> Written(LtEntity e, LtNat32 version)
{
    FuzzSetWriteVersion(version);
    std::vector<uint8_t> bytes;
    if (LiEntityWrite(e, &bytes, FuzzOutputWrite, 0) != 0)
        std::abort();
    return bytes;
}

void WriteSeeds(const char *folder)
{
    RlSessionRecordOf(g_session)->flags |= 0x100;
    for (LtNat32 version : {0x07000300u, 0x07040300u})
        FuzzSaveSeed(folder, SeedName("session", version).c_str(), Written(g_session, version));
    RlSessionRecordOf(g_session)->flags &= ~0x100u;
    LtEntity top = LiEntityCreateDirectory("top", nullptr);
    LtShader refinement = LiInterfaceCreate(0x8C0002, "radiosity refinement");
    LtEntity ref = refinement ? LiEntityCreateRadiosityRef("ref", refinement) : nullptr;
    LtShader control = LiInterfaceCreate(0x8C0004, "radiosity control");
    LtEntity ctl = control ? LiEntityCreateRadiosityControl("control", control) : nullptr;
    if (!top || !ref || !ctl || (LiEntitySetEntity(top, ref, nullptr, 0x20000) & 2) ||
        (LiEntitySetEntity(top, ctl, nullptr, 0x20000) & 2))
        std::abort();
    for (LtNat32 version : {0x06050300u, 0x07000300u, 0x07040300u})
        FuzzSaveSeed(folder, SeedName("tree", version).c_str(), Written(top, version));
    LiEntityDestroy(top);
    FuzzSetWriteVersion(0x07040300u);
}

bool Start()
{
    if (StartKit(Modules::NoOpenGL) != 0 || OpenSessionManager() != 0)
        return false;
    _LtDriver *driver = LiDriverFindFromName("lidrvimg");
    g_session = driver ? LiEntityCreateSession("fuzz", nullptr) : nullptr;
    const double from[3] = {0.5, 3, 1.5}, phases[3] = {60, 80, 90};
    if (!g_session ||
        !radiosity_box::Fill(g_session, "fuzz", from, driver, kWidth, kHeight, &g_view, &g_scene))
        return false;
    // The plain picture first, as a viewer draws it before the user switches
    // radiosity on.
    if (!radiosity_box::SetControl(g_view, false, true, phases) || Render(driver) != 0 ||
        !radiosity_box::SetControl(g_view, true, true, phases) || Render(driver) != 0)
        return false;
    g_live = &RlSessionRecordOf(g_session)->radiosity;
    g_solution = LiRadiosityGetSolution();
    if (RlRadiosityCurrentState() != g_live || !g_solution)
        return false;
    if (const char *folder = std::getenv("RADIOSITY_TREE_SEEDS"))
        WriteSeeds(folder);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtNat32 entities = RlEntityLiveCount();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        // Whatever was read updates without harm.
        LiEntityUpdate(e, 0);
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            LiEntityUpdate(c->entity, 0);
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    if (RlEntityLiveCount() != entities || RlRadiosityCurrentState() != g_live ||
        LiRadiosityGetSolution() != g_solution)
        std::abort();
    return 0;
}
