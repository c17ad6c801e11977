// The two passes that render as well as post-process. Render & Postprocess
// (execute 0x440004) renders the current view with the chosen render pass
// and runs the chosen post-process pass over the result. Field (execute
// 0x440005) makes two images from two views or two ready buffers, filters
// each and weaves them into one frame with the module's "interlace"
// shader: the fields of a video frame or the eyes of a stereo pair.
#include "lishader.h"
#include "liview.h"
#include "pp_state.h"
#include "sb_vars.h"
#include "si_slist.h"

#include <cstdint>

namespace
{

// Drives two compound passes over the shared RlPostprocessState: one renders and post-processes a
// single buffer, the other prepares two fields and weaves them. Both follow the same frame: check
// sizes, save the task and the display hold, run nested LiExecute passes, then restore, display
// and free what they made. The field pass relies on the two module shaders, which
// RlPostprocessFieldShadersCreate must have built beforehand. Nested runs use the same global
// list, view and current buffer, so the order of saving and restoring matters throughout.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kNoPass = 0x440000, kFullList = 0x440002;
constexpr LtNat32 kCaptureOnly = 0x450064, kResolution = 0x450013;
constexpr LtNat32 kStoredOnly = 0xC0012, kFirstField = 0xC0001, kSecondField = 0xC0002;
constexpr LtNat32 kHalfFields = 0x440005, kRendererFields = 0x440006;

// The built-in field filter, normalised by the kernel evaluation.
constexpr double kFieldKernel[9] = {1.0, 9.5, 1.0, 13.0, 43.0, 13.0, 1.0, 9.5, 1.0};

// Either both are set or both are null once RlPostprocessFieldShadersCreate returns; a half-built
// pair is destroyed there.
LtShader g_matrix = nullptr, g_interlace = nullptr;

void Progress(LtNat32 code)
{
    LtData none{};
    LiProgress(code, &none);
}

// Falls back to the pass-through shader when the name is not registered, so null here means that
// creation itself failed.
LtShader MakeShader(const char *name)
{
    if (RlShaderPrototypeExists(kLiPostprocessClass, name))
        return LiShaderCreate(kLiPostprocessClass, name);
    return LiShaderCreate(kLiPostprocessClass, "none");
}

LtStatus SetResolution(LtScreenBuffer b, LtNat32 width, LtNat32 height)
{
    // Both sizes go through one control as a pointer to this local pair, which lives only until
    // the function returns.
    LtNat32 size[2] = {width, height};
    LtData pair{};
    pair.type = kRlSbNat32Ptr;
    pair.value.ptr = size;
    return LiScreenBufferSetControl(b, kResolution, &pair);
}

// A new screen buffer of the size with the colour plane, or none.
LtScreenBuffer NewBuffer(LtNat32 width, LtNat32 height, LtStatus *status)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    if (!b) {
        *status |= kNoMemory;
        return nullptr;
    }
    // The resolution comes before the allocation, which needs the size. If either step fails the
    // buffer is destroyed here, so the caller owns a complete buffer or gets null with the error
    // merged into status.
    LtStatus s = SetResolution(b, width, height);
    if (s == 0)
        s = LiScreenBufferAllocateData(b, LI_SCREEN_BUFFER_COLOUR);
    if (s) {
        LiScreenBufferDestroy(b);
        *status |= s;
        return nullptr;
    }
    return b;
}

// The display hold of the module's own runs, put back at the end.
struct DisplayHold
{
    // Meaningful only while remembered is true, that is, after the old value was read
    // successfully.
    LtData kept{};
    bool remembered = false;
    void Hold(const RlPostprocessState &s)
    {
        remembered = LiControlGet(kCaptureOnly, &kept) == 0;
        LtData hold = RlDataNat32(s.displayHeld, LtTypeBoolean);
        LiControlSet(kCaptureOnly, &hold);
    }
    LtStatus Restore()
    {
        // A second call does nothing and answers 0. RlPostprocessRenderFields depends on this: it
        // restores before displaying and again in its finish step.
        if (!remembered)
            return 0;
        remembered = false;
        return LiControlSet(kCaptureOnly, &kept);
    }
};

