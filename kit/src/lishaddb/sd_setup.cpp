// The automatic set-up buffer: a screen buffer sized from the current
// view and rendered into once, and the post-process run of a shader. The
// views, screen buffers, tone list and post-process module belong to other
// modules; each service is used only when present.
#include "sd_vars.h"

// Renders the current view once into a screen buffer of scaled size, and runs the post-process
// over one shader. LiShaderAutoSetupSetBuffer makes the buffer, leaves it in the record and on
// later calls just selects it again, until LiShaderAutoSetupResetBuffer or
// RlShaderAutoSetupFreeBuffer drops it. Both jobs borrow global state, such as the view's
// resolution, controls, the tone list and the post-process setting, and put it back before they
// return. In the statuses bit 2 marks failure: 18 is 0x12 and has it, 0x20000000 does not.
struct _LtView;
typedef _LtView *LtView;
struct RlScreenBuffer;
struct RlToneList;

#define SD_WEAK __attribute__((weak))
LI_EXPORT LtView LiViewGet(void);
LI_EXPORT LtStatus LiViewGetResolution(LtView view, LtNat32 *width, LtNat32 *height, double *third);
LI_EXPORT LtStatus LiViewSetResolution(LtView view, LtNat32 width, LtNat32 height, double third);
LI_EXPORT RlScreenBuffer *LiScreenBufferCreate(void) SD_WEAK;
LI_EXPORT LtStatus LiScreenBufferDestroy(RlScreenBuffer *buffer) SD_WEAK;
LI_EXPORT LtStatus LiScreenBufferSet(RlScreenBuffer *buffer) SD_WEAK;
LI_EXPORT LtStatus LiScreenBufferSetControl(RlScreenBuffer *buffer, LtNat32 control,
                                            const LtData *value) SD_WEAK;
LI_EXPORT LtStatus LiScreenBufferAllocateData(RlScreenBuffer *buffer, LtNat32 planes) SD_WEAK;
LI_EXPORT RlToneList *LiToneListGet(void) SD_WEAK;
LI_EXPORT LtStatus LiToneListSet(RlToneList *list) SD_WEAK;
LI_EXPORT LtStatus LiRenderStyleExecute(LtShader shader);
struct LtShaderReference;
LI_EXPORT LtShaderReference *LiShaderReferenceCreate(LtShader shader) SD_WEAK;
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *ring, LtNat32 destroyShaders) SD_WEAK;
#undef SD_WEAK

namespace
{

// A weak function that no module defines has a null address, so these tests tell whether the calls
// can be made. LiShaderAutoSetupSetBuffer needs the five together.
bool BuffersPresent()
{
    return LiScreenBufferCreate && LiScreenBufferDestroy && LiScreenBufferSet && LiScreenBufferSetControl &&
           LiScreenBufferAllocateData;
}

} // namespace

void RlShaderAutoSetupFreeBuffer(RlShaderAutoSetup *record)
{
    if (record->buffer && LiScreenBufferDestroy)
        LiScreenBufferDestroy(static_cast<RlScreenBuffer *>(record->buffer));
    record->buffer = nullptr;
}

LtStatus LiShaderAutoSetupSetBuffer(RlShaderAutoSetup *record)
{
    if (!record)
        return 0x40000012;
    if (!BuffersPresent())
        return 0x20000102;
    // A record that has its buffer is not rendered again. The answer is cut down to 18 or 0, so a
    // warning without bit 2 is dropped here.
    if (record->buffer)
        return LiScreenBufferSet(static_cast<RlScreenBuffer *>(record->buffer)) & 2 ? 18 : 0;
    RlScreenBuffer *buffer = LiScreenBufferCreate();
    if (!buffer)
        return 0x20000006;
    LtView view = LiViewGet();
    LtNat32 width = 0, height = 0;
    double third = 0;
    LtStatus status = LiViewGetResolution(view, &width, &height, &third);
    // The record does not hold the buffer yet, so it has to be destroyed here or it would be lost.
    // A mere warning stays in status and is returned at the end.
    if (status & 2) {
        LiScreenBufferDestroy(buffer);
        return status;
    }
    // The cast cuts off fractions: a 101 by 80 view at scale 0.5 gives 50 by 40.
    LtNat32 size[2] = {static_cast<LtNat32>(width * record->scale),
                       static_cast<LtNat32>(height * record->scale)};
    LtData sizes{};
    sizes.type = 13;
    sizes.value.ptr = size;
    status |= LiScreenBufferSetControl(buffer, 0x450013, &sizes);
    status |= LiViewSetResolution(view, size[0], size[1], third);
    status |= LiScreenBufferAllocateData(buffer, 5);
    status |= LiScreenBufferSet(buffer);
    // The record owns the buffer from here on. Later failures are gathered in status without an
    // early return, so that the view gets its resolution back below.
    record->buffer = buffer;
    if (record->mode == 1) {
        LtData control{}, render = RlDataNat32(0xC0002, LtTypeEnum);
        bool saved = LiControlGet(0xC000F, &control) == 0;
        if (saved)
            LiControlSet(0xC000F, &render);
        RlToneList *tones = LiToneListGet && LiToneListSet ? LiToneListGet() : nullptr;
        if (LiToneListGet && LiToneListSet)
            LiToneListSet(nullptr);
        if (record->style)
            LiRenderStyleExecute(record->style);
        else
            LiExecute(0x200002);
        if (saved)
            LiControlSet(0xC000F, &control);
        if (LiToneListGet && LiToneListSet)
            LiToneListSet(tones);
        RlShaderDbState *s = RlShaderDb();
        if (s && s->pendingStatus)
            status |= *s->pendingStatus;
    }
    status |= LiViewSetResolution(view, width, height, third);
    return status;
}

LtStatus LiShaderAutoSetupResetBuffer(RlShaderAutoSetup *record)
{
    if (record && !record->keep && record->buffer && LiScreenBufferDestroy) {
        LiScreenBufferDestroy(static_cast<RlScreenBuffer *>(record->buffer));
        record->buffer = nullptr;
    }
    LtStatus status = LiScreenBufferSet ? LiScreenBufferSet(nullptr) : 0;
    // A null record still deselects the buffer and then answers a failure, as 0x20000012 contains
    // bit 2.
    return record ? status : 0x20000012 | status;
}

LtStatus LiShaderAutoSetupPostProcess(LtShader shader)
{
    RlShaderDbState *s = RlShaderDb();
    if (!shader)
        return 0;
    if (!s || !s->postProcessSet || !s->postProcessGet || !LiShaderReferenceCreate ||
        !LiShaderReferenceDestroy)
        return 2;
    typedef void *(*Get)(void);
    typedef LtStatus (*Set)(void *);
    LtShaderReference *ring = LiShaderReferenceCreate(shader);
    void *previous = reinterpret_cast<Get>(s->postProcessGet)();
    LtStatus status = reinterpret_cast<Set>(s->postProcessSet)(ring);
    LtData control{};
    bool changed = false;
    if (LiControlGet(0x450064, &control) == 0 && control.value.n32 == 0) {
        LtData on = RlDataNat32(1, LtTypeBoolean);
        changed = LiControlSet(0x450064, &on) == 0;
    }
    status |= LiExecute(0x440001);
    if (changed)
        LiControlSet(0x450064, &control);
    // The previous setting goes back before the ring is destroyed, so the post-process module is
    // not left with a ring that is gone. The 0 keeps the caller's shader from being destroyed with
    // the ring.
    status |= reinterpret_cast<Set>(s->postProcessSet)(previous);
    status |= LiShaderReferenceDestroy(ring, 0);
    return status;
}
