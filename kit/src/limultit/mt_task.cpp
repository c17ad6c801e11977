// Tasks: how a job is cut into sub-tasks. A task holds the six operations
// of its kind, a private copy of the caller's data and the kind's state.
// The built-in kinds are image strips (horizontal split and horizontal
// stripes share their operations) and the items of a primitive list.
#include "limemman.h"
#include "mt_vars.h"

#include <cstring>

struct RlMultiThreadTask
{
    LtMultiThreadTaskCreateFunc create;
    LtMultiThreadTaskDestroyFunc destroy;
    LtMultiThreadTaskFinishedFunc finished;
    LtMultiThreadTaskNextFunc next;
    LtMultiThreadTaskResetFunc reset;
    LtMultiThreadTaskViableFunc viable;
    void *data;
    LtNat32 size;
    void *state;
};

// The current view's sub-image (the view module's service).
extern "C" LtStatus LiViewGetSubImage(LtMultiThreadRect *out);

namespace
{

// Image tasks. As created, the strip height is the whole rectangle's, so a
// job is one sub-task covering the rectangle.
struct ImageState
{
    LtMultiThreadRect rect;
    LtNat32 first;
    LtNat32 last;
    LtNat32 height;
};

LtStatus ImageCreate(const void *data, void **state)
{
    *state = nullptr;
    auto *s = static_cast<ImageState *>(LiAllocate(sizeof(ImageState)));
    if (!s)
        return 2;
    std::memcpy(&s->rect, data, sizeof(LtMultiThreadRect));
    s->first = static_cast<LtNat32>(s->rect.top);
    s->height = static_cast<LtNat32>(s->rect.bottom) - s->first + 1;
    s->last = s->first + s->height - 1;
    *state = s;
    // A rectangle over every one of the 2^32 rows has height 0 in a word;
    // its strips would never advance.
    if (s->height == 0)
        return 2;
    return 0;
}

void ImageDestroy(void *state)
{
    LiDeallocate(state);
}

// Rows compare as unsigned, so a rectangle whose bottom lies above its top
// gives no sub-task.
int ImageFinished(void *state)
{
    auto *s = static_cast<ImageState *>(state);
    return !s || static_cast<LtNat32>(s->rect.bottom) < s->first;
}

LtStatus ImageNext(void *subTask, LtNat32 *size, void *state)
{
    auto *s = static_cast<ImageState *>(state);
    auto bottom = static_cast<LtNat32>(s->rect.bottom);
    LtMultiThreadRect out{s->rect.left, s->rect.right, static_cast<LtInt32>(s->first), 0};
    if (s->last < bottom)
        out.bottom = static_cast<LtInt32>(s->last);
    else if (s->first > s->last)
        return 2;
    else
        out.bottom = static_cast<LtInt32>(bottom);
    std::memcpy(subTask, &out, sizeof out);
    s->first += s->height;
    s->last += s->height;
    // The size of the rectangle written, so that a caller copying it never
    // reads past it.
    *size = sizeof out;
    return 0;
}

void ImageReset(void *state)
{
    auto *s = static_cast<ImageState *>(state);
    s->first = static_cast<LtNat32>(s->rect.top);
    s->last = s->first + s->height - 1;
}

int ImageViable(void *state)
{
    auto *s = static_cast<ImageState *>(state);
    RlMultiThreadState *st = RlMultiThreadCurrent();
    LtNat32 minimum = st ? st->minimumTaskHeight : 4;
    // A rectangle whose bottom lies above its top has a height that wrapped
    // in the word; it holds no rows at all.
    bool rows = static_cast<LtNat32>(s->rect.bottom) >= static_cast<LtNat32>(s->rect.top);
    return rows && s->height >= minimum;
}

LtFunc ImageKind(LtNat32 code)
{
    switch (code) {
    case 0x520004:
        return reinterpret_cast<LtFunc>(ImageCreate);
    case 0x520005:
        return reinterpret_cast<LtFunc>(ImageDestroy);
    case 0x520006:
        return reinterpret_cast<LtFunc>(ImageFinished);
    case 0x520007:
        return reinterpret_cast<LtFunc>(ImageNext);
    case 0x520008:
        return reinterpret_cast<LtFunc>(ImageReset);
    case 0x520009:
        return reinterpret_cast<LtFunc>(ImageViable);
    default:
        return nullptr;
    }
}

// Primitive-list tasks: the data is the address of the list reference, the
// first element of a ring; a sub-task is one item. An empty list (no first
// element) is finished from the start.
struct ListState
{
    LtMultiThreadRingElement *first;
    bool done;
    LtMultiThreadRingElement *cursor;
};

LtStatus ListCreate(const void *data, void **state)
{
    *state = nullptr;
    auto *s = static_cast<ListState *>(LiAllocate(sizeof(ListState)));
    if (!s)
        return 2;
    LtMultiThreadRingElement *const *list = nullptr;
    std::memcpy(&list, data, sizeof list);
    s->first = list ? *list : nullptr;
    s->cursor = s->first;
    s->done = s->first == nullptr;
    *state = s;
    return 0;
}

int ListFinished(void *state)
{
    auto *s = static_cast<ListState *>(state);
    return !s || s->done;
}

LtStatus ListNext(void *subTask, LtNat32 *size, void *state)
{
    auto *s = static_cast<ListState *>(state);
    if (s->done || !s->cursor)
        return 2;
    void *item = s->cursor->item;
    std::memcpy(subTask, &item, sizeof item);
    s->cursor = s->cursor->next;
    *size = sizeof item;
    if (!s->cursor || s->cursor == s->first)
        s->done = true;
    return 0;
}

void ListReset(void *state)
{
    auto *s = static_cast<ListState *>(state);
    s->cursor = s->first;
    s->done = s->first == nullptr;
}

// Worth farming while items are left.
int ListViable(void *state)
{
    auto *s = static_cast<ListState *>(state);
    return !s->done && s->cursor != nullptr;
}

LtFunc ListKind(LtNat32 code)
{
    switch (code) {
    case 0x520004:
        return reinterpret_cast<LtFunc>(ListCreate);
    case 0x520005:
        return reinterpret_cast<LtFunc>(ImageDestroy);
    case 0x520006:
        return reinterpret_cast<LtFunc>(ListFinished);
    case 0x520007:
        return reinterpret_cast<LtFunc>(ListNext);
    case 0x520008:
        return reinterpret_cast<LtFunc>(ListReset);
    case 0x520009:
        return reinterpret_cast<LtFunc>(ListViable);
    default:
        return nullptr;
    }
}

void SetCurrent(RlMultiThreadTask *task)
{
    if (RlMultiThreadState *st = RlMultiThreadCurrent())
        st->currentTask = task;
}

} // namespace

