// Views, the current view, the view stack and the per-context view state.
// While a view is current its data lives in the state's slot and the
// view's data pointer points there; making another view current copies the
// slot back, so that every view holds its own data again afterwards.
#include "vc_vars.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace
{

// Frees the records but not the interface cell, which callers destroy first through the view's
// type. Null members are allowed, so a half-built view can be dropped here too.
void FreeRecords(_LtView *view)
{
    delete view->imageMap;
    delete view->camera;
    delete view->definition;
    delete view;
}

// Copies view data (the main record, image map and camera by value) from
// source to destination, duplicating the interface when asked.
void CopyData(_LtView *destination, const _LtView *source, bool duplicate)
{
    // The source's instance is brought up to date first: changed arguments
    // mark the source for evaluation, and then the copy too.
    if (duplicate)
        RlViewInterfacePrepare(const_cast<_LtView *>(source));
    // Taken before the assignment below overwrites both. The old cell is destroyed just for a
    // duplicating copy; a plain copy, as MakeCurrent makes, moves the same cell pointer between a
    // view and the slot and must leave it alive.
    RlViewInterface **oldCell = destination->cell;
    const RlViewTypeOps *oldType = destination->type;
    if (duplicate && oldCell && oldCell != source->cell && oldType && oldType->destroy)
        oldType->destroy(oldCell);
    // The assignment of the whole record would replace these pointers with the source's, and two
    // views would then share and later free the same records. They are kept here and put back
    // after it.
    RlViewImageMap *map = destination->imageMap;
    RlViewCamera *camera = destination->camera;
    RlViewDefinition *definition = destination->definition;
    _LtView *link = destination->stackLink;
    *destination = *source;
    destination->imageMap = map;
    destination->camera = camera;
    destination->definition = definition;
    // The link describes the destination's own place on the stack, not its data.
    destination->stackLink = link;
    *map = *source->imageMap;
    *camera = *source->camera;
    if (duplicate) {
        // The cell stays null when the kind's copy fails. LiViewCopy relies on that, since this
        // function returns no status.
        destination->cell = nullptr;
        if (source->cell && source->type && source->type->copy)
            destination->cell = source->type->copy(source->cell);
    }
    // A definition is worth copying only while it is up to date.
    if (source->definition && !(source->flags & kRlViewNeedsEvaluation)) {
        if (!destination->definition)
            destination->definition = new (std::nothrow) RlViewDefinition;
        if (destination->definition) {
            *destination->definition = *source->definition;
            // The definition points back to its view, and the copied value still names the source.
            destination->definition->view = destination;
        } else {
            // Without memory for the definition the copy still succeeds; it is just evaluated
            // again later.
            destination->flags |= kRlViewNeedsEvaluation;
        }
    } else if (destination->definition) {
        // The destination's old definition no longer describes its data.
        destination->flags |= kRlViewNeedsEvaluation;
    }
    // The result is an ordinary view holding its own data. MakeCurrent sets the flag and the data
    // pointer again where the destination or source is current, so it must do so after this call.
    destination->flags &= ~kRlViewCurrent;
    destination->data = destination;
    // A copy of an evaluated view stays evaluated: its own instance, copied
    // from the source's prepared one, is prepared now with the same
    // arguments, so the copy's first evaluation does not count as a change
    // of the view.
    if (duplicate && destination->definition && !(destination->flags & kRlViewNeedsEvaluation)) {
        // Held by value because the preparation below may invalidate the view, which deletes the
        // definition.
        const RlViewDefinition kept = *destination->definition;
        RlViewInterfacePrepare(destination);
        if (!destination->definition) {
            // Puts back the definition that the preparation dropped and clears the evaluation mark
            // with it.
            destination->definition = new (std::nothrow) RlViewDefinition(kept);
            if (destination->definition)
                destination->flags &= ~kRlViewNeedsEvaluation;
        }
    }
}

// Moves the current view's data through the slot. The previous view gets its data back first, as
// loading the new view overwrites the slot; that write-back also points its data at itself and
// clears its current flag. Then the new view is copied in and its data pointer redirected, so that
// RlViewData leads every access to the slot.
void MakeCurrent(RlViewState *s, _LtView *view)
{
    _LtView *slot = &s->slot.record;
    _LtView *previous = s->current;
    if (previous && previous != slot && previous->data == slot)
        CopyData(previous, slot, false);
    if (view != slot) {
        // A plain copy: view and slot now hold the same cell pointer, and one of them alone may
        // destroy it. A setter that replaces the cell changes the slot, and the view's own record
        // learns of it at the next write-back.
        CopyData(slot, view, false);
        view->data = slot;
        view->flags |= kRlViewCurrent;
        slot->flags |= kRlViewCurrent;
    }
    s->current = view;
}

// Points the record at the image map and camera embedded beside it. The definition starts null
// because definitions are allocated and deleted separately, not taken from the embedded one.
void LinkFull(RlViewFull *full)
{
    full->record.imageMap = &full->imageMap;
    full->record.camera = &full->camera;
    full->record.definition = nullptr;
    full->record.data = &full->record;
    full->record.stackLink = nullptr;
    full->record.type = RlViewTypeEntry(0);
    full->record.cell = nullptr;
}

// Walks the links from the top. LiViewDestroy and LiViewSet refuse a view found here, as the stack
// still refers to it.
bool IsStacked(RlViewState *s, const _LtView *view)
{
    for (const _LtView *v = s->stackTop; v; v = v->stackLink)
        if (v == view)
            return true;
    return false;
}

// Embedded full views hold their definition in the pool like any view;
// their records are not freed.
void ReleaseFull(RlViewFull *full)
{
    _LtView *v = &full->record;
    if (v->cell && v->type && v->type->destroy)
        v->type->destroy(v->cell);
    // Cleared after the release so that a later copy or release of this record finds nothing to
    // destroy.
    v->cell = nullptr;
    delete v->definition;
    v->definition = nullptr;
}

// Prepares the two embedded views and makes the default view current. With a source the default
// view becomes a duplicate of it, otherwise it gets the standard pinhole camera.
LtStatus StateStart(RlViewState *s, const _LtView *source)
{
    LinkFull(&s->slot);
    LinkFull(&s->defaultView);
    _LtView *d = &s->defaultView.record;
    if (source) {
        CopyData(d, source, true);
        d->stackLink = nullptr;
        // The new context evaluates the view for itself, so the copied definition is dropped.
        d->flags |= kRlViewNeedsEvaluation;
        delete d->definition;
        d->definition = nullptr;
    } else {
        std::memset(d->subImage, 0, sizeof d->subImage);
        d->subImageOn = 0;
        d->nearDistance = d->farDistance = 0;
        RlViewSetDefaults(d);
    }
    // Both branches above set the serial (one copies the source's, the other stores 0), so the
    // fresh number has to come after them.
    d->serial = ++s->serial;
    // With no current view, MakeCurrent writes nothing back from the still empty slot.
    s->current = nullptr;
    MakeCurrent(s, d);
    return 0;
}

// Device coordinates run from -1 to 1 with Y up, screen coordinates from 0 to 1 with Y down.
// Device (-1, 1) gives 0.5 * -1 + 0.5 = 0 and -0.5 * 1 + 0.5 = 0, the screen's origin; the second
// matrix leads back from there to (-1, 1).
void Matrices(RlViewState *s)
{
    static const double kScreenFromDevice[16] = {0.5, 0, 0, 0, 0, -0.5, 0, 0, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 1};
    static const double kDeviceFromScreen[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, 2, 0, -1, 1, -1, 1};
    std::memcpy(s->screenFromDevice, kScreenFromDevice, sizeof kScreenFromDevice);
    std::memcpy(s->deviceFromScreen, kDeviceFromScreen, sizeof kDeviceFromScreen);
}

LtStatus PopState(RlViewState *s);

LtStatus StateFree(void *record)
{
    auto *s = static_cast<RlViewState *>(record);
    if (!s)
        return 0;
    // Each pop frees the view that was current and brings back the one beneath, until the stack is
    // empty.
    while (s->stackTop)
        PopState(s);
    // The current view takes its data back from the slot first (the slot
    // may hold a kind the view's own record no longer knows), and then the
    // default view goes with the state.
    _LtView *slot = &s->slot.record;
    if (s->current && s->current != slot && s->current->data == slot)
        CopyData(s->current, slot, false);
    s->current = nullptr;
    ReleaseFull(&s->defaultView);
    // This is the same pointer the current view holds, and its owner destroys it: the default view
    // just did, or a caller's view still will. Destroying it here would free it twice. The
    // definition below is the slot's own copy and does go.
    s->slot.record.cell = nullptr;
    delete s->slot.record.definition;
    delete s;
    return 0;
}

// Gives a new context its own state: serial, control flags and navigation settings carried over,
// and a default view duplicated from the creating context's current view. The stack is not copied.
// A serial of 5 makes the new default view number 6.
LtStatus StateCopy(void *record, void **copy)
{
    auto *from = static_cast<RlViewState *>(record);
    auto *s = new (std::nothrow) RlViewState{};
    if (!s)
        return kRlViewNoMemory;
    s->serial = from->serial;
    s->controlFlags = from->controlFlags;
    s->navigation = from->navigation;
    Matrices(s);
    const _LtView *source = from->current ? RlViewData(from->current) : nullptr;
    // The creating context's data is read while its thread waits.
    if (from->current)
        source = from->current->data;
    StateStart(s, source);
    // Set on the slot, since the default view is current by now.
    RlViewSetFullImagePlanes(&s->slot.record);
    *copy = s;
    return 0;
}

} // namespace