// The module's controls and list as the pass found them.
struct Controls
{
    // A full copy taken at construction, though Restore writes back only the listed members. The
    // task is not among them; the pass puts that back itself.
    RlPostprocessState saved;
    explicit Controls(const RlPostprocessState &s) : saved(s) {}
    void Restore(RlPostprocessState &s) const
    {
        s.lightFlareScale = saved.lightFlareScale;
        s.lightFlareKinds = saved.lightFlareKinds;
        s.renderPass = saved.renderPass;
        s.postprocessPass = saved.postprocessPass;
        s.displayHeld = saved.displayHeld;
        s.fieldOrder = saved.fieldOrder;
        s.fieldMode = saved.fieldMode;
        s.firstBuffer = saved.firstBuffer;
        s.secondBuffer = saved.secondBuffer;
        s.firstView = saved.firstView;
        s.secondView = saved.secondView;
        s.fieldFilter = saved.fieldFilter;
        s.list = saved.list;
    }
};

// Stops at the first failing query, so the outputs may be partly written and count only when the
// answer is 0.
LtStatus BufferSize(LtScreenBuffer b, LtNat32 *width, LtNat32 *height, LtNat32 *sub)
{
    LtData v{};
    if (LtStatus status = LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v))
        return status;
    *width = v.value.n32;
    if (LtStatus status = LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v))
        return status;
    *height = v.value.n32;
    return LiScreenBufferGetSubImage(b, sub);
}

LtStatus ViewSize(LtView view, LtNat32 *width, LtNat32 *height, double *aspect, LtNat32 *sub)
{
    if (LtStatus status = LiViewGetResolution(view, width, height, aspect))
        return status;
    return LiViewGetSubImage(view, sub);
}

// Runs the render pass, in the renderer's field mode with its stored-only
// control set for the field and put back after.
LtStatus RenderField(const RlPostprocessState &s, LtNat32 field)
{
    // The stored-only control is touched only in the kRendererFields mode and only if its old
    // value could be read; otherwise the render pass runs as it is.
    LtData kept{};
    const bool switched = s.fieldMode == kRendererFields && LiControlGet(kStoredOnly, &kept) == 0;
    if (switched) {
        LtData mode = RlDataNat32(field, LtTypeEnum);
        LiControlSet(kStoredOnly, &mode);
    }
    LtStatus status = LiExecute(s.renderPass);
    if (switched)
        status |= LiControlSet(kStoredOnly, &kept);
    return status;
}

// Runs a one-shader list over the buffer.
LtStatus RunOne(LtShader shader, LtScreenBuffer buffer)
{
    // The list is emptied before the reference is destroyed, so the module never holds a freed
    // entry. The caller's list and current buffer are not put back here; the field pass does that
    // when it finishes.
    LtShaderReference *one = LiShaderReferenceCreate(shader);
    if (!one)
        return kNoMemory;
    LtStatus status = LiPostprocessListSet(one);
    status |= LiScreenBufferSet(buffer);
    if (status == 0)
        status |= LiExecute(kFullList);
    LiPostprocessListSet(nullptr);
    LiShaderReferenceDestroy(one, 0);
    return status;
}

bool FilterOff(void *filter)
{
    // A pointer with all bits set means no filtering. The 32-bit form is accepted as well, for a
    // -1 that was widened without its sign on a 64-bit platform. Null is different: it selects the
    // default filter.
    const auto bits = reinterpret_cast<uintptr_t>(filter);
    return bits == UINTPTR_MAX || bits == 0xFFFFFFFFu;
}

} // namespace

LtStatus RlPostprocessFieldShadersCreate()
{
    if (g_matrix && g_interlace)
        return 0;
    g_matrix = MakeShader("matrix");
    g_interlace = MakeShader("interlace");
    // Null makes the field pass choose its default filter.
    if (RlPostprocessState *s = RlPostprocessStateGet())
        s->fieldFilter = nullptr;
    if (!g_matrix || !g_interlace) {
        RlPostprocessFieldShadersDestroy();
        return kNoMemory;
    }
    return 0;
}

void RlPostprocessFieldShadersDestroy()
{
    if (g_matrix)
        LiShaderDestroy(g_matrix);
    if (g_interlace)
        LiShaderDestroy(g_interlace);
    // Clearing both makes a repeated call do nothing and lets the shaders be created again.
    g_matrix = g_interlace = nullptr;
}

