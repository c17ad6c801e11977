// The driver framework: creating drivers from their entry functions, the
// driver list, the current driver and its working copy, the enable list
// that the multiple driver forwards to, the driver stack, and the callback
// and control access of each driver.
#include "dr_drivr.h"

#include "limemman.h"
#include "ss_entry.h"

#include <cstring>
#include <new>

namespace
{

// Both codes have bit 2 set in their low byte (0x12 and 0x06), so tests such as `status & 2` in
// LiDriverCreate count them as failures.
constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;

// Stands in for a control routine the entry does not supply, so callers need no null check; the 2
// makes each control look unsupported.
LtStatus AnswerTwo(LtNat32, const LtData *)
{
    return 2;
}
LtStatus AnswerTwoGet(LtNat32, LtData *)
{
    return 2;
}
LtStatus NoCallBacks(int set, LtNat32, LtFunc *function)
{
    if (!set && function)
        *function = nullptr;
    return 258;
}

// Asks the entry for a function; none when it does not answer one.
LtFunc AskFunction(LtEntryFunc entry, LtNat32 query)
{
    LtData answer{};
    if (entry(query, &answer) != 0 || answer.type != LtTypeFunc)
        return nullptr;
    return answer.value.func;
}

bool IsBuiltIn(const RlDriverState *s, const _LtDriver *d)
{
    // The null test matters because the image and multiple drivers may themselves be null when
    // their creation failed, and a null argument would then match them.
    return d && (d == s->nul || d == s->img || d == s->mul);
}

// Compares addresses only and does not read through d, so a pointer to a record that is no longer
// listed is simply not found.
bool InList(const RlDriverState *s, const _LtDriver *d)
{
    for (const _LtDriver *n = s->list; n; n = n->next)
        if (n == d)
            return true;
    return false;
}

// The real record a call names: the working copy stands for its source.
_LtDriver *Real(RlDriverState *s, _LtDriver *d)
{
    return d == &s->working ? s->working.source : d;
}

// The kit learns of a driver change (its modules fetch the driver's
// functions again) where it may update; a farm worker taking the farmer's
// driver in its own context needs no update.
void Notify()
{
    RlSystemUpdateAfterChange();
}

// Copies the driver's record into the working copy and makes it current.
void TakeWorkingCopy(RlDriverState *s, _LtDriver *d)
{
    // Holds off callback changes from other contexts during the copy. The lock pointer is copied
    // too, so the working copy and its record are guarded by the same mutex. next and source are
    // set after the assignment, which would overwrite them.
    std::lock_guard<std::recursive_mutex> guard(*d->lock);
    s->working = *d;
    s->working.next = nullptr;
    s->working.source = d;
    s->current = d;
}

// Calls a driver's DisplayBegin or DisplayEnd with the driver pushed: 2
// when the stack cannot grow.
LtStatus CallDisplay(_LtDriver *d, LtNat32 code)
{
    if (!RlDriverPush(d))
        return 2;
    // The DisplayBegin type is used for both codes, so the two slots must keep the same signature
    // without arguments. An empty slot counts as success.
    auto f = reinterpret_cast<RlDrvSlot<kRlDrvDisplayBegin>::type>(RlDriverSlot(d, code));
    LtStatus status = f ? f() : 0;
    RlDriverPop();
    return status;
}

// Marks a record inactive, in the working copy as well when it is current.
void SetActive(RlDriverState *s, _LtDriver *d, bool active)
{
    if (!d)
        return;
    d->active = active;
    if (s->working.source == d)
        s->working.active = active;
}

// Ends the enable list: every listed driver other than `keep` is set aside.
// Answers whether `keep` was listed.
bool Dissolve(RlDriverState *s, _LtDriver *keep)
{
    // `keep` is neither ended nor marked inactive, which lets LiDriverSet make it current without
    // a second DisplayBegin.
    bool listed = false;
    for (_LtDriver *d : s->enabled) {
        if (d == keep) {
            listed = true;
            continue;
        }
        // During termination the drivers are only marked inactive; their display routines are not
        // called any more.
        if (!s->terminating)
            CallDisplay(d, kRlDrvDisplayEnd);
        SetActive(s, d, false);
    }
    s->enabled.clear();
    s->hasEnableList = false;
    if (s->mul) {
        if (!s->terminating)
            CallDisplay(s->mul, kRlDrvDisplayEnd);
        SetActive(s, s->mul, false);
    }
    return listed;
}

} // namespace