RlViewState *RlViewStateGet()
{
    return static_cast<RlViewState *>(LiContext(kRlViewSlot));
}

// Resolves a handle to the record that holds its data: the slot for the current view or for null,
// the view itself otherwise. Without a state a null view answers null, which callers test for.
_LtView *RlViewData(_LtView *view)
{
    RlViewState *s = RlViewStateGet();
    if (!view)
        return s ? &s->slot.record : nullptr;
    return view->data ? view->data : view;
}

// Marks the view for evaluation and deletes its definition, so pointers into the definition must
// not be kept across a call that may come here.
void RlViewInvalidate(_LtView *view)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return;
    v->flags |= kRlViewNeedsEvaluation;
    delete v->definition;
    v->definition = nullptr;
}

// Reports just the messages listed, naming the current view when none is given, and answers the
// bad-argument status in every case. Callers can thus return its result directly.
LtStatus RlViewError(LtNat32 message, _LtView *view)
{
    if ((message >= 208 && message <= 210) || (message >= 1093 && message <= 1099) || message == 1202 ||
        message == 1203 || message == 1208) {
        LiDiagnosticBegin(kRlViewBadArgument, message, kRlViewModule);
        LiDiagnosticGenericPtr(view ? view : LiViewGet());
        LiDiagnosticEnd();
    }
    return kRlViewBadArgument;
}

