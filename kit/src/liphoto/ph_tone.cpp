// The "contrast" tone map: the scale factor that maps rendered radiometric
// colours to display values, from the log-average luminance of an image
// and the display's maximum luminance.
#include "limemman.h"
#include "liphoto.h"
#include "liscrbuf.h"
#include "liview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

struct RlToneMap
{
    LtNat32 op = 0;
    LtNat32 subimage[4] = {0, 0, 0, 0};
    void *primList = nullptr;
    double maxDisplayLuminance = 100.0;
    double scale = 0.0;
};

namespace
{

constexpr double kInverseTwoPi = 0.15915494309189535;
constexpr double kWhitePhoto = 179.0;

// Module-wide: set while a tone map renders its own image, so that every
// tone map leaves colours as they are meanwhile.
struct ToneState
{
    bool rendering = false;
};
ToneState *g_tone = nullptr;

// The image the map measures when given none: a screen buffer of the
// view's size with its colour plane, made current while the installed
// renderer draws into it, the previous buffer put back after. Null when
// no renderer is installed or the buffer cannot be made.
LtScreenBuffer RenderOwnImage(const RlToneMap &map)
{
    const RlToneMapRenderFunc render = RlToneMapRenderGet();
    if (!render || !g_tone)
        return nullptr;
    LtNat32 width = 0, height = 0;
    double aspect = 1;
    if (LiViewGetResolution(LiViewGet(), &width, &height, &aspect) & 2)
        return nullptr;
    LtScreenBuffer buffer = LiScreenBufferCreate();
    if (!buffer)
        return nullptr;
    const LtData w = RlDataNat32(width), h = RlDataNat32(height);
    if (LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w) != 0 ||
        LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h) != 0 ||
        LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR) != 0) {
        LiScreenBufferDestroy(buffer);
        return nullptr;
    }
    LtScreenBuffer previous = LiScreenBufferGet();
    g_tone->rendering = true;
    // What the renderer drew is measured whatever it answers.
    if (LiScreenBufferSet(buffer) == 0)
        render(map.primList, buffer);
    g_tone->rendering = false;
    LiScreenBufferSet(previous);
    return buffer;
}

RlToneMap *Allocate(const RlToneMap &from)
{
    void *memory = LiAllocate(sizeof(RlToneMap));
    return memory ? new (memory) RlToneMap(from) : nullptr;
}

LtNat32 Dimension(LtScreenBuffer buffer, LtNat32 control)
{
    LtData v{};
    if (LiScreenBufferGetControl(buffer, control, &v) != 0)
        return 0;
    return v.value.n32;
}

// The log-average luminance of the measured pixels, 0 when none counts.
// The rectangle is clipped to the buffer: a subimage partly outside
// measures what lies inside, one wholly outside measures nothing.
double LogAverage(const RlToneMap &map, LtScreenBuffer buffer)
{
    const LtNat32 W = Dimension(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH);
    const LtNat32 H = Dimension(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT);
    const LtNat32 *s = map.subimage;
    uint64_t x0, x1, y0, y1;
    if (s[0] < s[1] && s[2] < s[3]) {
        x0 = s[0];
        x1 = std::min<uint64_t>(s[1], W);
        y0 = s[2];
        y1 = std::min<uint64_t>(s[3], H);
    } else {
        x0 = y0 = 0;
        x1 = W > 0 ? W - 1 : 0;
        y1 = H > 0 ? H - 1 : 0;
    }
    double sum = 0;
    uint64_t n = 0;
    for (uint64_t y = y0; y < y1; ++y)
        for (uint64_t x = x0; x < x1; ++x) {
            LtData pixel{};
            if (LiScreenBufferGetPixel(buffer, LI_SCREEN_BUFFER_COLOUR, static_cast<LtNat32>(x),
                                       static_cast<LtNat32>(y), &pixel) != 0)
                continue;
            const double L = LiPhotoConvertToPhoto(pixel.value.v) * kInverseTwoPi;
            if (!(L > 0.00001))
                continue;
            sum += std::log10(L);
            ++n;
        }
    return n ? sum / static_cast<double>(n) : 0.0;
}

double ScaleFactor(double A, double Ld)
{
    const double e = std::pow(Ld / 2, 0.4);
    const double f = std::pow(std::pow(10.0, A + 0.84), 0.4);
    const double s = std::pow((1.219 + e) / (1.219 + f), 2.5) / Ld;
    return kWhitePhoto * s * kInverseTwoPi;
}

} // namespace

LtStatus RlToneMapInitialiseModule()
{
    if (!g_tone)
        g_tone = new (std::nothrow) ToneState;
    return g_tone ? 0 : 0x40000006;
}

LtStatus RlToneMapTerminateModule()
{
    delete g_tone;
    g_tone = nullptr;
    return 0;
}

LtToneMap LiToneMapCreate(const char *name)
{
    if (!name || std::strcmp(name, "contrast") != 0)
        return nullptr;
    return Allocate(RlToneMap{});
}

LtStatus LiToneMapDestroy(LtToneMap map)
{
    if (!map)
        return 18;
    map->~RlToneMap();
    LiDeallocate(map);
    return 0;
}

LtToneMap LiToneMapCopy(LtToneMap map)
{
    return map ? Allocate(*map) : nullptr;
}

LtStatus LiToneMapGetArg(LtToneMap map, const char *name, LtData *value)
{
    if (!map || !name || !value)
        return 18;
    if (std::strcmp(name, "subimage") == 0) {
        value->type = 13;
        value->value.ptr = map->subimage;
    } else if (std::strcmp(name, "prim list") == 0) {
        value->type = LtTypeGenericPtr;
        value->value.ptr = map->primList;
    } else if (std::strcmp(name, "max display luminance") == 0) {
        value->type = LtTypeFloat;
        value->value.d = map->maxDisplayLuminance;
    } else {
        return 18;
    }
    return 0;
}

LtStatus LiToneMapSetArg(LtToneMap map, const char *name, const LtData *value)
{
    if (!map || !name || !value)
        return 18;
    if (std::strcmp(name, "subimage") == 0) {
        // The words come from the address the value holds; none is refused.
        if (!value->value.ptr)
            return 18;
        std::memcpy(map->subimage, value->value.ptr, sizeof map->subimage);
    } else if (std::strcmp(name, "prim list") == 0) {
        map->primList = value->value.ptr;
    } else if (std::strcmp(name, "max display luminance") == 0) {
        map->maxDisplayLuminance = value->value.d;
    } else {
        return 18;
    }
    return 0;
}

LtStatus LiToneMapInitialise(LtToneMap map, LtScreenBuffer buffer)
{
    if (!map)
        return 18;
    LtScreenBuffer own = nullptr;
    if (!buffer) {
        own = RenderOwnImage(*map);
        if (!own)
            return 6;
        buffer = own;
    }
    map->scale = ScaleFactor(LogAverage(*map, buffer), map->maxDisplayLuminance);
    if (own)
        LiScreenBufferDestroy(own);
    return 0;
}

LtStatus LiToneMapApply(LtToneMap map, const double *colour, double *out)
{
    if (!map)
        return 18;
    if (g_tone && g_tone->rendering)
        return 0;
    if (!colour || !out)
        return 18;
    for (int i = 0; i < 3; ++i)
        out[i] = map->scale * colour[i];
    return 0;
}