bool RlDriverHasSlot(LtNat32 code)
{
    // Slots are indexed by the low byte of the code, so a code outside this range would hit a slot
    // that belongs to another: 0x1A0433 and 0x1A0033 both give 0x33. Image read is left out
    // because the module state holds it.
    return code >= kRlDrvDisplayBegin && code <= kRlDrvScanRGBANat8 && code != 0x1A0014 &&
           code != kRlDrvImageRead;
}

RlDriverState *RlDriverStateGet()
{
    return static_cast<RlDriverState *>(LiContext(kRlDriverModule));
}

_LtDriver *RlDriverTop()
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return nullptr;
    return s->stack.empty() ? &s->working : s->stack.back();
}

bool RlDriverPush(_LtDriver *driver)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return false;
    try {
        // Grows in steps of five, for example from 5 to 10. When memory runs out the stack is
        // unchanged and the answer is false, and the caller must then not call RlDriverPop, which
        // would remove someone else's entry.
        if (s->stack.size() == s->stack.capacity())
            s->stack.reserve(s->stack.capacity() + 5);
        s->stack.push_back(driver);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

void RlDriverPop()
{
    RlDriverState *s = RlDriverStateGet();
    if (s && !s->stack.empty())
        s->stack.pop_back();
}

// Null stands for this context's working copy, not for the record behind it.
_LtDriver *RlDriverResolve(_LtDriver *driver)
{
    if (driver)
        return driver;
    RlDriverState *s = RlDriverStateGet();
    return s ? &s->working : nullptr;
}

LtFunc RlDriverSlot(const _LtDriver *driver, LtNat32 code)
{
    if (!driver || !RlDriverHasSlot(code))
        return nullptr;
    if (!driver->lock)
        return driver->slots[code & 0xFF];
    // The lock covers only the read; the caller runs the function after it is released. It must be
    // recursive, since a driver's control routine runs with the lock held and may ask for a slot
    // itself.
    std::lock_guard<std::recursive_mutex> guard(*driver->lock);
    return driver->slots[code & 0xFF];
}

// The code must already have passed RlDriverHasSlot, as both callers check. A store through the
// working copy reaches the record too, except in a child; a store to a record also reaches the
// working copy when that was taken from it, so the two stay in step.
void RlDriverStore(_LtDriver *driver, LtNat32 code, LtFunc function)
{
    RlDriverState *s = RlDriverStateGet();
    _LtDriver *real = s ? Real(s, driver) : driver;
    auto store = [&](_LtDriver *d) {
        d->slots[code & 0xFF] = function;
        // A new ImageBegin from outside has not been called yet, so the begun mark is cleared;
        // putting in the wrapper leaves the mark alone.
        if (code == kRlDrvImageBegin && function != RlDriverImageBeginWrapper())
            d->image_begun = false;
    };
    std::unique_lock<std::recursive_mutex> guard;
    if (driver->lock)
        guard = std::unique_lock<std::recursive_mutex>(*driver->lock);
    // A worker's context (a child) takes callbacks on its working copy
    // for itself: the driver's record is every context's, and a worker's
    // relays written there would outlive the worker and take the lines of
    // every later render.
    const bool ownCopy = s && s->child && driver == &s->working;
    if (real && !ownCopy)
        store(real);
    if (s && (driver == &s->working || (real && s->working.source == real)))
        store(&s->working);
}

void RlDriverPost(LtStatus status, LtNat32 message, std::initializer_list<const char *> texts)
{
    LiDiagnosticBegin(status, message, kRlDriverModule);
    // A null text becomes an empty string, so the texts after it keep their places in the message.
    for (const char *t : texts)
        LiDiagnosticString(t ? t : "");
    LiDiagnosticEnd();
}

LtDriver LiDriverCreate(LtEntryFunc entry)
{
    RlDriverState *s = RlDriverStateGet();
    if (!entry || !s)
        return nullptr;
    auto *d = static_cast<_LtDriver *>(LiAllocate(sizeof(_LtDriver)));
    if (!d)
        return nullptr;
    // The record comes from plain allocation and no constructor runs, so zeroing is what makes its
    // pointers null. For the same reason the mutex is made separately and deleted by hand.
    std::memset(static_cast<void *>(d), 0, sizeof(_LtDriver));
    d->lock = new (std::nothrow) std::recursive_mutex;
    if (!d->lock) {
        LiDeallocate(d);
        return nullptr;
    }
    d->entry = entry;
    d->control_get = reinterpret_cast<LtControlGetFunc>(AskFunction(entry, 2));
    d->control_set = reinterpret_cast<LtControlSetFunc>(AskFunction(entry, 1));
    d->callbacks = reinterpret_cast<LtCallBackFunc>(AskFunction(entry, 12));
    // After these three fallbacks the routines are non-null for the record's whole life, and the
    // code below calls them without a check.
    if (!d->control_get)
        d->control_get = AnswerTwoGet;
    if (!d->control_set)
        d->control_set = AnswerTwo;
    if (!d->callbacks)
        d->callbacks = NoCallBacks;

    LtData capability{};
    if (d->control_get(kLiControlDriverCapability, &capability) == 0)
        d->capability = capability.value.n32;
    for (LtNat32 code = kRlDrvDisplayBegin; code <= kRlDrvScanRGBANat8; ++code) {
        if (!RlDriverHasSlot(code))
            continue;
        LtFunc f = nullptr;
        if (d->callbacks(0, code, &f) != 0)
            f = nullptr;
        // The driver's own ImageBegin is kept aside and its slot left empty, before the defaults
        // are applied.
        if (code == kRlDrvImageBegin)
            d->own_image_begin = f;
        else
            d->slots[code & 0xFF] = f;
    }
    RlDriverApplyDefaults(d);

    LtData name{};
    // A driver without a usable name gets an empty one instead of null, because
    // LiDriverFindFromName compares every name with strcmp. The copy belongs to the record and is
    // freed in LiDriverDestroy.
    const char *text =
        entry(6, &name) == 0 && name.type == LtTypeString && name.value.str ? name.value.str : "";
    size_t length = std::strlen(text) + 1;
    auto *copy = static_cast<char *>(LiAllocate(length));
    if (!copy) {
        delete d->lock;
        LiDeallocate(d);
        return nullptr;
    }
    std::memcpy(copy, text, length);
    d->name = copy;
    // The record must be listed before the LiDriverSet below, which refuses drivers that are not
    // in the list.
    d->next = s->list;
    s->list = d;
    ++s->count;

    // The first ordinary driver made while the mode is 0 becomes current, once. Built-in drivers
    // are told by name because the state's pointers to them are assigned only after this function
    // returns.
    if (s->mode == 0 && !s->madeCurrent && std::strcmp(copy, "lidrvnul") != 0 &&
        std::strcmp(copy, "lidrvimg") != 0 && std::strcmp(copy, "lidrvmul") != 0) {
        if (LiDriverSet(d) & 2) {
            // Posted before the destroy, which frees the name it prints.
            RlDriverPost(2, 460, {copy});
            LiDriverDestroy(d);
            return nullptr;
        }
        s->madeCurrent = true;
    }
    // Bit 4 marks a display driver: a capability of 6 has it, 3 does not. The latest such driver
    // replaces an earlier one.
    if (d->capability & 4)
        s->display = d;
    return d;
}

LtStatus LiDriverSet(_LtDriver *driver)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    driver = driver ? Real(s, driver) : nullptr;
    // The multiple driver cannot be chosen directly; it becomes current only through
    // LiDriverEnable, together with its enable list.
    if (!driver || driver == s->mul || !InList(s, driver))
        return kBadArgument;
    bool listed = false;
    // Saved first because Dissolve clears the flag, and the code below must know whether the old
    // drivers have been ended already.
    const bool hadList = s->hasEnableList;
    if (hadList)
        listed = Dissolve(s, driver);
    // The driver is already running, so its working copy is refreshed and DisplayBegin is not
    // called again.
    if (listed || driver == s->working.source) {
        TakeWorkingCopy(s, driver);
        s->working.active = driver->active = true;
        Notify();
        return 0;
    }
    LtStatus status = 0;
    if (!hadList && s->working.source && !s->terminating && RlDriverSlot(&s->working, kRlDrvDisplayEnd)) {
        if (!RlDriverPush(&s->working))
            return 34;
        auto end = RlDriverSlotOf<kRlDrvDisplayEnd>(&s->working);
        LtStatus e = end();
        RlDriverPop();
        // The null driver's display routines answer 258, which is 256 + 2, and bit 2 would make a
        // normal switch look like a failure. The same holds for DisplayBegin below.
        if (s->working.source != s->nul)
            status |= e;
    }
    if (s->working.source)
        SetActive(s, s->working.source, false);
    // Set before the copy is taken, so that the working copy carries the mark as well.
    driver->active = true;
    TakeWorkingCopy(s, driver);
    if (!RlDriverPush(&s->working))
        return status | 34;
    auto begin = RlDriverSlotOf<kRlDrvDisplayBegin>(&s->working);
    LtStatus b = begin ? begin() : 0;
    RlDriverPop();
    if (driver != s->nul)
        status |= b;
    Notify();
    return status;
}