LtStatus RlPostprocessRenderAndPostprocess()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    LtNat32 width = 0, height = 0;
    double aspect = 1;
    if (LtStatus status = LiViewGetResolution(LiViewGet(), &width, &height, &aspect))
        return status;
    LtStatus status = 0;
    LtScreenBuffer buffer = LiScreenBufferGet();
    LtScreenBuffer made = nullptr;
    // Without a current buffer a temporary one is made and owned here; an existing one is resized
    // to the view and stays the caller's.
    if (!buffer) {
        made = buffer = NewBuffer(width, height, &status);
        if (!buffer)
            return status;
    } else if ((status = SetResolution(buffer, width, height)) != 0) {
        return status;
    }
    const LtNat32 previousTask = s->task;
    s->task = 5;
    Progress(0x440503);
    status |= LiScreenBufferSet(buffer);
    DisplayHold hold;
    hold.Hold(*s);
    if (status == 0) {
        // Post-processing runs only over a render that answered exactly 0.
        status |= LiExecute(s->renderPass);
        if (status == 0)
            status |= LiExecute(s->postprocessPass);
    }
    status |= hold.Restore();
    // Only bit 2 of the status suppresses the display. Both kRefused (low byte 0x12) and kNoMemory
    // (low byte 0x06) contain it, while a status of 1 would still be displayed.
    if (!(status & 2))
        status |= LiScreenBufferDisplay(buffer);
    if (made) {
        // Detached first, so that the current buffer is never one that has been destroyed.
        LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(made);
    }
    // Set again for the closing progress code, whatever the nested runs left in it, before the
    // caller's task returns.
    s->task = 5;
    Progress(0x440509);
    s->task = previousTask;
    return status;
}

