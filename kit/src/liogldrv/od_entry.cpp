// The module entry of the OpenGL driver (module 116): the state record and
// its five controls, the callbacks that hand out the driver's functions and
// the hooks an application may replace, start and terminate, and the
// loading of the optional Cg libraries.
#include "od_state.h"

#include "ss_entry.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <new>
#include <string>

const char *const kRlOGLDrvCgLibrary = "libcg.so";
const char *const kRlOGLDrvCgGLLibrary = "libcgGL.so";

namespace
{

RlOGLDrvState *g_state = nullptr;

// The build time the entry reports (query 15): the start of 2027, fixed so
// that builds are reproducible.
constexpr LtNat32 kBuildTime = 1798761600;
// The plug-in module's control naming the kit's plug-in folder.
constexpr LtNat32 kPlugInFolderControl = 0x940002;
// The redraw timer's number.
constexpr LtNat32 kRedrawTimer = 150;
// The bit of the kit's interrupt check that asks drawing to stop.
constexpr LtStatus kInterruptBit = 0x40;

LtStatus NoInterrupt()
{
    return 0;
}

// Without a window system's message queue of its own, the driver asks only
// the kit's interrupt check (the output drivers' CheckInterrupt).
LtStatus DefaultInterruptCheck()
{
    RlOGLDrvState *s = g_state;
    if (!s || !s->kitInterrupt)
        return 0;
    return (reinterpret_cast<LtStatus (*)()>(s->kitInterrupt)() & kInterruptBit) ? 1 : 0;
}

// The redraw timer is the host's to run: the driver remembers that it asked
// for one and forgets it when it fires.
LtStatus DefaultTimerStart(void *, LtNat32)
{
    if (g_state)
        g_state->timer = kRedrawTimer;
    return 0;
}

LtStatus DefaultTimerFired(void *, LtNat32 timer)
{
    if (timer == kRedrawTimer && g_state && g_state->timer)
        g_state->timer = 0;
    return 0;
}

LtStatus CopyRectangleSet(LtInt32 x, LtInt32 y, LtInt32 width, LtInt32 height)
{
    RlOGLDrvState *s = g_state;
    if (!s)
        return RL_OGLDRV_REFUSED;
    s->copyRectangle[0] = x;
    s->copyRectangle[1] = y;
    s->copyRectangle[2] = width;
    s->copyRectangle[3] = height;
    s->copyRectangleSet = true;
    return 0;
}

LtStatus Present()
{
    return RlOGLDrvPresent();
}

struct ControlField
{
    LtNat32 code;
    LtNat32 type;
    LtNat32 RlOGLDrvState::*field;
};

const ControlField kControls[] = {
    {RL_OGLDRV_CONTROL_MODE, LtTypeEnum, &RlOGLDrvState::mode},
    {RL_OGLDRV_CONTROL_DOUBLE_BUFFER, LtTypeBoolean, &RlOGLDrvState::doubleBuffer},
    {RL_OGLDRV_CONTROL_SOFTWARE, LtTypeBoolean, &RlOGLDrvState::software},
    {RL_OGLDRV_CONTROL_SHARE_LISTS, LtTypeBoolean, &RlOGLDrvState::shareLists},
    {RL_OGLDRV_CONTROL_BITMAP_WINDOWS, LtTypeBoolean, &RlOGLDrvState::bitmapWindows},
};

const ControlField *FindControl(LtNat32 code)
{
    for (const ControlField &c : kControls)
        if (c.code == code)
            return &c;
    return nullptr;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    const ControlField *c = FindControl(code);
    if (!c)
        return RL_OGLDRV_BAD_KIND;
    if (!g_state || !value)
        return RL_OGLDRV_REFUSED;
    g_state->*(c->field) = value->value.n32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    const ControlField *c = FindControl(code);
    if (!c)
        return RL_OGLDRV_BAD_KIND;
    if (!g_state || !value)
        return RL_OGLDRV_REFUSED;
    *value = RlDataNat32(g_state->*(c->field), c->type);
    return 0;
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The driver functions handed out by code; hooks are read from the state.
LtFunc FixedCallBack(LtNat32 code)
{
    switch (code) {
    case 0x740001:
        return Fn(CopyRectangleSet);
    case 0x740002:
        return Fn(Present);
    case 0x740006:
        return Fn(LiOGLDrvWindowInitialise);
    case 0x740007:
        return Fn(LiOGLDrvWindowSetCurrent);
    case 0x740008:
        return Fn(LiOGLDrvWindowTerminate);
    case 0x740009:
        return Fn(LiOGLDrvImageInitialise);
    case 0x74000A:
        return Fn(LiOGLDrvImageSetCurrent);
    case 0x74000B:
        return Fn(LiOGLDrvImageTerminate);
    case 0x740010:
        return Fn(LiOGLDrvGLDeviceCreate);
    case 0x740011:
        return Fn(LiOGLDrvGLDeviceDestroy);
    case 0x740012:
        return Fn(LiOGLDrvGLDeviceSetArg);
    case 0x740013:
        return Fn(LiOGLDrvGLDeviceGetArg);
    case 0x740014:
        return Fn(LiOGLDrvGLDeviceInitialise);
    case 0x740015:
        return Fn(LiOGLDrvGLDeviceTerminate);
    case 0x740016:
        return Fn(LiOGLDrvGLDeviceGetCurrent);
    case 0x740017:
        return Fn(LiOGLDrvGLDeviceSetCurrent);
    default:
        return nullptr;
    }
}

LtFunc *HookSlot(RlOGLDrvState *s, LtNat32 code)
{
    switch (code) {
    case RL_OGLDRV_CB_INTERRUPT_CHECK:
        return &s->interruptCheck;
    case RL_OGLDRV_CB_TIMER_START:
        return &s->timerStart;
    case RL_OGLDRV_CB_TIMER_FIRED:
        return &s->timerFired;
    case RL_OGLDRV_CB_CONTEXT_ID:
        return &s->contextIdentifier;
    case RL_OGLDRV_CB_SPARE_1:
        return &s->spare[0];
    case RL_OGLDRV_CB_SPARE_2:
        return &s->spare[1];
    case RL_OGLDRV_CB_CONTEXT_DESTROY:
        return &s->contextDestroy;
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    RlOGLDrvState *s = g_state;
    if (!value)
        return RL_OGLDRV_BAD_CODE;
    LtFunc *hook = s ? HookSlot(s, code) : nullptr;
    if (set) {
        if (!hook)
            return RL_OGLDRV_BAD_CODE;
        *hook = *value;
        return 0;
    }
    if (hook) {
        *value = *hook;
        return 0;
    }
    const LtFunc f = FixedCallBack(code);
    if (!f)
        return RL_OGLDRV_BAD_CODE;
    *value = f;
    return 0;
}

LtStatus Initialise()
{
    if (g_state)
        return RL_OGLDRV_REFUSED;
    auto *s = new (std::nothrow) RlOGLDrvState{};
    if (!s)
        return RL_OGLDRV_REFUSED + RL_OGLDRV_REFUSED;
    s->table = new (std::nothrow) RlOGLDrvContextTable{};
    if (!s->table) {
        delete s;
        return RL_OGLDRV_NO_MEMORY + RL_OGLDRV_REFUSED;
    }
    s->mode = 0;
    s->doubleBuffer = 1;
    s->software = 0;
    s->shareLists = 1;
    s->bitmapWindows = 1;
    s->interruptCheck = Fn(DefaultInterruptCheck);
    s->timerStart = Fn(DefaultTimerStart);
    s->timerFired = Fn(DefaultTimerFired);
    g_state = s;
    RlOGLDrvCgLoad(s);
    return 0;
}

LtStatus Start()
{
    RlOGLDrvState *s = g_state;
    if (!s)
        return RL_OGLDRV_REFUSED;
    s->kitInterrupt = LiCallBackGet(0x1A001A);
    if (!s->kitInterrupt)
        s->kitInterrupt = Fn(NoInterrupt);
    return 0;
}

LtStatus Terminate()
{
    RlOGLDrvState *s = g_state;
    if (!s)
        return RL_OGLDRV_REFUSED;
    LtStatus status = RlOGLDrvTableRelease(s);
    RlOGLDrvCgFree(s);
    delete s->table;
    delete s;
    g_state = nullptr;
    return status;
}

// A library of the plug-in folder that the driver may load: a regular file
// owned by the user or root and writable by nobody else.
void *LoadFromFolder(const char *folder, const char *name)
{
    const std::string path = std::string(folder) + "/" + name;
    struct stat st
    {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return nullptr;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return nullptr;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

RlOGLDrvState *RlOGLDrvStateGet()
{
    return g_state;
}

void RlOGLDrvPost(LtStatus status, LtNat32 message, const char *text)
{
    LiDiagnosticBegin(status, message, RL_OGLDRV_MODULE);
    if (text)
        LiDiagnosticString(text);
    LiDiagnosticEnd();
}

// Never by bare name through the library search path: only an absolute
// plug-in folder is looked in, and without one there is no Cg. The folder
// may be named after this module starts (the session manager names it when
// its data folder is set), so a lookup before any folder was named looks
// again.
void RlOGLDrvCgLoad(RlOGLDrvState *s)
{
    s->cg = s->cgGL = nullptr;
    LtData folder{};
    if (LiControlGet(kPlugInFolderControl, &folder) != 0 || folder.type != LtTypeString ||
        !folder.value.str || folder.value.str[0] != '/')
        return;
    s->cgLooked = true;
    s->cg = LoadFromFolder(folder.value.str, kRlOGLDrvCgLibrary);
    s->cgGL = LoadFromFolder(folder.value.str, kRlOGLDrvCgGLLibrary);
}

// The libraries stay mapped: the renderer's capability records hold their
// entry points and destroy their Cg contexts through them, possibly after
// this module ends. Only the handles are forgotten.
void RlOGLDrvCgFree(RlOGLDrvState *s)
{
    s->cg = s->cgGL = nullptr;
    s->cgLooked = false;
}

LtStatus RlOGLDrvCgGetFunction(const char *name, LtFunc *out)
{
    if (!out)
        return RL_OGLDRV_BAD_ARGUMENT;
    *out = nullptr;
    RlOGLDrvState *s = g_state;
    if (!s || !name)
        return RL_OGLDRV_ABSENT;
    if (!s->cgLooked)
        RlOGLDrvCgLoad(s);
    for (void *library : {s->cg, s->cgGL}) {
        if (!library)
            continue;
        if (void *f = dlsym(library, name)) {
            *out = reinterpret_cast<LtFunc>(f);
            return 0;
        }
    }
    return RL_OGLDRV_ABSENT;
}

LtStatus LiEntryOGLDrv(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, RL_OGLDRV_MODULE},
        .initialise = Initialise,
        .name = "liogldrv",
        .terminate = Terminate,
        .start = Start,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048326},
        .tag = "zurtkit",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
