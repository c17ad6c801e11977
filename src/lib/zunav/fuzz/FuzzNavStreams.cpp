// Fuzz target over the stream readers of cameras, viewpoints and clip-plane
// sets. Input: one byte choosing the reader, one byte giving the format
// version, then the body of a binary double stream. What was read is then
// used: the clip-plane set is edited at its current position, the viewpoint
// becomes a navigator's view and receives a few events, so that values out
// of range must be handled wherever they travel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "clip/LcOaClipPlaneSet.h"
#include "driver/LcNvNavigator.h"
#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"

namespace
{

int Start()
{
    LcUError::Initialise();
    LcNvNavigator::Initialise();
    LcOaClipPlaneSet::Initialise();
    return 1;
}

void Use(const LcNvViewPoint &vp)
{
    LcNvNavigator nav;
    nav.RegisterDrivers(38, 40, 37, 39);
    nav.SetNavTimeEventCB([](void *) {}, nullptr);
    nav.SetBoundingBox(LcLBox3f(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1)));
    nav.SetViewPoint(vp);
    nav.MouseDown(0, 1, LcLPos2f(0.5, 0.5), 0.0);
    nav.MouseDrag(0, LcLPos2f(0.6, 0.55), 0.0);
    nav.TimeEvent(0.0);
    nav.MouseUp(0, 1, LcLPos2f(0.6, 0.55), 0.0);
    nav.KeyDown(0, 38, 0.0);
    nav.KeyUp(0, 38, 0.0);
    nav.WheelDrag(0, 0, 1.0 / 18.0, 0.0);
    nav.ViewAll();
    LcNvCamera render = vp.GetRenderCamera();
    LcLFrustum3f frustum;
    render.Frustum(&frustum, 0.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = Start();
    (void)started;
    if (size < 2)
        return 0;
    int kind = data[0] % 3;
    int version = data[1];
    std::vector<unsigned char> body(data + 2, data + size);
    LcUStreamBuffer buffer;
    buffer.SetBuffer(body.data(), int(body.size()), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetDouble(1);
    if (!reader.Begin(0, 0))
        return 0;
    reader.SetCurrentReadVersion(version);
    if (kind == 0) {
        LcNvViewPoint vp;
        LcNvCamera camera;
        camera.Read(&reader);
        vp.SetCamera(camera);
        Use(vp);
    } else if (kind == 1) {
        LcNvViewPoint vp;
        vp.Read(&reader, LcNvViewPoint::eALL);
        Use(vp);
    } else {
        LcOaClipPlaneSet set;
        set.ReadContents(&reader);
        if (LcOaClipPlane *plane = set.EditCurrentPlane())
            plane->m_enabled = !plane->m_enabled;
        for (int i = -1; i <= LcOaClipPlaneSet::kMaxPlanes; ++i)
            if (const LcOaClipPlane *plane = set.Get(i))
                (void)plane->m_distance;
        set.Erase(set.GetCurrentPlanePos());
    }
    reader.End(0);
    return 0;
}