LtStatus LiDriverEnable(_LtDriver *driver)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !driver)
        return 16;
    driver = Real(s, driver);
    if (driver == s->mul || !InList(s, driver))
        return 16;
    if (driver == s->current)
        return 0;
    // Already enabled: calling DisplayBegin again would start the same display twice.
    for (_LtDriver *d : s->enabled)
        if (d == driver) {
            Notify();
            return 0;
        }
    LtStatus status = 0;
    try {
        // The first enable turns a single current driver into a list. With A current, enabling B
        // makes the multiple driver current and the list A, B; A keeps running and only B is
        // begun.
        if (!s->hasEnableList) {
            _LtDriver *previous = s->current;
            if (s->mul) {
                s->mul->active = true;
                TakeWorkingCopy(s, s->mul);
            }
            s->hasEnableList = true;
            if (previous)
                s->enabled.push_back(previous);
        }
        s->enabled.push_back(driver);
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    }
    // Uses the record itself, since the working copy now belongs to the multiple driver.
    if (RlDriverPush(driver)) {
        auto begin = RlDriverSlotOf<kRlDrvDisplayBegin>(driver);
        if (begin)
            status |= begin();
        RlDriverPop();
    } else {
        status |= 2;
    }
    driver->active = true;
    Notify();
    return status;
}

