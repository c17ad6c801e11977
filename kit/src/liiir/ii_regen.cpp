// The regeneration passes that render without capturing shading (0x720002
// through the advanced renderer's "Full" pass, 0x720003 through the full
// ray tracer): the object keeps the picture in its cache screen buffer and
// the renderer pass it came from, and a cache rendering of such an object
// runs that pass again. The capturing passes (0x720001, 0x720005,
// 0x720006) come with the capture and replay of shading; until then they
// answer 0x20000102 (not supported).
#include "ii_regen.h"

#include "ii_object.h"

namespace
{

constexpr LtNat32 kOutputFormat = 0xC000F, kRgbaReals = 0xC0004, kRgbaBytes = 0xC0005;
constexpr LtNat32 kModule13Control = 0xD0002;

LtNat32 UnderlyingPass(LtNat32 pass)
{
    switch (pass) {
    case 0x720001:
        return 0x200001;
    case 0x720002:
        return 0x200002;
    case 0x720003:
        return 0x890001;
    case 0x720005:
        return 0x200004;
    case 0x720006:
        return 0x880001;
    default:
        return 0;
    }
}

bool Capturing(LtNat32 underlying)
{
    return underlying == 0x200001 || underlying == 0x200004 || underlying == 0x880001;
}

// The cache screen buffer at the object's size, with opacity when the
// renderer's output has it; none without memory.
LtScreenBuffer CacheBuffer(const RlIIRObject *o)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    if (!b)
        return nullptr;
    const LtData width = RlDataNat32(o->width), height = RlDataNat32(o->height);
    LtStatus status = LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width);
    status |= LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height);
    LtData format{};
    const bool opacity = LiControlGet(kOutputFormat, &format) == 0 &&
                         (format.value.n32 == kRgbaReals || format.value.n32 == kRgbaBytes);
    if (!(status & 2))
        status |= LiScreenBufferAllocateData(b, opacity ? LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA
                                                        : LI_SCREEN_BUFFER_COLOUR);
    if (status & 2) {
        LiScreenBufferDestroy(b);
        return nullptr;
    }
    return b;
}

// Runs a renderer pass with kit module 13's control 0xD0002 off, when
// that module is there.
LtStatus RunUnderlying(LtNat32 pass)
{
    LtData kept{};
    const bool held = LiModuleIsInitialised(13, 0) == 0 && LiControlGet(kModule13Control, &kept) == 0;
    if (held) {
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kModule13Control, &off);
    }
    const LtStatus status = LiExecute(pass);
    if (held)
        LiControlSet(kModule13Control, &kept);
    return status;
}

} // namespace

LtStatus RlIIRRegenerate(LtNat32 pass)
{
    RlIIRObject *o = LiIIRObjectGet();
    const LtNat32 underlying = UnderlyingPass(pass);
    if (!o || !underlying)
        return kRlIIRBad;
    RlIIRObjectDiscardCache(o);
    if (o->cacheBuffer) {
        if (LiScreenBufferGet() == o->cacheBuffer)
            LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(o->cacheBuffer);
        o->cacheBuffer = nullptr;
    }
    if (Capturing(underlying))
        return kRlIIRNotSupported;
    double aspect = 1.0;
    LtView view = LiViewGet();
    if (!view || LiViewGetResolution(view, &o->width, &o->height, &aspect) != 0)
        return kRlIIRBad;
    if (LtStatus status = RlIIRGeometryControlsRecord(o))
        return status;
    LtScreenBuffer remembered = LiScreenBufferGet();
    o->cacheBuffer = CacheBuffer(o);
    if (!o->cacheBuffer || (LiScreenBufferSet(o->cacheBuffer) & 2)) {
        if (o->cacheBuffer)
            LiScreenBufferDestroy(o->cacheBuffer);
        o->cacheBuffer = nullptr;
        LiScreenBufferSet(remembered);
        return kRlIIRNoMemory;
    }
    o->underlyingPass = underlying;
    LtStatus status = RunUnderlying(underlying);
    // The application's buffer (when it had one current) gets the picture.
    status |= LiScreenBufferSet(remembered);
    if (remembered)
        status |= LiScreenBufferCopyContents(remembered, o->cacheBuffer);
    o->valid = status == 0 ? 1 : 0;
    return status;
}

LtStatus RlIIRCacheRender(RlIIRObject *o)
{
    if (!o || !o->valid)
        return kRlIIRBad;
    if (!Capturing(o->underlyingPass))
        return LiExecute(o->underlyingPass);
    return kRlIIRNotSupported;
}