void RlViewSetDefaults(_LtView *view)
{
    RlViewSetFullImagePlanes(view);
    static const double from[3] = {1, 0, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Creates the view's cell. When memory runs out the cell stays null, which LiViewCreate
    // checks, as this function returns nothing.
    LiViewSetPinhole(view, from, to, up, 2, 90);
    view->nearDistance = 1.0;
    view->farDistance = 1000.0;
    view->resolution[0] = 768;
    view->resolution[1] = 576;
    view->pixelAspect = 1.0;
    view->subImage[0] = 0;
    // The bounds are inclusive: 768 columns run from 0 to 767 and 576 rows from 0 to 575.
    view->subImage[1] = 767;
    view->subImage[2] = 0;
    view->subImage[3] = 575;
    view->imageMap->shutterInterval = 0.0;
    view->camera->focalDistance = 1.0;
    vc::Copy3(view->camera->from, from);
    vc::Copy3(view->camera->to, to);
    view->serial = 0;
    // Assigned, not or-ed, so flags set by the calls above don't remain.
    view->flags = kRlViewNeedsEvaluation;
}

// Takes ownership of the cell on success; for an unknown type nothing changes and the cell stays
// with the caller. The view is invalidated, so the next evaluation runs the new kind.
LtStatus RlViewSetTypeInterface(_LtView *view, LtNat32 type, RlViewInterface **cell)
{
    const RlViewTypeOps *ops = RlViewTypeEntry(type);
    if (!ops)
        return kRlViewBadArgument;
    _LtView *v = RlViewData(view);
    // Setters that reuse the view's cell pass the same pointer back, and it must then survive. The
    // old type destroys the old cell, so both are replaced afterwards.
    if (v->cell && v->cell != cell && v->type && v->type->destroy)
        v->type->destroy(v->cell);
    v->cell = cell;
    v->type = ops;
    RlViewInvalidate(v);
    v->flags &= ~(kRlViewResolutionSet | kRlViewClippingSet | kRlViewViewportSet);
    return 0;
}

// One state per context: a second registration is refused.
LtStatus RlViewStateRegister()
{
    if (LiContext(kRlViewSlot))
        return kRlViewBadArgument;
    auto *s = new (std::nothrow) RlViewState{};
    if (!s)
        return kRlViewNoMemory;
    Matrices(s);
    LtStatus status = LiContextRegister(kRlViewSlot, s, StateCopy, StateFree, nullptr);
    // The state was not taken over, so it is freed here. It has no views yet, and a plain delete
    // is enough.
    if (status & 2) {
        delete s;
        return status;
    }
    // Runs after the registration because setting up the default view reaches RlViewData, which
    // looks the state up in its context slot.
    StateStart(s, nullptr);
    RlViewSetFullImagePlanes(&s->slot.record);
    s->path.firstPending = 1;
    return 0;
}

LtStatus RlViewStateUnregister()
{
    RlViewState *s = RlViewStateGet();
    if (!s)
        return kRlViewBadArgument;
    StateFree(s);
    return LiContextUnregister(kRlViewSlot);
}

LtStatus RlViewDefaultRelease()
{
    RlViewState *s = RlViewStateGet();
    if (!s)
        return kRlViewBadArgument;
    _LtView *d = &s->defaultView.record;
    _LtView *slot = &s->slot.record;
    // While the default view is current its interface lives in the slot.
    _LtView *holder = s->current == d && d->data == slot ? slot : d;
    // Destroyed once, through the holder, although the slot and the default view's own record may
    // carry the same pointer. The loop below then clears both, so neither keeps a pointer to the
    // freed cell.
    if (holder->cell && holder->type && holder->type->destroy)
        holder->type->destroy(holder->cell);
    for (_LtView *v : {holder, d}) {
        v->cell = nullptr;
        v->type = RlViewTypeEntry(kRlViewKindNone);
        v->flags |= kRlViewNeedsEvaluation;
    }
    return 0;
}

// The new view belongs to the caller and does not become current. It needs a registered state and
// answers null without one or when memory runs out.
LtView LiViewCreate()
{
    if (!RlViewStateGet())
        return nullptr;
    auto *view = new (std::nothrow) _LtView{};
    if (!view)
        return nullptr;
    view->imageMap = new (std::nothrow) RlViewImageMap{};
    view->camera = new (std::nothrow) RlViewCamera{};
    if (!view->imageMap || !view->camera) {
        FreeRecords(view);
        return nullptr;
    }
    view->data = view;
    view->type = RlViewTypeEntry(0);
    RlViewSetDefaults(view);
    if (!view->cell) {
        // The pinhole interface could not be made.
        FreeRecords(view);
        return nullptr;
    }
    return view;
}

// Duplicates the data, interface included, of the given view or, for null, of the current one. A
// current source is read from the slot, where its latest data is. The copy is the caller's and is
// not made current.
LtView LiViewCopy(LtView view)
{
    RlViewState *s = RlViewStateGet();
    if (!s)
        return nullptr;
    _LtView *source = view ? RlViewData(view) : (s->current ? RlViewData(s->current) : nullptr);
    if (!source) {
        RlViewError(208, view);
        return nullptr;
    }
    auto *copy = new (std::nothrow) _LtView{};
    if (!copy)
        return nullptr;
    copy->imageMap = new (std::nothrow) RlViewImageMap{};
    copy->camera = new (std::nothrow) RlViewCamera{};
    if (!copy->imageMap || !copy->camera) {
        FreeRecords(copy);
        return nullptr;
    }
    copy->type = RlViewTypeEntry(0);
    CopyData(copy, source, true);
    copy->stackLink = nullptr;
    // CopyData reports no failure itself; a lost cell is the sign that the interface could not be
    // copied.
    if (source->cell && !copy->cell) {
        FreeRecords(copy);
        return nullptr;
    }
    return copy;
}

// Refuses the state's embedded views, which are not allocated on their own, and stacked views,
// which a later pop would still use.
LtStatus LiViewDestroy(LtView view)
{
    RlViewState *s = RlViewStateGet();
    if (!s || !view || view == &s->slot.record || view == &s->defaultView.record || IsStacked(s, view))
        return RlViewError(209, view);
    // Hands over to the default view first. That writes the slot back, so the view's own record
    // names its latest cell, and the slot no longer holds data about to be freed.
    if (s->current == view)
        MakeCurrent(s, &s->defaultView.record);
    if (view->cell && view->type && view->type->destroy)
        view->type->destroy(view->cell);
    FreeRecords(view);
    return 0;
}

// Stacked views are refused because LiViewPop is what makes them current again. Setting the view
// that is already current does nothing.
LtStatus LiViewSet(LtView view)
{
    RlViewState *s = RlViewStateGet();
    if (!s || !view || view == &s->slot.record || IsStacked(s, view))
        return RlViewError(210, view);
    if (s->current != view)
        MakeCurrent(s, view);
    return 0;
}

LtView LiViewGet()
{
    RlViewState *s = RlViewStateGet();
    return s ? s->current : nullptr;
}

// Puts the current view on the stack and makes a copy of it current. With A current, a push leaves
// A on the stack and its copy current; the matching pop frees the copy and restores A. When the
// copy fails, nothing has changed.
LtView LiViewPush()
{
    RlViewState *s = RlViewStateGet();
    if (!s)
        return nullptr;
    _LtView *copy = LiViewCopy(nullptr);
    if (!copy)
        return nullptr;
    // Remembered because MakeCurrent replaces it.
    _LtView *current = s->current;
    // The pushed view takes its own data back before it goes on the stack.
    MakeCurrent(s, copy);
    current->stackLink = s->stackTop;
    s->stackTop = current;
    return copy;
}

namespace
{

// Makes the top of the stack current and frees the view that was current until then, whichever
// that is, unless it is embedded in the state. An empty stack is refused.
LtStatus PopState(RlViewState *s)
{
    if (!s || !s->stackTop)
        return kRlViewBadArgument;
    _LtView *top = s->stackTop;
    s->stackTop = top->stackLink;
    // Off the stack the view may be set or destroyed again, and a later push starts from a clear
    // link.
    top->stackLink = nullptr;
    _LtView *previous = s->current;
    // Comes before the freeing below: it returns the slot's data to the previous view, whose
    // record then names the right cell, and takes the slot off that cell.
    MakeCurrent(s, top);
    if (previous != &s->defaultView.record && previous != &s->slot.record) {
        if (previous->cell && previous->type && previous->type->destroy)
            previous->type->destroy(previous->cell);
        FreeRecords(previous);
    }
    return 0;
}

} // namespace

LtStatus LiViewPop()
{
    return PopState(RlViewStateGet());
}

// The size of a record together with its image map, camera and definition, not of the handle's
// record alone.
LtNat32 LiViewSize()
{
    return static_cast<LtNat32>(sizeof(RlViewFull));
}

LtStatus LiViewDebug(LtView)
{
    return 0;
}

LtStatus LiViewSetShutterInterval(LtView view, double interval)
{
    _LtView *v = RlViewData(view);
    if (!v)
        return kRlViewBadArgument;
    v->imageMap->shutterInterval = interval;
    // An evaluated definition would otherwise be taken as still describing the view.
    RlViewInvalidate(v);
    return 0;
}

double LiViewGetShutterInterval(LtView view)
{
    _LtView *v = RlViewData(view);
    return v ? v->imageMap->shutterInterval : 0.0;
}

LtStatus LiViewGetType(LtView view, LtNat32 *type, void **cell)
{
    _LtView *v = RlViewData(view);
    if (!v || !type)
        return kRlViewBadArgument;
    *type = v->cell && *v->cell ? (*v->cell)->kind : 0;
    // This is the view's own cell, not a copy; it lasts until the view's kind is replaced or the
    // view is destroyed.
    if (cell)
        *cell = v->cell;
    return 0;
}

LtStatus LiViewSetPinhole(LtView view, const double *eye, const double *at, const double *up,
                          LtNat32 projection, double fieldOfView)
{
    _LtView *v = RlViewData(view);
    if (!v || !eye || !at || !up)
        return kRlViewBadArgument;
    LtStatus status = 0;
    // Negated so that a length that is not a number is refused as well. The function goes on to
    // the field of view, so that one call reports both problems.
    if (!(vc::Length(up) >= 1e-10)) {
        LiDiagnosticBegin(kRlViewRefused, 496, kRlViewModule);
        for (int i = 0; i < 3; ++i)
            LiDiagnosticDouble(up[i]);
        LiDiagnosticEnd();
        status |= kRlViewRefused;
    }
    if (!(fieldOfView > 1e-10)) {
        LiDiagnosticBegin(kRlViewRefused, 489, kRlViewModule);
        LiDiagnosticDouble(fieldOfView);
        LiDiagnosticEnd();
        status |= kRlViewRefused;
    }
    if (status & 2)
        return status;
    // At 180 degrees the tangent in ExecutePinhole has no finite value, so a perspective angle is
    // held at 179 and the call goes on. A parallel view's value is a length and is not limited.
    if (projection == 2 && fieldOfView > 179) {
        LiDiagnosticBegin(0, 489, kRlViewModule);
        LiDiagnosticDouble(fieldOfView);
        LiDiagnosticEnd();
        fieldOfView = 179;
    }
    RlViewInterface **cell = v->cell;
    // A pinhole cell is kept and refilled together with its shader; any other is replaced in
    // RlViewSetTypeInterface.
    if (!cell || !*cell || (*cell)->kind != kRlViewKindPinhole) {
        cell = RlViewInterfaceCreate(kRlViewKindPinhole);
        if (!cell)
            return kRlViewNoMemory;
    }
    RlViewInterface *face = *cell;
    vc::Copy3(face->from, eye);
    vc::Copy3(face->to, at);
    vc::Copy3(face->up, up);
    face->projection = projection;
    face->dimension = fieldOfView;
    // The cell already holds the new arguments, so a failure to publish them does not make the
    // call fail: its failure bit is removed and the other bits are passed on.
    status |= RlViewInterfacePublish(cell) & ~2u;
    return status | RlViewSetTypeInterface(v, kRlViewKindPinhole, cell);
}

// A pinhole view answers the arguments as set. Another kind is evaluated, and the camera is read
// from its definition.
LtStatus LiViewGetPinhole(LtView view, double *eye, double *at, double *up, LtNat32 *projection,
                          double *fieldOfView)
{
    _LtView *v = RlViewData(view);
    if (!v || !eye || !at || !up || !projection || !fieldOfView)
        return kRlViewBadArgument;
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindPinhole) {
        const RlViewInterface *face = *v->cell;
        vc::Copy3(eye, face->from);
        vc::Copy3(at, face->to);
        vc::Copy3(up, face->up);
        *projection = face->projection;
        *fieldOfView = face->dimension;
        return 0;
    }
    if (LtStatus status = LiViewEvaluate(v); status & 2)
        return status;
    // Fetched after the evaluation, which may have replaced the definition.
    const RlViewDefinition *d = v->definition;
    vc::Copy3(eye, d->from);
    vc::Copy3(at, d->to);
    vc::Copy3(up, d->up);
    *projection = d->perspective ? 2 : 1;
    *fieldOfView = d->perspective ? d->viewDimension * 57.29577951308232 : d->viewDimension;
    // An oblique view can't be expressed as a pinhole. The results are already filled in by now,
    // so the caller gets them along with the error.
    if (d->flags & (kRlObliqueDepth | kRlObliqueAcross))
        return RlViewError(1099, view);
    return 0;
}