LtStatus LiDriverDestroy(_LtDriver *driver)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    driver = driver ? Real(s, driver) : nullptr;
    // Built-in drivers can be destroyed only while the module terminates; before that LiDriverSet
    // and LiDriverEnable rely on them.
    if (!s->terminating && IsBuiltIn(s, driver))
        return 16;
    if (!driver || !InList(s, driver))
        return kBadArgument;
    LtStatus status = 0;
    bool listed = false;
    for (auto it = s->enabled.begin(); it != s->enabled.end(); ++it)
        if (*it == driver) {
            if (!s->terminating && RlDriverSlot(driver, kRlDrvDisplayEnd))
                status |= CallDisplay(driver, kRlDrvDisplayEnd);
            s->enabled.erase(it);
            listed = true;
            // Erasing invalidates the iterator, so the loop has to stop here. A driver is listed
            // at most once, as LiDriverEnable refuses duplicates.
            break;
        }
    // The current driver is replaced before its record goes, while LiDriverSet can still end its
    // display. In termination, or for the null driver itself, there is nothing to fall back on, so
    // the links are just cleared.
    if (!listed && s->working.source == driver) {
        if (s->terminating || driver == s->nul) {
            s->working.source = nullptr;
            s->current = nullptr;
        } else {
            status = LiDriverSet(s->nul);
        }
    }
    if (s->display == driver)
        s->display = nullptr;
    // Walking the links and not the records lets the head and the inner entries be removed in the
    // same way.
    for (_LtDriver **link = &s->list; *link; link = &(*link)->next)
        if (*link == driver) {
            *link = driver->next;
            break;
        }
    --s->count;
    RlDriverUtilsFree(driver);
    LiDeallocate(const_cast<char *>(driver->name));
    // The mutex and the name hang off the record, so they are freed before it. No lock on this
    // driver may be held at this point.
    delete driver->lock;
    LiDeallocate(driver);
    return status;
}

_LtDriver *LiDriverGet(void)
{
    RlDriverState *s = RlDriverStateGet();
    return s ? s->current : nullptr;
}

_LtDriver *LiDriverFindFromName(const char *name)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !name)
        return nullptr;
    // Newer drivers stand nearer the head, so of two with the same name the later one is found.
    for (_LtDriver *d = s->list; d; d = d->next)
        if (std::strcmp(d->name, name) == 0)
            return d;
    return nullptr;
}

