// The post-process list and its runner: the list a render style sets, and
// the walk that runs each of its shaders over the current screen buffer
// with the globals "Bi", "Bo", "Fwidth" and "Fheight" set, a separate
// output buffer for the shaders that want one, progress per task and per
// shader, and the interrupt test.
#include "lishader.h"
#include "pp_state.h"

#include <mutex>
#include <unordered_map>

namespace
{

constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kInformation = 0x8000000;
constexpr LtNat32 kCaptureOnly = 0x450064;
// A ring longer than this is taken as damaged (a ring that does not close).
constexpr size_t kLongestList = size_t{1} << 20;
// Lists may run lists of their own, this deep at most.
constexpr LtNat32 kDeepestNesting = 8;

struct Node
{
    Node *next;
    LtShader shader;
};

Node *Last(LtShaderReference *list)
{
    return reinterpret_cast<Node *>(list);
}

void Post(LtStatus status, LtNat32 message, LtNat32 module, const char *text = nullptr)
{
    LiDiagnosticBegin(status, message, module);
    if (text)
        LiDiagnosticString(text);
    LiDiagnosticEnd();
}

void Progress(LtNat32 code)
{
    LtData none{};
    LiProgress(code, &none);
}

// The buffer table behind "Bi" and "Bo": keys are handed out once, from 1.
struct BufferTable
{
    std::mutex lock;
    std::unordered_map<LtInt32, LtScreenBuffer> buffers;
    LtInt32 next = 1;
};

BufferTable &Buffers()
{
    static BufferTable table;
    return table;
}

// The lists running on each thread, innermost last.
thread_local LtShaderReference *t_running[kDeepestNesting];
thread_local LtNat32 t_depth = 0;

bool Running(LtShaderReference *list)
{
    for (LtNat32 i = 0; i < t_depth; ++i)
        if (t_running[i] == list)
            return true;
    return false;
}

LtStatus Width(LtScreenBuffer b, LtNat32 code, LtNat32 *out)
{
    LtData v{};
    const LtStatus status = LiScreenBufferGetControl(b, code, &v);
    *out = status ? 0 : v.value.n32;
    return status;
}

// Runs one shader of the list; the status says whether the walk goes on.
LtStatus RunShader(RlPostprocessState &s, LtShader shader, LtScreenBuffer buffer)
{
    LtNat32 shaderClass = 0;
    const char *name = nullptr;
    if (LiShaderEnquire(shader, &shaderClass, &name, nullptr, nullptr) != 0) {
        Post(kRefused, 775, kLiPostprocessModule);
        return 2;
    }
    if (shaderClass != kLiPostprocessClass) {
        Post(kRefused, 774, kLiPostprocessModule, name ? name : "");
        return 2;
    }
    Post(kInformation, 773, kRlScreenBufferModule, name ? name : "");
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (!g)
        return kRefused;
    LtStatus status = 0;
    LtNat32 w = 0, h = 0;
    status |= Width(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &w);
    status |= Width(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &h);
    g->Fwidth = static_cast<LtInt32>(2 * w + 1);
    g->Fheight = static_cast<LtInt32>(2 * h + 1);
    LtNat32 mode = 0;
    LiShaderGetFlags(shader, 3, &mode);
    const LtNat32 kind = mode & kLiPostprocessKindMask;
    const bool separate = (mode & kLiPostprocessOutputMask) == kLiPostprocessSeparateOutput;
    LtScreenBuffer output = buffer;
    if (separate) {
        output = LiScreenBufferCopy(buffer);
        if (!output)
            return status | kNoMemory;
    }
    const LtInt32 in = RlPostprocessBufferKey(buffer);
    const LtInt32 out = separate ? RlPostprocessBufferKey(output) : in;
    g->Bi = in;
    g->Bo = out;
    s.current = shader;
    s.outputKind = mode & kLiPostprocessOutputMask;
    s.width = w;
    s.height = h;
    LiScreenBufferGetSubImage(buffer, s.subImage);
    s.shaderStatus = 0;
    status |= LiShaderExecuteEntry(shader, 4, nullptr);
    status |= s.shaderStatus;
    if (status == 0) {
        LtData text = RlDataText(name ? name : "");
        LiProgress(0x440802, &text);
        // A nested run may change the globals: they are this shader's again.
        switch (kind) {
        case kLiPostprocessKernel:
            status |= RlPostprocessRunKernel(shader, s.task);
            break;
        case kLiPostprocessPerPixel:
            status |= RlPostprocessPixelTask(shader, s.task);
            break;
        case kLiPostprocessWholeImage:
            g->Bi = in;
            g->Bo = out;
            RlPostprocessEvaluate(shader, s.task);
            break;
        default:
            status |= kRefused;
            break;
        }
        Progress(0x440808);
        status |= s.shaderStatus;
        if (s.statusWord)
            status |= *s.statusWord;
    }
    if (separate) {
        status |= LiScreenBufferCopyContents(buffer, output);
        LiScreenBufferDestroy(output);
        RlPostprocessBufferForget(out);
    }
    RlPostprocessBufferForget(in);
    return status;
}

} // namespace

