// The rendering kit's start-up and termination, once per process, and the
// callbacks the module gives the kit: counting free-list memory, help when
// memory runs out during a render, and smaller stand-ins for images too
// large to use.
#include "element/LcOwVistrelElement.h"
#include "element/LcOwVistrelKitModules.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "limemman.h"
#include "lisesman.h"
#include "lishaddb.h"
#include "lisystem.h"
#include "LcTagIntShader.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

// The session manager's device and text routines, handed to the kit as
// callbacks (their declarations stand beside weak ones of other modules in
// the session manager's own headers).
LI_EXPORT LtStatus LiSessionCreateDevice(void *a, void *b, void *c, void *d, void *e);
LI_EXPORT LtStatus LiSessionDestroyDevice(void *a, void *b, void *c, void *d);
LI_EXPORT int LiSessionTextInput(char *buffer, int size);
LI_EXPORT LtStatus LiSessionTextOutput(const char *text);
// The shading module's list of the current lights: a ring of
// {next, shader} nodes.
LI_EXPORT LtShaderReference *LiLightListGet(void);

// The saved routine is the kit's own file-open routine, so its type is the
// kit's.
static_assert(std::is_same_v<LcOwVistrelElement::FileOpenCallback, LtFileOpenFunc>);

namespace
{

constexpr const char *kSection = "Vistrel";
// Settings look-ups: user section first, the default written back; 11 also
// searches the sections of earlier versions.
constexpr LcUSysRegistry::Mode kUserFirst = 9, kInherit = 11;

enum Phase
{
    eSTOPPED = 0,
    eSTARTING = 1,
    eSTARTED = 2,
    eSTOPPING = 3
};

// Kit controls and callbacks the start-up sets.
constexpr LtNat32 kDiagnosticFile = 0x10001, kDiagnosticOutput = 0x10002, kDebugLevel = 0x10004,
                  kOwnFreeListPool = 0x10014;
constexpr LtNat32 kFreeListCreate = 0x10002, kFreeListCreateVariable = 0x10015, kFreeListDestroy = 0x10003,
                  kFreeListAllocate = 0x10004, kFreeListDeallocate = 0x10005, kFileOpen = 0x10012;
constexpr LtNat32 kDriverMode = 0x1A0011, kDriverGamma = 0x1A0007, kDriverTextInput = 0x1A0016,
                  kDriverTextOutput = 0x1A0017;
constexpr LtNat32 kTreeImagePath = 0x2F0001;
constexpr LtNat32 kDataLibrary = 0x170007, kMessageCatalogue = 0x170005, kUserQuery = 0x170003,
                  kCreateDevice = 0x170009, kDestroyDevice = 0x17000A, kPlugInFolder = 0x940002;
constexpr LtNat32 kOutOfMemory = 0xC0012, kImageSubstitute = 0x50019, kImageSubstituteRelease = 0x5001A;
constexpr LtNat32 kPolygonFlags = 0x30003;
// The session notification that carries a kit diagnostic's text.
constexpr LtNat32 kKitDiagnosticGroup = 0, kKitDiagnosticNotice = 16;
// The Windows drivers installed after it work embedded in the host's window.
constexpr LtNat32 kEmbeddedDriverMode = 1;
constexpr LtNat32 kSessionFlags = 4;
// Images wider or taller than this are replaced by smaller ones.
constexpr LtNat32 kMaxImageSide = 4096;
constexpr LtNat32 kSubstituteDepth = 24;
constexpr unsigned kMegabyte = 1048576;

// A failure of the steps checked for bit value 2.
bool Failed(LtStatus status)
{
    return (status & 2) != 0;
}

// The module-wide start-up state. The counters and the flag are touched by
// the kit's threads; everything else only on the thread that starts and
// stops the kit.
struct KitState
{
    std::atomic<int> phase{eSTOPPED};
    std::atomic<LcOwVistrelElement::FileOpenCallback> fileOpen{nullptr};
    FILE *diagnostics = nullptr;
    std::atomic<int> freeLists{0};
    std::atomic<long long> records{0};
    std::atomic<LtFunc> previous[5] = {};
    std::atomic<bool> largeRender{false};
    // Held while sky lights are prepared again for a render that ran out of
    // memory: two kit threads may report it at once.
    std::mutex skyLock;
};

KitState &State()
{
    static KitState state;
    return state;
}

// ---------------------------------------------------------------------------
// Memory hooks

enum PreviousSlot
{
    ePREV_CREATE = 0,
    ePREV_CREATE_VARIABLE = 1,
    ePREV_DESTROY = 2,
    ePREV_ALLOCATE = 3,
    ePREV_DEALLOCATE = 4
};

template <typename F>
F Previous(PreviousSlot slot)
{
    return reinterpret_cast<F>(State().previous[slot].load());
}

RlFreeList *HookCreate(LtNat32 classCode, LtNat32 recordSize)
{
    auto f = Previous<RlFreeList *(*)(LtNat32, LtNat32)>(ePREV_CREATE);
    RlFreeList *list = f ? f(classCode, recordSize) : nullptr;
    if (list)
        State().freeLists.fetch_add(1);
    return list;
}

RlFreeList *HookCreateVariable(LtNat32 classCode, LtNat32 recordSize, LtNat32 recordsPerBlock)
{
    auto f = Previous<RlFreeList *(*)(LtNat32, LtNat32, LtNat32)>(ePREV_CREATE_VARIABLE);
    RlFreeList *list = f ? f(classCode, recordSize, recordsPerBlock) : nullptr;
    if (list)
        State().freeLists.fetch_add(1);
    return list;
}

LtStatus HookDestroy(RlFreeList *list)
{
    auto f = Previous<LtStatus (*)(RlFreeList *)>(ePREV_DESTROY);
    const LtStatus status = f ? f(list) : 0;
    if (list)
        State().freeLists.fetch_sub(1);
    return status;
}

// The kit's free lists carve their records from blocks they own and give
// every block back when a list is destroyed, records in use included: a
// record of another allocator would then leak or be freed twice. So the
// records stay the kit's, and the hooks count those handed out.
void *HookAllocate(RlFreeList *list)
{
    auto f = Previous<void *(*)(RlFreeList *)>(ePREV_ALLOCATE);
    void *record = f ? f(list) : nullptr;
    if (record)
        State().records.fetch_add(1);
    return record;
}

LtStatus HookDeallocate(RlFreeList *list, void *record)
{
    auto f = Previous<LtStatus (*)(RlFreeList *, void *)>(ePREV_DEALLOCATE);
    const LtStatus status = f ? f(list, record) : 0;
    if (record)
        State().records.fetch_sub(1);
    return status;
}

LtStatus InstallMemoryHooks()
{
    KitState &s = State();
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    LtStatus status = LiControlSet(kOwnFreeListPool, &on);
    if (status != 0)
        return status;
    s.freeLists = 0;
    s.records = 0;
    struct Hook
    {
        LtNat32 code;
        PreviousSlot slot;
        LtFunc hook;
    };
    const Hook hooks[] = {
        {kFreeListCreate, ePREV_CREATE, reinterpret_cast<LtFunc>(HookCreate)},
        {kFreeListCreateVariable, ePREV_CREATE_VARIABLE, reinterpret_cast<LtFunc>(HookCreateVariable)},
        {kFreeListDestroy, ePREV_DESTROY, reinterpret_cast<LtFunc>(HookDestroy)},
        {kFreeListAllocate, ePREV_ALLOCATE, reinterpret_cast<LtFunc>(HookAllocate)},
        {kFreeListDeallocate, ePREV_DEALLOCATE, reinterpret_cast<LtFunc>(HookDeallocate)}};
    for (const Hook &h : hooks) {
        s.previous[h.slot] = LiCallBackGet(h.code);
        status = LiCallBackSet(h.code, h.hook);
        if (status != 0)
            return status;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Callbacks of the renderers

// The session manager's notifications and user queries: every query
// answers 0, so the kit never waits for console input. The kit's
// diagnostics come as notification 16 of group 0 and go to the process's
// log, where the kit's own messages go; nothing else is printed.
int AnswerNoQuery(void *, LtNat32 kind, LtNat32 number, const char *text, LtData *, const LtData *, LtNat32)
{
    if ((kind & 0xFFFFFF) == kKitDiagnosticGroup && number == kKitDiagnosticNotice && text)
        LcUError::Log("%s", text);
    return 0;
}

// Runs the post-render and the pre-render of every sky light of the ring,
// so that a sky freed for memory is prepared again.
void PrepareSkyLightsAgain(LtShaderReference *ring)
{
    std::lock_guard<std::mutex> lock(State().skyLock);
    LtShaderReference *node = ring;
    while (node) {
        const char *name = nullptr;
        if (node->shader && LiShaderEnquire(node->shader, nullptr, &name, nullptr, nullptr) == 0 && name &&
            std::strcmp(name, "sky") == 0) {
            LiShaderPostrender(node->shader);
            LiShaderPrerender(node->shader);
        }
        node = node->next;
        if (node == ring)
            break;
    }
}

// 1 when memory was made and the kit may try again; 0 otherwise. A second
// report in the same large render answers 0.
int OutOfMemory()
{
    KitState &s = State();
    if (LcUPage::PageOut(0, 0, nullptr) != LcUPage::ePAGE_OUT_FAILED) {
        s.largeRender = false;
        return 0;
    }
    // One report of a render takes the remedy; any other answers 0.
    if (s.largeRender.exchange(true))
        return 0;
    LcUPage::ClearOutOfMemory();
    PrepareSkyLightsAgain(LiLightListGet());
    return 1;
}

// A 24-bit image with neither side above the largest one the kit uses, made
// from image by box filtering; null (with the reason logged) for an image
// that is not substituted or when the new one cannot be made.
LtImage SubstituteImage(LtImage image, LtInt32 reason)
{
    if (!image)
        return nullptr;
    if (image->depth != kSubstituteDepth) {
        LcUError::Log("Can't substitute %d bits per pixel image, reason %d\n", static_cast<int>(image->depth),
                      static_cast<int>(reason));
        return nullptr;
    }
    const LtNat32 W = image->width, H = image->height;
    if (W <= kMaxImageSide && H <= kMaxImageSide) {
        LcUError::Log("Can't substitute (%d,%d) image, reason %d\n", static_cast<int>(W), static_cast<int>(H),
                      static_cast<int>(reason));
        return nullptr;
    }
    if (!image->data)
        return nullptr;
    const LtNat32 w = std::min(W, kMaxImageSide), h = std::min(H, kMaxImageSide);
    LtImage out = LiImageCreate();
    if (!out) {
        LcUError::Log("Can't create substitute (%d,%d) image\n", static_cast<int>(w), static_cast<int>(h));
        return nullptr;
    }
    out->width = w;
    out->height = h;
    out->depth = kSubstituteDepth;
    out->xmin = 0;
    out->xmax = static_cast<LtInt32>(w) - 1;
    out->ymin = 0;
    out->ymax = static_cast<LtInt32>(h) - 1;
    const LtStatus status = LiImageAllocateData(out);
    if (status != 0 || !out->data) {
        LcUError::Log("Can't allocate data for substitute (%d,%d) image, status %d\n", static_cast<int>(w),
                      static_cast<int>(h), static_cast<int>(status));
        LiImageDestroy(out);
        return nullptr;
    }
    constexpr int kChannels = 3;
    for (LtNat32 i = 0; i < h; ++i) {
        const uint64_t r0 = uint64_t{i} * H / h, r1 = uint64_t{i + 1} * H / h;
        unsigned char *row = out->data + uint64_t{i} * out->stride;
        for (LtNat32 j = 0; j < w; ++j) {
            const uint64_t c0 = uint64_t{j} * W / w, c1 = uint64_t{j + 1} * W / w;
            uint64_t sum[kChannels] = {0, 0, 0};
            for (uint64_t r = r0; r < r1; ++r) {
                const unsigned char *src = image->data + r * image->stride + c0 * kChannels;
                for (uint64_t c = c0; c < c1; ++c, src += kChannels)
                    for (int k = 0; k < kChannels; ++k)
                        sum[k] += src[k];
            }
            const uint64_t count = (r1 - r0) * (c1 - c0);
            for (int k = 0; k < kChannels; ++k)
                row[j * kChannels + k] = static_cast<unsigned char>(sum[k] / count);
        }
    }
    return out;
}

LtStatus ReleaseSubstitute(LtImage image)
{
    return LiImageDestroy(image);
}

// ---------------------------------------------------------------------------
// Start-up steps

std::string MultiByte(const unsigned short *text)
{
    LcUStringBuffer out;
    LcUWideString::ExtractMultiString(text, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}


// A stream whose every write is appended to the process's log; made once
// and kept for the life of the process, as the kit may write to it at any
// time.
ssize_t WriteToLog(void *, const char *text, size_t size)
{
    LcUError::Log("%.*s", int(size), text);
    return ssize_t(size);
}

FILE *KitMessageLog()
{
    static FILE *const log = [] {
        cookie_io_functions_t functions{};
        functions.write = WriteToLog;
        FILE *file = fopencookie(nullptr, "w", functions);
        if (file)
            std::setvbuf(file, nullptr, _IOLBF, 0);
        return file;
    }();
    return log;
}

LtStatus SetControl(LtNat32 code, const LtData &value)
{
    return LiControlSet(code, &value);
}

LtStatus StartSessionManager(const unsigned short *dataDir, LtNat32 flags)
{
    const std::string root = MultiByte(dataDir);
    LtStatus status = SetControl(kDataLibrary, RlDataText(root.c_str()));
    if (Failed(status))
        return status;
    // The tree module finds its pictures in the data library's "trees"; a
    // kit without the module answers 2, which changes nothing here.
    const std::string trees = root + "/trees";
    SetControl(kTreeImagePath, RlDataText(trees.c_str()));

    const std::string catalogue = LcOwVistrelKitModules::MessageCatalogue(dataDir);
    LcUResource::SetupLocale();
    status = SetControl(kMessageCatalogue, RlDataText(catalogue.c_str()));
    if (status != 0)
        return status;

    LtData query{};
    query.type = LtTypeFunc;
    query.value.func = reinterpret_cast<LtFunc>(AnswerNoQuery);
    status = SetControl(kUserQuery, query);
    if (status != 0)
        return status;

    // The kit's plug-in folder must be writable, which the data library is
    // not: it lies in the user's cache.
    LcUWideStringBuffer base, plugins;
    if (!LcOwResource::GetKitCacheDir(&base))
        base.SetString(dataDir);
    static constexpr LcUWideLiteral kPlugins(u"plugins");
    LcUSysFile::PushPathW(base.GetString(), kPlugins.Get(), &plugins);
    const std::string pluginPath = MultiByte(plugins.GetString());
    if (!LcUSysFile::ExistsW(plugins.GetString()) && !LcUSysFile::CreateDirW(plugins.GetString()))
        LcUError::Log("Can't create KIVO plugin dir \"%s\"\n", pluginPath.c_str());
    SetControl(kPlugInFolder, RlDataText(pluginPath.c_str()));

    status = LiSessionManagerInitialise(flags);
    LtData device{};
    device.type = LtTypeFunc;
    device.value.func = reinterpret_cast<LtFunc>(LiSessionCreateDevice);
    status |= SetControl(kCreateDevice, device);
    device.value.func = reinterpret_cast<LtFunc>(LiSessionDestroyDevice);
    status |= SetControl(kDestroyDevice, device);
    return status;
}

// The renderer controls of the settings, in the settings' order; the
// polygon module's flag goes between the shading emulation and the
// reflection setting.
LtStatus ApplySettings()
{
    const int inside = LcUSysRegistry::GetBoolean(kSection, "Intersection Inside Test", 1, kInherit);
    LtStatus status = SetControl(0x50016, RlDataNat32(inside ? 1 : 0, LtTypeEnum));
    if (status != 0)
        return status;
    const int shadows = LcUSysRegistry::GetInt32(kSection, "Transparent Shadows", 1, kInherit);
    status = SetControl(0x50007, RlDataNat32(static_cast<LtNat32>(shadows), LtTypeBitfield));
    if (status != 0)
        return status;
    const int emulation = LcUSysRegistry::GetInt32(kSection, "Hardware Shaders Emulation", 3, kInherit);
    status = SetControl(0x6F0024, RlDataNat32(static_cast<LtNat32>(emulation), LtTypeBitfield));
    if (status != 0)
        return status;
    LtData polygon{};
    status = LiControlGet(kPolygonFlags, &polygon);
    if (status != 0)
        return status;
    status = SetControl(kPolygonFlags, RlDataNat32(polygon.value.n32 | 1, LtTypeBitfield));
    if (status != 0)
        return status;
    const int reverses = LcUSysRegistry::GetBoolean(kSection, "Reflection Reverses Vertices", 0, kInherit);
    status = SetControl(0x20008, RlDataNat32(reverses ? 1 : 0, LtTypeBoolean));
    if (status != 0)
        return status;
    const int depth = LcUSysRegistry::GetInt32(kSection, "Max Octtree Depth", 16, kInherit);
    status = SetControl(0x880001, RlDataNat32(static_cast<LtNat32>(depth)));
    if (status != 0)
        return status;
    // Megabytes in the settings, bytes for the kit; the kit's control is 32
    // bits wide, so a size of 4096 MB or more saturates.
    const long long megabytes =
        std::max(0, LcUSysRegistry::GetInt32(kSection, "Max Octtree Size", 64, kInherit));
    const long long bytes = std::min<long long>(megabytes * kMegabyte, 0xFFFFFFFFll);
    return SetControl(0x880003, RlDataNat32(static_cast<LtNat32>(bytes)));
}

bool SameAction(const struct sigaction &a, const struct sigaction &b)
{
    const bool infoA = (a.sa_flags & SA_SIGINFO) != 0, infoB = (b.sa_flags & SA_SIGINFO) != 0;
    if (infoA != infoB)
        return false;
    return infoA ? a.sa_sigaction == b.sa_sigaction : a.sa_handler == b.sa_handler;
}

LtStatus Start(const unsigned short *dataDir)
{
    KitState &s = State();
    // The process's fault handling as it was, read only.
    struct sigaction before
    {};
    sigaction(SIGSEGV, nullptr, &before);

    LtStatus status = LiSystemInitialise();
    if (Failed(status))
        return status;
    if (LcUSysRegistry::GetBoolean(kSection, "Tarnwick Memory Management", 1, kUserFirst)) {
        status = InstallMemoryHooks();
        if (status != 0)
            return status;
    }
    LiInstallModule(LiEntryMemory);

    LtData level{};
    status = LiControlGet(kDebugLevel, &level);
    if (status != 0)
        return status;
    const int wanted =
        LcUSysRegistry::GetInt32(kSection, "LI_DEBUG", static_cast<int>(level.value.n32), kUserFirst);
    if (static_cast<LtNat32>(wanted) != level.value.n32) {
        status = SetControl(kDebugLevel, RlDataNat32(static_cast<LtNat32>(wanted)));
        if (status != 0)
            return status;
    }

    // The diagnostics file is written, so it lives in the user's state
    // folder, not in the read-only data library.
    LcUWideStringBuffer stateDir, diagnostics;
    static constexpr LcUWideLiteral kDiagnos(u"diagnos");
    if (LcOwResource::GetKitStateDir(&stateDir)) {
        LcUSysFile::PushPathW(stateDir.GetString(), kDiagnos.Get(), &diagnostics);
        const std::string path = MultiByte(diagnostics.GetString());
        s.diagnostics = LiFileOpen(path.c_str(), 1);
        if (s.diagnostics)
            SetControl(kDiagnosticFile, RlDataPointer(s.diagnostics));
    }
    // The kit's messages go to the process's log: standard output and
    // standard error belong to the host (a script's printed output, the
    // program's own reports).
    if (FILE *log = KitMessageLog())
        SetControl(kDiagnosticOutput, RlDataPointer(log));

    LiInstallModule(LiEntryDriver);
    LiSystemStart();
    status = SetControl(kDriverMode, RlDataNat32(kEmbeddedDriverMode, LtTypeBitfield));
    if (status != 0)
        return status;
    for (const char *name : {"lidrvnul", "lidrvimg"}) {
        _LtDriver *driver = LiDriverFindFromName(name);
        LiDriverSetCallBack(driver, kDriverTextInput, reinterpret_cast<LtFunc>(LiSessionTextInput));
        LiDriverSetCallBack(driver, kDriverTextOutput, reinterpret_cast<LtFunc>(LiSessionTextOutput));
    }
    LcOwVistrelKitModules::Install(LcOwVistrelKitModules::eWINDOWS_DRIVER_ROW);
    LcOwVistrelKitModules::Install(LcOwVistrelKitModules::eREMAINING_ROWS);
    status = LiSystemStart();
    if (status != 0)
        return status;

    struct sigaction after
    {};
    sigaction(SIGSEGV, nullptr, &after);
    if (!SameAction(before, after))
        LcUError::Log("LcOwVistrelElement::InitialiseKIVO, init tried to change UnhandledExceptionFilter\n");

    s.fileOpen = reinterpret_cast<LcOwVistrelElement::FileOpenCallback>(LiCallBackGet(kFileOpen));

    status = StartSessionManager(dataDir, kSessionFlags);
    if (status != 0)
        return status;
    status = LiCallBackSet(kOutOfMemory, reinterpret_cast<LtFunc>(OutOfMemory));
    if (status != 0)
        return status;
    status = LiCallBackSet(kImageSubstitute, reinterpret_cast<LtFunc>(SubstituteImage));
    if (status != 0)
        return status;
    status = LiCallBackSet(kImageSubstituteRelease, reinterpret_cast<LtFunc>(ReleaseSubstitute));
    if (status != 0)
        return status;

    // The window driver draws into the host's window; until the kit has one,
    // the image driver stays current.
    _LtDriver *window = LiDriverFindFromName("lidrvwin");
    status = window ? LiDriverSet(window) : LiDriverSet(LiDriverFindFromName("lidrvimg"));
    if (!window)
        LcUError::Log(
            "LcOwVistrelElement::InitialiseKIVO, no driver \"lidrvwin\": \"lidrvimg\" stays current\n");
    if (status != 0)
        return status;
    status = SetControl(kDriverGamma, RlDataReal(1.0, LtTypeFloat));
    if (status != 0)
        return status;
    status = LiDriverReset(nullptr);
    if (status != 0)
        return status;
    return ApplySettings();
}

} // namespace

LcOwVistrelElement::FileOpenCallback LcOwVistrelElement::GetFileOpenCallback()
{
    return State().fileOpen.load();
}

void LcOwVistrelElement::StartLargeMemoryRender()
{
    State().largeRender = false;
}

void LcOwVistrelElement::EndLargeMemoryRender()
{
    State().largeRender = false;
}

int LcOwVistrelElement::IsLargeMemoryRenderOutOfMemory()
{
    return State().largeRender.load() && LcUPage::IsOutOfMemory() ? 1 : 0;
}

unsigned LcOwVistrelElement::InitialiseKIVO(const unsigned short *dataDir)
{
    KitState &s = State();
    s.phase = eSTARTING;
    LcUSysRegistry::Scope settings;
    const LtStatus status = Start(dataDir);
    if (status == 0)
        s.phase = eSTARTED;
    return status;
}

void LcOwVistrelElement::TerminateKIVO()
{
    KitState &s = State();
    s.phase = eSTOPPING;
    LiSystemTerminate();
    if (const int lists = s.freeLists.load())
        LcUError::Post(LcUError::eWARNING, GetComponent(),
                       "%d free lists still allocated by KIVO after terminate", lists);
    if (const long long records = s.records.load())
        LcUError::Post(LcUError::eWARNING, GetComponent(),
                       "%lld records still allocated on KIVO free lists after terminate", records);
    if (s.diagnostics) {
        LiFileClose(s.diagnostics);
        s.diagnostics = nullptr;
    }
    s.fileOpen = nullptr;
    s.phase = eSTOPPED;
}