// Without vpn the normal is the viewing direction, and without vpr the right vector is normal x
// up. From (1,0,0) to the origin with up Z this gives (-1,0,0) and (0,1,0), the defaults in
// RlViewInterfaceCreate.
LtStatus LiViewSetGeneral(LtView view, const double *from, const double *to, const double *up,
                          LtNat32 projection, double screenSize, const double *vpn, const double *vpr)
{
    _LtView *v = RlViewData(view);
    if (!v || !from || !to || !up)
        return kRlViewBadArgument;
    double normal[3], right[3];
    if (vpn) {
        vc::Copy3(normal, vpn);
    } else {
        for (int i = 0; i < 3; ++i)
            normal[i] = to[i] - from[i];
    }
    if (vpr)
        vc::Copy3(right, vpr);
    else
        vc::Cross(normal, up, right);
    // Here the first problem ends the call, and the view is left unchanged.
    if (!(vc::Length(up) >= 1e-10)) {
        LiDiagnosticBegin(kRlViewBadArgument, 496, kRlViewModule);
        for (int i = 0; i < 3; ++i)
            LiDiagnosticDouble(up[i]);
        LiDiagnosticEnd();
        return kRlViewBadArgument;
    }
    if (!(screenSize > 1e-10)) {
        LiDiagnosticBegin(kRlViewBadArgument, 1113, kRlViewModule);
        LiDiagnosticDouble(screenSize);
        LiDiagnosticEnd();
        return kRlViewBadArgument;
    }
    if (projection == 2 && screenSize > 179) {
        LiDiagnosticBegin(0, 489, kRlViewModule);
        LiDiagnosticDouble(screenSize);
        LiDiagnosticEnd();
        screenSize = 179;
    }
    RlViewInterface **cell = v->cell;
    if (!cell || !*cell || (*cell)->kind != kRlViewKindGeneral) {
        cell = RlViewInterfaceCreate(kRlViewKindGeneral);
        if (!cell)
            return kRlViewNoMemory;
    }
    RlViewInterface *face = *cell;
    vc::Copy3(face->from, from);
    vc::Copy3(face->to, to);
    vc::Copy3(face->up, up);
    face->projection = projection;
    face->dimension = screenSize;
    vc::Copy3(face->vpn, normal);
    vc::Copy3(face->vpr, right);
    // Published before the view takes the cell, so that its shader, if there is one, holds the
    // same arguments by the next evaluation.
    RlViewInterfacePublish(cell);
    return RlViewSetTypeInterface(v, kRlViewKindGeneral, cell);
}