LtStatus RlPostprocessRenderFields()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    const bool half = s->fieldMode == kHalfFields;
    const bool render = s->renderPass != kNoPass;
    LtNat32 w1 = 0, h1 = 0, w2 = 0, h2 = 0, sub1[4] = {}, sub2[4] = {};
    double aspect = 1, aspect2 = 1;
    LtStatus status = 0;
    // Without a render pass the sizes come from the two ready buffers, otherwise from the two
    // views.
    if (!render) {
        status = BufferSize(static_cast<LtScreenBuffer>(s->firstBuffer), &w1, &h1, sub1);
        if (status == 0)
            status = BufferSize(static_cast<LtScreenBuffer>(s->secondBuffer), &w2, &h2, sub2);
    } else {
        status = ViewSize(static_cast<LtView>(s->firstView), &w1, &h1, &aspect, sub1);
        if (status == 0)
            status = ViewSize(static_cast<LtView>(s->secondView), &w2, &h2, &aspect2, sub2);
    }
    if (status)
        return status;
    // The weave combines the fields row by row, so resolution and sub-image must agree exactly.
    if (w1 != w2 || h1 != h2 || sub1[0] != sub2[0] || sub1[1] != sub2[1] || sub1[2] != sub2[2] ||
        sub1[3] != sub2[3])
        return kRefused;
    const LtNat32 W = w1;
    LtNat32 rows = h1;
    LtView views[2] = {static_cast<LtView>(s->firstView), static_cast<LtView>(s->secondView)};
    // Half-resolution fields render from copies of the views, freed here.
    LtView copies[2] = {nullptr, nullptr};
    auto freeCopies = [&] {
        for (LtView &v : copies)
            if (v) {
                LiViewDestroy(v);
                v = nullptr;
            }
    };
    if (half && render) {
        // Rounded up, so an odd height loses no row: 485 rows give fields of 243, and the woven
        // output has 486. Of the sub-image only the row limits are halved, so 0 to 484 becomes 0
        // to 242, again 243 rows.
        rows = (h1 + 1) / 2;
        const LtNat32 halved[4] = {sub1[0], sub1[1], sub1[2] / 2, sub1[3] / 2};
        for (int i = 0; i < 2; ++i) {
            // Working on copies leaves the application's views unchanged; a view that was not
            // given is replaced by a newly created one.
            copies[i] = views[i] ? LiViewCopy(views[i]) : LiViewCreate();
            if (!copies[i]) {
                freeCopies();
                return kNoMemory;
            }
            status |= LiViewSetResolution(copies[i], W, rows, aspect / 2);
            status |= LiViewSetSubImage(copies[i], halved);
            views[i] = copies[i];
        }
        if (status) {
            freeCopies();
            return status;
        }
    }
    const LtNat32 previousTask = s->task;
    s->task = 6;
    Progress(0x440603);
    // Taken before any nested run, because those runs and RunOne replace the list and may change
    // the other controls.
    const Controls controls(*s);
    LtScreenBuffer current = LiScreenBufferGet();
    DisplayHold hold;
    hold.Hold(*s);

    // Only buffers created by this pass: slots 0 and 1 for the fields, 2 for the output. Buffers
    // supplied by the application never enter it, so finish does not destroy them.
    LtScreenBuffer made[3] = {nullptr, nullptr, nullptr};
    // Every return from here on must go through this, or the hold, controls, current buffer, view
    // copies and task would stay altered. The current buffer is put back before the made ones are
    // destroyed.
    auto finish = [&](LtStatus answer) {
        answer |= hold.Restore();
        controls.Restore(*s);
        LiScreenBufferSet(current);
        for (LtScreenBuffer b : made)
            if (b)
                LiScreenBufferDestroy(b);
        freeCopies();
        s->task = 6;
        Progress(0x440609);
        s->task = previousTask;
        return answer;
    };
    LtScreenBuffer fields[2] = {static_cast<LtScreenBuffer>(s->firstBuffer),
                                static_cast<LtScreenBuffer>(s->secondBuffer)};
    for (int i = 0; i < 2; ++i)
        if (!fields[i]) {
            fields[i] = made[i] = NewBuffer(W, rows, &status);
            if (!fields[i])
                return finish(status);
        }
    // The weave goes into the buffer that was current on entry, or into a temporary one if there
    // was none.
    LtScreenBuffer output = current;
    if (!output && !(output = made[2] = NewBuffer(W, half ? 2 * rows : rows, &status)))
        return finish(status);
    if ((status = SetResolution(output, W, half ? 2 * rows : rows)) != 0)
        return finish(status);

    if (render) {
        LtView before = LiViewGet();
        for (int i = 0; i < 2 && status == 0; ++i) {
            // A buffer supplied by the application is resized to the field size too, before the
            // render fills it.
            status |= SetResolution(fields[i], W, rows);
            status |= LiScreenBufferSet(fields[i]);
            status |= LiViewSet(views[i]);
            if (status == 0)
                status |= RenderField(*s, i == 0 ? kFirstField : kSecondField);
        }
        // The view is put back before the status is examined, so a failed render does not leave a
        // field's view current.
        LiViewSet(before);
        if (status)
            return finish(status);
    }
    // Each field is post-processed on its own before the weave, under its own view when it has
    // one, so passes that consult the current view match the field.
    if (s->list && s->postprocessPass != kNoPass) {
        LtView before = LiViewGet();
        for (int i = 0; i < 2 && status == 0; ++i) {
            status |= LiScreenBufferSet(fields[i]);
            if (views[i])
                status |= LiViewSet(views[i]);
            if (status == 0)
                status |= LiExecute(s->postprocessPass);
        }
        LiViewSet(before);
        if (status)
            return finish(status);
    }
    if (!FilterOff(s->fieldFilter)) {
        LtShader filter = static_cast<LtShader>(s->fieldFilter);
        LtShader own = nullptr;
        // With no filter set, half-height fields get a temporary 3 by 3 kernel, while full-height
        // fields use the module's matrix shader with its default arguments.
        if (!filter && half) {
            own = filter = LiShaderCreate(kLiPostprocessClass, "matrix");
            if (own) {
                // The matrix shader keeps the pointer it is given and reads the weights during
                // evaluation, so the kernel must outlive the runs; kFieldKernel has static
                // storage.
                const LtData three = RlDataNat32(3, LtTypeInt32), kernel = RlDataPointer(kFieldKernel);
                status |= LiShaderSetArg(own, "rows", &three);
                status |= LiShaderSetArg(own, "columns", &three);
                status |= LiShaderSetArg(own, "matrix", &kernel);
            } else {
                status |= kNoMemory;
            }
        } else if (!filter) {
            filter = g_matrix;
        }
        for (int i = 0; i < 2 && status == 0 && filter; ++i)
            status |= RunOne(filter, fields[i]);
        // Destroyed only after both fields are filtered; a filter set by the application is left
        // alone.
        if (own)
            LiShaderDestroy(own);
    }
    if (status == 0) {
        if (!g_interlace) {
            status |= kRefused;
        } else {
            const LtData first = RlDataPointer(fields[0]), second = RlDataPointer(fields[1]);
            const LtData halfValue = RlDataNat32(half ? 1 : 0, LtTypeBoolean);
            status |= LiShaderSetArg(g_interlace, "buffer1", &first);
            status |= LiShaderSetArg(g_interlace, "buffer2", &second);
            status |= LiShaderSetArg(g_interlace, "half resolution", &halfValue);
            if (status == 0)
                status |= RunOne(g_interlace, output);
            // The module's shader keeps no buffer beyond the pass.
            const LtData none = RlDataPointer(nullptr);
            LiShaderSetArg(g_interlace, "buffer1", &none);
            LiShaderSetArg(g_interlace, "buffer2", &none);
        }
    }
    // The renders' and the weave's statuses are the answer, with the
    // restoring of the display hold.
    const LtStatus restored = hold.Restore();
    status |= restored;
    // Displaying depends on the hold being restored, not on the collected status: after a failed
    // filter or weave the output is still displayed, and the error is returned.
    if (restored == 0)
        status |= LiScreenBufferDisplay(output);
    return finish(status);
}
