// The image the photometry module's tone map measures when it is given
// none: the standard renderer's Gouraud pass of the view into the screen
// buffer the tone map made current, with the background, the foreground
// and colour clamping put aside. The renderer installs it behind the tone
// map at its start, so that the photometry module needs nothing above it.
#include "ligeom.h"
#include "liphoto.h"
#include "rn_std.h"

struct _LtShader;

// The shading module's image shaders.
LI_EXPORT _LtShader *LiBackgroundGet(void);
LI_EXPORT _LtShader *LiForegroundGet(void);
LI_EXPORT LtStatus LiBackgroundSet(_LtShader *shader);
LI_EXPORT LtStatus LiForegroundSet(_LtShader *shader);

namespace
{

// The shading module's colour clamping.
constexpr LtNat32 kColourClamping = 0x50008;
// Captured lines stay in the buffer: the driver's picture is the host's.
constexpr LtNat32 kCaptureOnly = 0x450064;

// A control read before the render and put back after it.
struct SavedControl
{
    explicit SavedControl(LtNat32 c) : code(c), known(LiControlGet(c, &value) == 0) {}
    void Set(const LtData &v) const
    {
        if (known)
            LiControlSet(code, &v);
    }
    void Restore() const
    {
        if (known)
            LiControlSet(code, &value);
    }
    LtNat32 code;
    LtData value{};
    bool known;
};

LtStatus RenderForToneMap(void *primList, LtScreenBuffer)
{
    _LtShader *background = LiBackgroundGet();
    _LtShader *foreground = LiForegroundGet();
    const SavedControl clamping(kColourClamping), capture(kCaptureOnly), format(kRlStandardOutputFormat);
    LtReference *list = LiPrimitiveListGet();
    auto *own = static_cast<LtReference *>(primList);

    LiBackgroundSet(nullptr);
    LiForegroundSet(nullptr);
    clamping.Set(RlDataNat32(0, LtTypeBoolean));
    capture.Set(RlDataNat32(1, LtTypeBoolean));
    // The pass writes doubles as shaded: bytes would clamp what the tone
    // map measures just as colour clamping would.
    format.Set(RlDataNat32(kRlFormatDoubles, LtTypeEnum));
    if (own)
        LiPrimitiveListSet(own);
    const LtStatus status = LiExecute(kRlStandardGouraud);

    if (own)
        LiPrimitiveListSet(list);
    format.Restore();
    capture.Restore();
    clamping.Restore();
    LiForegroundSet(foreground);
    LiBackgroundSet(background);
    return status;
}

} // namespace

void RlStandardToneMapRenderInstall()
{
    RlToneMapRenderSet(RenderForToneMap);
}

void RlStandardToneMapRenderRemove()
{
    if (RlToneMapRenderGet() == RenderForToneMap)
        RlToneMapRenderSet(nullptr);
}