LtStatus RlPostprocessEvaluate(LtShader shader, LtNat32 entry)
{
    // Compiled post-process entries take the prototype, the shader globals
    // and the instance data; they are called with that type.
    typedef LtStatus (*Evaluation)(LtShaderPrototype, RlShaderGlobals *, void *);
    LtData function{};
    if (LiShaderGetEntry(shader, entry, &function) != 0 || !function.value.func)
        return 0;
    return reinterpret_cast<Evaluation>(function.value.func)(LiShaderGetShaderPrototype(shader),
                                                             LiShaderGetGlobals(), LiShaderGetData(shader));
}

LtScreenBuffer RlPostprocessBuffer(LtInt32 key)
{
    BufferTable &t = Buffers();
    std::lock_guard<std::mutex> hold(t.lock);
    auto found = t.buffers.find(key);
    return found == t.buffers.end() ? nullptr : found->second;
}

LtInt32 RlPostprocessBufferKey(LtScreenBuffer buffer)
{
    BufferTable &t = Buffers();
    std::lock_guard<std::mutex> hold(t.lock);
    // Keys wrap past the largest word back to 1; a key still in use is
    // passed over.
    LtInt32 key = t.next;
    while (t.buffers.count(key))
        key = key == 0x7FFFFFFF ? 1 : key + 1;
    t.next = key == 0x7FFFFFFF ? 1 : key + 1;
    t.buffers[key] = buffer;
    return key;
}

void RlPostprocessBufferForget(LtInt32 key)
{
    BufferTable &t = Buffers();
    std::lock_guard<std::mutex> hold(t.lock);
    t.buffers.erase(key);
}

LtStatus LiPostprocessListSet(LtShaderReference *list)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    if (!list) {
        s->list = nullptr;
        return 0;
    }
    Node *last = Last(list);
    Node *node = last->next;
    for (size_t guard = 0;; ++guard) {
        if (!node || guard >= kLongestList) {
            Post(kRefused, 992, kLiPostprocessModule, "LI_NULL_SHADER");
            return kRefused;
        }
        if (!node->shader) {
            Post(kRefused, 992, kLiPostprocessModule, "LI_NULL_SHADER");
            return kRefused;
        }
        LtNat32 shaderClass = 0;
        const char *name = nullptr;
        if (LiShaderEnquire(node->shader, &shaderClass, &name, nullptr, nullptr) != 0) {
            Post(kRefused, 775, kLiPostprocessModule);
            return kRefused;
        }
        if (shaderClass != kLiPostprocessClass) {
            Post(kRefused, 992, kLiPostprocessModule, name ? name : "");
            return kRefused;
        }
        if (node == last)
            break;
        node = node->next;
    }
    s->list = list;
    return 0;
}

LtShaderReference *LiPostprocessListGet(void)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    return s ? s->list : nullptr;
}

LtStatus RlPostprocessCheckInterrupt(void)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s || !s->interruptTest)
        return 0;
    // The driver's interrupt test answers a status (64 when interrupted).
    if (reinterpret_cast<LtStatus (*)(void)>(s->interruptTest)() == 0)
        return 0;
    // Workers of a farmed run share the root's word.
    if (s->statusWord)
        __atomic_fetch_or(s->statusWord, 0x40u, __ATOMIC_RELAXED);
    return 64;
}

LtStatus RlPostprocessProgress(double percent)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    const LtNat32 task = s ? s->task : 0;
    LtData value = RlDataReal(percent, LtTypeDouble);
    return LiProgress((task << 8) | 0x440004, &value);
}

double RlPostprocessPhotometric(const double *c)
{
    return 47.1 * c[0] + 117.2 * c[1] + 14.7 * c[2];
}

LtStatus RlPostprocessRunList(LtNat32 code)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    if (s->statusWord)
        *s->statusWord = 0;
    LtShaderReference *list = s->list;
    if (!list) {
        Post(kRefused, 737, kLiPostprocessModule);
        return kRefused;
    }
    LtScreenBuffer buffer = LiScreenBufferGet();
    if (!buffer) {
        Post(kRefused, 736, kLiPostprocessModule);
        return kRefused;
    }
    // A shader that runs the list it belongs to would run without end.
    if (Running(list) || t_depth >= kDeepestNesting) {
        Post(kRefused, 809, kRlScreenBufferModule);
        return kRefused;
    }
    t_running[t_depth++] = list;
    const LtNat32 previousTask = s->task;
    s->task = code == 0x440002 ? 3 : 2;
    const LtNat32 task = s->task;
    Progress((task << 8) | 0x440003);
    s->shaderStatus = 0;
    LtData held{};
    const bool remembered = LiControlGet(kCaptureOnly, &held) == 0;
    LtData hold = RlDataNat32(s->displayHeld, LtTypeBoolean);
    LiControlSet(kCaptureOnly, &hold);
    Post(kInformation, 755, kRlScreenBufferModule);

    LtStatus status = 0;
    Node *last = Last(list);
    Node *node = last->next;
    bool finished = false;
    for (size_t guard = 0; node && guard < kLongestList; ++guard) {
        status |= RunShader(*s, node->shader, buffer);
        if (status)
            break;
        if (node == last) {
            finished = true;
            break;
        }
        node = node->next;
    }
    if (!finished && status == 0)
        status = kRefused;
    Post(kInformation, finished ? 756 : 809, kRlScreenBufferModule);
    if (remembered)
        LiControlSet(kCaptureOnly, &held);
    status |= LiScreenBufferDisplay(buffer);
    Progress((task << 8) | 0x440009);
    --t_depth;
    if (t_depth)
        s->task = previousTask;
    else
        RlPostprocessListEnded();
    return status;
}
