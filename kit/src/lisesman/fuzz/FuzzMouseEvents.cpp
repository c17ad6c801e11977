// Random sequences of pointer events on a session view, through the
// session-view action that applications call: slots set to any of the
// predefined operations, any positions (far outside the image too), any
// event flags, option words, sensitivities (NaN and huge ones), drag
// surfaces and frames of any values. No input may crash, and the camera
// must stay finite after every event.
#include "FakeGeometry.h"
#include "../tests/ShadingModuleEntries.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeSessionViews.h"
#include "ligeom.h"
#include "liiomgr.h"
#include "licrypto.h"
#include "lishaddb.h"
#include "lixform.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "liview.h"
#include "sn_api.h"
#include "sn_mouse.h"
#include "sn_vars.h"
#include "sn_view.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

LtEntity g_view = nullptr;
// The one camera pose of the run: Start builds the view with it and each input puts it back, so an
// input's events begin from the same eye, target and up vector whatever earlier inputs did.
const double kEye[3] = {3, -8, 2}, kTarget[3] = {0, 0, 0.5}, kUp[3] = {0, 0, 1};

// The order matters: modules are installed between initialise and start, and the view comes last
// because it needs the driver and a camera already placed. Any failing step returns false, which
// ends the run before the first input.
bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    if (LiDriverSet(LiDriverFindFromName("lidrvnul")) != 0)
        return false;
    LtView camera = LiViewCreate();
    if (!camera || LiViewSetPinhole(camera, kEye, kTarget, kUp, 2, 45) != 0)
        return false;
    g_view = LiEntityCreateSessionView("fuzz", nullptr, LiDriverFindFromName("lidrvnul"), nullptr, camera);
    // Released whether or not the view was made; from here on the camera is reached through
    // KitView.
    LiViewDestroy(camera);
    return g_view != nullptr;
}

// Reads fields off the input; past its end every field is 0.
class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    // Copies at most the bytes that remain into a zeroed value, so m_at never passes m_size and
    // the subtraction can't wrap. With 3 bytes left, a double gets those 3 and five zero bytes,
    // and More() then turns false. T must be trivially copyable.
    template <typename T>
    T Take()
    {
        T value{};
        const size_t n = m_size - m_at < sizeof(T) ? m_size - m_at : sizeof(T);
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size, m_at = 0;
};

_LtView *KitView()
{
    LtData d{};
    if (LiEntityGetVariable(g_view, 0xB00027, &d) != 0 || !d.value.ptr)
        std::abort();
    return static_cast<_LtView *>(d.value.ptr);
}

bool Finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

void CheckCamera()
{
    double e[3], t[3], u[3], n[3], r[3], size = 0;
    LtNat32 projection = 0;
    // An answer with bit 0x2 set ends the check for this event; other bits don't. The vectors n
    // and r are fetched but not tested.
    if (LiViewGetGeneral(KitView(), e, t, u, &projection, &size, n, r) & 2)
        return;
    if (!Finite(e, 3) || !Finite(t, 3) || !Finite(u, 3) || !std::isfinite(size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RlSessionViewRecord *r = RlSessionViewRecordOf(g_view);
    // The view outlives each input, so its mouse record is reset before any event can read it.
    RlSessionViewMouseReset(&r->mouse, r);
    if (LiViewSetPinhole(KitView(), kEye, kTarget, kUp, 2, 45) != 0)
        std::abort();
    Input in(data, size);
    // Byte 0 gives 1 and byte 255 gives 1021, so neither side of the image is ever zero.
    r->width = 1 + in.Take<uint8_t>() * 4;
    r->height = 1 + in.Take<uint8_t>() * 4;
    // The cap bounds the time a long input can take.
    for (int step = 0; in.More() && step < 256; ++step) {
        // Values 6 and 7 both reach the default case, so a quarter of the selector bytes send an
        // event.
        switch (in.Take<uint8_t>() % 8) {
        case 0: {
            const LtData slot = RlDataNat32(in.Take<uint8_t>() % kRlMouseOperations, LtTypeEnum);
            const LtNat32 which[4] = {0xB08019, 0xB0802B, 0xB0802C, 0xB0802D};
            LiEntitySetVariable(g_view, which[in.Take<uint8_t>() % 4], &slot);
            break;
        }
        case 1:
            g_snState->mouseOptions = in.Take<LtNat32>();
            break;
        case 2:
            r->mouse.sensitivity = in.Take<double>();
            break;
        case 3: {
            double centre[3], normal[3];
            for (double &v : centre)
                v = in.Take<double>();
            for (double &v : normal)
                v = in.Take<double>();
            // Read into a local first: argument evaluation order is unspecified, and two reads
            // inside one call could swap fields between builds.
            const double radius = in.Take<double>();
            RlSessionViewSetMouseSurface(&r->mouse, in.Take<uint8_t>() % 3, centre, normal, radius);
            break;
        }
        case 4: {
            double origin[3], direction[3];
            for (double &v : origin)
                v = in.Take<double>();
            for (double &v : direction)
                v = in.Take<double>();
            RlSessionViewSetMouseFrame(&r->mouse, origin, direction);
            break;
        }
        case 5:
            RlSessionViewSetMouseTarget(&r->mouse, in.Take<uint8_t>() % 8, nullptr);
            break;
        default: {
            LtData event[3] = {};
            event[0].value.n32 = in.Take<LtNat32>();
            event[1].value.n32 = in.Take<LtNat32>();
            // Redraws render the view, which the session-view tests cover;
            // here the events alone.
            event[2].value.n32 = in.Take<uint8_t>() & ~0x10u;
            LiEntityAction(g_view, 0xB08002, event);
            // Checked after each event, so an abort points at the event that spoiled the camera.
            CheckCamera();
            break;
        }
        }
    }
    RlSessionViewMouseFree(&r->mouse);
    return 0;
}