LtStatus LiDriverGetList(LtNat32 *count, const char ***names)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    if (count)
        *count = s->count;
    LtStatus status = 0;
    // The array belongs to the state and is reused until it is too small: with room for 3, a
    // fourth driver forces a new one. A caller must not free it or keep it past the next call, and
    // each name lasts only as long as its driver.
    if (s->namesCapacity < s->count) {
        LiDeallocate(s->names);
        s->names = static_cast<const char **>(LiAllocate(sizeof(const char *) * s->count));
        s->namesCapacity = s->names ? s->count : 0;
        if (!s->names)
            status = kOutOfMemory;
    }
    if (s->names) {
        LtNat32 i = 0;
        for (_LtDriver *d = s->list; d && i < s->namesCapacity; d = d->next)
            s->names[i++] = d->name;
    }
    if (names)
        *names = s->names;
    return status;
}

LtStatus LiDriverSetCallBack(_LtDriver *driver, LtNat32 code, LtFunc function)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    _LtDriver *d = driver ? driver : &s->working;
    if (!RlDriverHasSlot(code) || !function)
        return kBadArgument;
    RlDriverStore(d, code, function);
    Notify();
    return 0;
}

LtStatus LiDriverGetCallBack(_LtDriver *driver, LtNat32 code, LtFunc *function)
{
    RlDriverState *s = RlDriverStateGet();
    _LtDriver *d = driver ? driver : (s ? &s->working : nullptr);
    LtFunc f = RlDriverSlot(d, code);
    // Written on failure too, so the caller gets null and not an old value.
    if (function)
        *function = f;
    // An inactive driver still hands out its function; the caller is only told with message 574. A
    // non-null f implies a non-null d.
    if (f && !d->active)
        RlDriverPost(0x20000000, 574, {d->name});
    return f ? 0 : kBadArgument;
}

LtStatus LiDriverSetControl(_LtDriver *driver, LtNat32 code, const LtData *value)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d || !value)
        return kBadArgument;
    if (!RlDriverPush(d))
        return 34;
    LtStatus status;
    {
        std::unique_lock<std::recursive_mutex> guard;
        if (d->lock)
            guard = std::unique_lock<std::recursive_mutex>(*d->lock);
        LtData scratch{};
        // The control is read first to learn whether the driver knows it and which type it has, so
        // a control that cannot be read cannot be set either.
        status = d->control_get ? d->control_get(code, &scratch) : 2;
        if (status != 0) {
            LtData module{};
            if (d->entry)
                d->entry(4, &module);
            // Releases the lock before the diagnostic is raised, so that whatever handles the
            // message does not run with the driver locked.
            guard = {};
            LiDiagnosticBegin(status, 204, kRlDriverModule);
            LiDiagnosticInt32(static_cast<LtInt32>(code));
            LiDiagnosticInt32(module.value.i32);
            // The low 16 bits give the control's number within the module: 0x1A0009 becomes 9.
            LiDiagnosticInt32(static_cast<LtInt32>(code & 0xFFFF));
            LiDiagnosticEnd();
        } else if (scratch.type != value->type) {
            guard = {};
            LiDiagnosticBegin(kBadArgument, 444, kRlDriverModule);
            LiDiagnosticInt32(static_cast<LtInt32>(value->type));
            LiDiagnosticInt32(static_cast<LtInt32>(code));
            LiDiagnosticInt32(static_cast<LtInt32>(scratch.type));
            LiDiagnosticEnd();
            status = kBadArgument;
        } else {
            status = d->control_set(code, value);
        }
    }
    RlDriverPop();
    return status;
}

LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value)
{
    _LtDriver *d = RlDriverResolve(driver);
    if (!d || !value || !d->control_get)
        return kBadArgument;
    if (!RlDriverPush(d))
        return 34;
    LtStatus status;
    {
        std::unique_lock<std::recursive_mutex> guard;
        if (d->lock)
            guard = std::unique_lock<std::recursive_mutex>(*d->lock);
        // Runs with the driver pushed and locked, as in LiDriverSetControl. The driver's status
        // goes straight back, without the substitute values that ModuleControl supplies.
        status = d->control_get(code, value);
    }
    RlDriverPop();
    return status;
}

LtStatus LiDriverResizeNotify(LtNat32 width, LtNat32 height)
{
    LtData w = RlDataNat32(width);
    LtData h = RlDataNat32(height);
    // Two separate sets, so between them the new width stands beside the old height. Their results
    // are dropped, and the answer is 0 either way.
    LiControlSet(kLiControlDriverWidth, &w);
    LiControlSet(kLiControlDriverHeight, &h);
    return 0;
}
