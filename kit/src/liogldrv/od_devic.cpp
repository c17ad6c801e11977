// GL devices: a window or an image with a pixel format, initialised and
// made the current target through the window or image functions by kind.
#include "od_state.h"

#include <new>

// Keeps a record that points at either a window or an image, and passes initialise, make-current
// and terminate on to the window or image function its kind selects. Setting item 1 or 2 chooses
// the kind and clears the other pointer, so a target must be set before those calls, which
// otherwise answer RL_OGLDRV_BAD_KIND. The pixel format is used only at initialisation. The
// current device is a single pointer in the shared state's table, set when initialise or
// make-current succeeds and cleared by terminate or destroy.
LtStatus LiOGLDrvGLDeviceSetArg(RlOGLDrvGLDevice *device, LtNat32 item, const LtData *value)
{
    if (!device || !value)
        return RL_OGLDRV_REFUSED;
    switch (item) {
    case 1:
        // A null window is accepted: it leaves the device with no target, even if an image was set
        // before.
        device->window = static_cast<LtOGLDrvHostWindow *>(value->value.ptr);
        device->image = nullptr;
        device->kind = device->window ? RL_OGLDRV_TARGET_WINDOW : RL_OGLDRV_TARGET_NONE;
        return 0;
    case 2:
        device->image = static_cast<LtImage>(value->value.ptr);
        device->window = nullptr;
        device->kind = device->image ? RL_OGLDRV_TARGET_IMAGE : RL_OGLDRV_TARGET_NONE;
        return 0;
    case 3:
        device->pixelFormat = value->value.i32;
        return 0;
    default:
        return RL_OGLDRV_BAD_ITEM;
    }
}

LtStatus LiOGLDrvGLDeviceGetArg(RlOGLDrvGLDevice *device, LtNat32 item, LtData *answer)
{
    if (!device || !answer)
        return RL_OGLDRV_REFUSED;
    switch (item) {
    case 1:
        *answer = RlDataPointer(device->window);
        return 0;
    case 2:
        *answer = RlDataPointer(device->image);
        return 0;
    case 3:
        *answer = RlDataNat32(LtNat32(device->pixelFormat), LtTypeInt32);
        return 0;
    // The kind can be read but not set, because it follows from items 1 and 2.
    case 64:
        *answer = RlDataNat32(device->kind, LtTypeEnum);
        return 0;
    default:
        return RL_OGLDRV_BAD_ITEM;
    }
}

RlOGLDrvGLDevice *LiOGLDrvGLDeviceCreate(void)
{
    return new (std::nothrow) RlOGLDrvGLDevice{};
}

LtStatus LiOGLDrvGLDeviceDestroy(RlOGLDrvGLDevice *device)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    // The table must not keep a pointer to the freed record, or LiOGLDrvGLDeviceGetCurrent would
    // hand it out.
    if (s && s->table->device == device)
        s->table->device = nullptr;
    delete device;
    return 0;
}

namespace
{

LtStatus ByKind(RlOGLDrvGLDevice *device, bool initialise)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!device || !s)
        return RL_OGLDRV_REFUSED;
    LtStatus status;
    if (device->kind == RL_OGLDRV_TARGET_WINDOW)
        status = initialise ? LiOGLDrvWindowInitialise(device->window, device->pixelFormat)
                            : LiOGLDrvWindowSetCurrent(device->window);
    else if (device->kind == RL_OGLDRV_TARGET_IMAGE)
        status = initialise ? LiOGLDrvImageInitialise(device->image, device->pixelFormat)
                            : LiOGLDrvImageSetCurrent(device->image);
    else
        return RL_OGLDRV_BAD_KIND;
    // On failure the table keeps the device it already named.
    if (status == 0)
        s->table->device = device;
    return status;
}

} // namespace

LtStatus LiOGLDrvGLDeviceInitialise(RlOGLDrvGLDevice *device)
{
    return ByKind(device, true);
}

LtStatus LiOGLDrvGLDeviceSetCurrent(RlOGLDrvGLDevice *device)
{
    return ByKind(device, false);
}

RlOGLDrvGLDevice *LiOGLDrvGLDeviceGetCurrent(void)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    return s ? s->table->device : nullptr;
}

LtStatus LiOGLDrvGLDeviceTerminate(RlOGLDrvGLDevice *device)
{
    RlOGLDrvState *s = RlOGLDrvStateGet();
    if (!device || !s)
        return RL_OGLDRV_REFUSED;
    LtStatus status;
    if (device->kind == RL_OGLDRV_TARGET_WINDOW)
        status = LiOGLDrvWindowTerminate(device->window);
    else if (device->kind == RL_OGLDRV_TARGET_IMAGE)
        status = LiOGLDrvImageTerminate(device->image);
    else
        return RL_OGLDRV_BAD_KIND;
    // Terminating a device that is not the current one leaves the current one recorded.
    if (status == 0 && s->table->device == device)
        s->table->device = nullptr;
    return status;
}