// Answers the stored arguments of a general view, or the evaluated camera of another kind. vpn and
// vpr may be null. An oblique view is no error here, as the normal and right vectors can describe
// it.
LtStatus LiViewGetGeneral(LtView view, double *from, double *to, double *up, LtNat32 *projection,
                          double *screenSize, double *vpn, double *vpr)
{
    _LtView *v = RlViewData(view);
    if (!v || !from || !to || !up || !projection || !screenSize)
        return kRlViewBadArgument;
    RlViewInterfaceRefresh(v->cell);
    if (v->cell && *v->cell && (*v->cell)->kind == kRlViewKindGeneral) {
        const RlViewInterface *face = *v->cell;
        vc::Copy3(from, face->from);
        vc::Copy3(to, face->to);
        vc::Copy3(up, face->up);
        *projection = face->projection;
        *screenSize = face->dimension;
        if (vpn)
            vc::Copy3(vpn, face->vpn);
        if (vpr)
            vc::Copy3(vpr, face->vpr);
        return 0;
    }
    if (LtStatus status = LiViewEvaluate(v); status & 2)
        return status;
    const RlViewDefinition *d = v->definition;
    vc::Copy3(from, d->from);
    vc::Copy3(to, d->to);
    vc::Copy3(up, d->up);
    *projection = d->perspective ? 2 : 1;
    *screenSize = d->screenSize;
    if (vpn)
        vc::Copy3(vpn, d->normal);
    if (vpr)
        vc::Copy3(vpr, d->right);
    return 0;
}