RlMultiThreadTask *LiMultiThreadTaskCreate(LtMultiThreadTaskQueryFunc kind, const void *data, LtNat32 size)
{
    SetCurrent(nullptr);
    if (!kind || (size && !data))
        return nullptr;
    auto *task = static_cast<RlMultiThreadTask *>(LiAllocate(sizeof(RlMultiThreadTask)));
    if (!task)
        return nullptr;
    std::memset(task, 0, sizeof(RlMultiThreadTask));
    task->create = reinterpret_cast<LtMultiThreadTaskCreateFunc>(kind(0x520004));
    task->destroy = reinterpret_cast<LtMultiThreadTaskDestroyFunc>(kind(0x520005));
    task->finished = reinterpret_cast<LtMultiThreadTaskFinishedFunc>(kind(0x520006));
    task->next = reinterpret_cast<LtMultiThreadTaskNextFunc>(kind(0x520007));
    task->reset = reinterpret_cast<LtMultiThreadTaskResetFunc>(kind(0x520008));
    task->viable = reinterpret_cast<LtMultiThreadTaskViableFunc>(kind(0x520009));
    // A kind missing an operation cannot run a job.
    if (!task->create || !task->destroy || !task->finished || !task->next || !task->reset || !task->viable) {
        LiDeallocate(task);
        return nullptr;
    }
    if (size) {
        task->data = LiAllocate(size);
        if (!task->data) {
            LiDeallocate(task);
            return nullptr;
        }
        std::memcpy(task->data, data, size);
    }
    task->size = size;
    if (task->create(task->data, &task->state) & 2) {
        task->destroy(task->state);
        LiDeallocate(task->data);
        LiDeallocate(task);
        return nullptr;
    }
    SetCurrent(task);
    return task;
}

RlMultiThreadTask *LiMultiThreadTaskImageHSplit(const LtMultiThreadRect *rectangle)
{
    if (!rectangle) {
        SetCurrent(nullptr);
        return nullptr;
    }
    return LiMultiThreadTaskCreate(ImageKind, rectangle, sizeof(LtMultiThreadRect));
}

RlMultiThreadTask *LiMultiThreadTaskImageHStripe(const LtMultiThreadRect *rectangle)
{
    return LiMultiThreadTaskImageHSplit(rectangle);
}

RlMultiThreadTask *LiMultiThreadTaskPrimitiveList(LtMultiThreadRingElement *const *list)
{
    return LiMultiThreadTaskCreate(ListKind, &list, sizeof list);
}

LtStatus LiMultiThreadTaskDestroy(RlMultiThreadTask *task)
{
    if (!task)
        return 0;
    task->destroy(task->state);
    LiDeallocate(task->data);
    LiDeallocate(task);
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (st && st->currentTask == task)
        st->currentTask = nullptr;
    return 0;
}

LtStatus LiMultiThreadTaskReset(RlMultiThreadTask *task)
{
    if (task)
        task->reset(task->state);
    return 0;
}

LtStatus LiMultiThreadTaskNext(void *subTask, LtNat32 *size, RlMultiThreadTask *task)
{
    if (size)
        *size = 0;
    if (!task)
        return 0;
    if (!subTask || !size)
        return 0x20000012;
    return task->next(subTask, size, task->state);
}

int LiMultiThreadTaskFinished(RlMultiThreadTask *task)
{
    return task ? task->finished(task->state) : 1;
}

int LiMultiThreadTaskViable(RlMultiThreadTask *task)
{
    return task ? task->viable(task->state) : 0;
}

LtStatus LiMultiThreadTaskGetSubimage(RlMultiThreadTask *task, LtMultiThreadRect *out)
{
    if (!out)
        return 0x20000012;
    if (!task)
        if (RlMultiThreadState *st = RlMultiThreadCurrent())
            task = st->currentTask;
    if (!task) {
        // The whole view's sub-image, when a view module is present.
        std::memset(out, 0, sizeof *out);
        LiViewGetSubImage(out);
        return 0;
    }
    // The caller's rectangle holds image data; other kinds copy what fits.
    std::memcpy(out, task->data, task->size < sizeof *out ? task->size : sizeof *out);
    return 0;
}

void RlMultiThreadTaskCut(RlMultiThreadTask *task, LtNat32 parts, LtNat32 minimum)
{
    if (!task || task->next != ImageNext || !task->state)
        return;
    auto *s = static_cast<ImageState *>(task->state);
    const LtNat32 rows = static_cast<LtNat32>(s->rect.bottom) - static_cast<LtNat32>(s->rect.top) + 1;
    if (rows == 0)
        return;
    LtNat32 strip = parts > 1 ? rows / parts + (rows % parts != 0) : rows;
    if (strip < minimum)
        strip = minimum;
    if (strip == 0 || strip > rows)
        strip = rows;
    s->height = strip;
    ImageReset(s);
}
