// The view-configuration class: choosing and resolving the view, change
// tracking, variables, update, and both stored forms.
#include "sn_vwcfg.h"

#include "sn_api.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_shade.h"
#include "sn_store.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>

// Keeps, for each view-configuration entity, a record of which kit view to use, and turns that
// choice into a real view on demand. The choice is either a view the record owns or a small
// selector number naming a source, which RlViewConfigResolveView borrows as it stands, copies
// once, or copies again whenever it changes. A new choice passes through Apply, which drops what
// the old one held, resolves and evaluates. Entity copies, the stream reader and the archive
// reader all build their records through MakeRecord. The resolved view's interface shader is
// loaded into the record's shader description, which serves actions and shader variables. Class
// initialisation must come first, because records come from the free list in the shared class
// state.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

// The views module, there when it is linked in.
LI_EXPORT _LtView *LiViewCreate();
LI_EXPORT _LtView *LiViewCopy(_LtView *view);
LI_EXPORT LtStatus LiViewDestroy(_LtView *view);
LI_EXPORT _LtView *LiViewGet();
LI_EXPORT LtStatus LiViewEvaluate(_LtView *view);
LI_EXPORT LtStatus LiViewGetParameter(_LtView *view, LtNat32 parameter, LtData *value);
LI_EXPORT LtShader LiViewGetInterface(_LtView *view);
LI_EXPORT LtStatus LiViewSetInterface(_LtView *view, LtShader shader);

namespace
{

// Both codes contain bit 2 (0x12 & 2 and 0x06 & 2 are nonzero), the bit tested throughout as
// "status & 2" to tell a failure from a mere notice.
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// Free flags for a record dropped outside the class's own free callback, such as one whose
// construction failed or that never reached an entity.
constexpr LtNat32 kPartlyMade = 0x40000001;
// The ask-only bit is one of the call flags, so masking with ~kCallFlags removes it too: 0x1718007
// becomes variable 0x1708007 with the question bit set.
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kClassNumber = 23, kTag = 0x170026, kFreeList = 0x170034;
constexpr LtNat32 kTagVersion = 0x07040000;
// 0x60 is 96, so the view written under the by-pointer code is matched by kViewTag when TagEnd
// goes through the element's values.
constexpr LtNat32 kViewTag = 96, kViewByPointer = 0x1000060;
constexpr LtNat32 kViewInterfaceClass = 0x8C0006;
// Entity streams hold the class from version 23 on.
constexpr LtNat32 kFirstVersion = 23;
// The stream word of a choice that is a view.
constexpr LtNat32 kViewWord = 0xFFFFFFFF;
constexpr LtNat32 kSessionViewOfSession = 0xC0880B, kViewOfSessionView = 0xB00027;

// Shared by all records of the class. The count rises in NewRecord and falls in FreeRecord, so it
// gives the records alive.
struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

// Selectors travel as small integers inside the pointer, so anything above the last selector is a
// real view. Null is selector 0, not a view; test with this before using a choice as a pointer.
bool IsView(const void *choice)
{
    return reinterpret_cast<uintptr_t>(choice) > kRlViewSelectorLast;
}

// Narrowing to 32 bits loses nothing as long as IsView has said no first.
LtNat32 SelectorOf(const void *choice)
{
    return static_cast<LtNat32>(reinterpret_cast<uintptr_t>(choice));
}

void DestroyView(_LtView *view)
{
    if (view)
        LiViewDestroy(view);
}

_LtView *CopyView(_LtView *view)
{
    // The views module copies its current view for none: never asked here.
    return view ? LiViewCopy(view) : nullptr;
}

// The word a view's parameter points at; 0 when it cannot be read.
LtNat32 Parameter(_LtView *view, LtNat32 number)
{
    // The view answers with a pointer to the word, not the word itself, hence the null test and
    // the read through it.
    LtData d{};
    if (!view || LiViewGetParameter(view, number, &d) != 0 || !d.value.ptr)
        return 0;
    return *static_cast<const LtNat32 *>(d.value.ptr);
}

LtNat32 ChangeCount(_LtView *view)
{
    // A missing view counts as 0, so callers need no null test of their own.
    return Parameter(view, 22);
}

_LtView *DefaultView()
{
    RlSessionRecord *s = RlSessionRecordOf(nullptr);
    return s ? static_cast<_LtView *>(s->view) : nullptr;
}

// The view of the session view the current session names; false when
// either lookup fails.
bool NamedSessionView(_LtView **view)
{
    LtEntity session = RlSessionCurrentEntity();
    LtData named{}, found{};
    // The variable must name a session view: a null answer is a failed look-up here, whereas a
    // null view found in the next step still counts as success and lets Source fall back to the
    // default view.
    if (!session || RlEntityGetVariable(session, kSessionViewOfSession, &named) != 0 || !named.value.ptr)
        return false;
    if (RlEntityGetVariable(static_cast<LtEntity>(named.value.ptr), kViewOfSessionView, &found) != 0)
        return false;
    *view = static_cast<_LtView *>(found.value.ptr);
    return true;
}

// The source view of a selector; *keep when the resolution in place is to
// stay. An absent source falls back to the session's default view.
_LtView *Source(LtNat32 selector, bool *keep)
{
    *keep = false;
    _LtView *view = nullptr;
    switch (selector & kRlViewSourceMask) {
    case 0:
        // The current session view's view: the session keeps no current
        // session view, so the default view serves.
        break;
    case 1:
        // Only this source can ask for the old resolution to stay. The others give a view or,
        // failing that, the default one.
        if (!NamedSessionView(&view)) {
            *keep = true;
            return nullptr;
        }
        break;
    case 2:
        view = LiViewGet();
        break;
    case 3:
        view = DefaultView();
        break;
    default:
        break;
    }
    // Can still be null when there is no session record or it has no view, so callers must cope
    // with no source.
    return view ? view : DefaultView();
}

// Destroys the resolved view only when the owned bit is set, which is the case for tracked copies.
// A view borrowed from the choice, the private copy or the session is merely forgotten, since it
// has another owner.
void ReleaseResolved(RlViewConfigRecord *r)
{
    if (r->internal & kRlViewConfigOwned)
        DestroyView(r->resolved);
    r->resolved = nullptr;
    r->internal &= ~kRlViewConfigOwned;
}

RlViewConfigRecord *NewRecord()
{
    ClassState &st = State();
    if (!st.initialised)
        return nullptr;
    auto *r = static_cast<RlViewConfigRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    // The zeroed record reads as selector 0 with nothing owned, which lets FreeRecord run on it at
    // any later stage of construction.
    std::memset(r, 0, sizeof *r);
    ++st.count;
    return r;
}

// Releases each thing the record owns once: the choice when it is a view, a tracked copy through
// ReleaseResolved, and the private copy. The resolved pointer may equal the choice or the private
// copy, but the owned bit is clear then, so no view is destroyed twice. Null is accepted and gives
// 0.
LtStatus FreeRecord(RlViewConfigRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    ClassState &st = State();
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    if (IsView(r->choice))
        DestroyView(static_cast<_LtView *>(r->choice));
    ReleaseResolved(r);
    DestroyView(r->privateCopy);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --st.count;
    LiFreeListDeallocate(st.records, r);
    return status;
}

// Stores a choice, whatever was held before, and resolves it.
LtStatus Apply(RlViewConfigRecord *r, void *choice)
{
    // The record owns a chosen view, so replacing it destroys it. The resolved pointer is cleared
    // first because it normally names that same view.
    if (IsView(r->choice) && r->choice != choice) {
        if (r->resolved == r->choice)
            r->resolved = nullptr;
        DestroyView(static_cast<_LtView *>(r->choice));
    }
    ReleaseResolved(r);
    r->choice = choice;
    // Forgetting the tracked source and stamp makes a tracking selector take a new copy. The
    // private copy is left alone, so choosing a freezing selector again brings back the first copy
    // rather than a new one.
    r->tracked = nullptr;
    r->trackedStamp = 0;
    LtStatus status = RlViewConfigResolveView(r);
    if (status & 2)
        return status;
    if (r->resolved)
        LiViewEvaluate(r->resolved);
    // The mode flag mirrors parameter 11 of the resolved view. With nothing resolved the parameter
    // reads 0 and the flag is cleared.
    if (Parameter(r->resolved, 11) == 1)
        r->flags |= kRlViewConfigMode;
    else
        r->flags &= ~kRlViewConfigMode;
    return status;
}

// A record with an empty description and the choice applied; a view given
// as the choice is destroyed on failure.
RlViewConfigRecord *MakeRecord(void *choice, _LtView *privateCopy, LtStatus *status)
{
    *status = kNoMemory;
    // Takes over both views passed in. Until the record holds them they are destroyed by hand on
    // failure; afterwards FreeRecord does it, as Apply stores the choice before it can fail.
    // Without the description functions no record can be made, so a finished record has a
    // description.
    RlViewConfigRecord *r = NewRecord();
    LtShaderDesc description = r && RlShaderDescCreate ? RlShaderDescCreate(nullptr, 0) : nullptr;
    if (!description) {
        if (r)
            FreeRecord(r, kPartlyMade);
        if (IsView(choice))
            DestroyView(static_cast<_LtView *>(choice));
        DestroyView(privateCopy);
        return nullptr;
    }
    r->description = description;
    r->privateCopy = privateCopy;
    *status = Apply(r, choice);
    if (*status & 2) {
        FreeRecord(r, kPartlyMade);
        return nullptr;
    }
    return r;
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlViewConfigRecord *>(data), flags);
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    *out = nullptr;
    auto *source = static_cast<RlViewConfigRecord *>(data);
    if (!source)
        return kBadArgument;
    void *choice = source->choice;
    // A selector is carried over as the number it is; only a real view needs a copy, because each
    // record destroys its own.
    if (IsView(choice) && !(choice = CopyView(static_cast<_LtView *>(choice))))
        return kNoMemory;
    _LtView *privateCopy = CopyView(source->privateCopy);
    if (source->privateCopy && !privateCopy) {
        if (IsView(choice))
            DestroyView(static_cast<_LtView *>(choice));
        return kNoMemory;
    }
    LtStatus status = 0;
    // Both copies belong to MakeRecord from here, even if it fails. The description and any
    // tracked copy are not duplicated but built anew by resolving the choice.
    RlViewConfigRecord *r = MakeRecord(choice, privateCopy, &status);
    if (!r)
        return status;
    // Done after MakeRecord, replacing the mode bit that Apply worked out with the source's flags.
    r->flags = source->flags;
    *out = r;
    return status;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    if (!RlShaderDescAction)
        return 2;
    return RlShaderDescAction(entity, r ? r->description : nullptr, code, arguments);
}

// Brings the record up to date: resolves the choice, prepares the description and evaluates the
// view, in that order, so that the description is prepared with the current interface. The result
// word is required; it starts at 1 and the prepare step may change it.
LtStatus Update(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    if (result)
        *result = 1;
    if (!r || !result)
        return kBadArgument;
    LtStatus status = RlViewConfigResolveView(r);
    if (status & 2)
        return status;
    if (RlShaderDescPrepare)
        status |= RlShaderDescPrepare(r->description, nullptr, result);
    if (r->resolved) {
        LiViewEvaluate(r->resolved);
        r->trackedStamp = ChangeCount(r->resolved);
    }
    return status;
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Stays 0 for a code this class does not set, which is then answered with 2.
    LtNat32 expected = 0;
    if (plain == 0x8045 || plain == 0x1708003)
        expected = LtTypeNat32;
    else if (plain == 0x8046 || plain == 0x1708005 || plain == 0x170C001)
        expected = LtTypeBitfield;
    else if (plain == 0x1708007)
        expected = LtTypeGenericPtr;
    if (!expected)
        return 2;
    // A question whether the variable can be set is answered before the record and the value are
    // looked at, so both may be null.
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    if (RlEntityVariableBadType(value, expected, plain))
        return kBadArgument;
    switch (plain) {
    case 0x8045:
    case 0x1708003:
        // The low 16 bits alone pick the shader: 0x8C0006 would select index 6.
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    case 0x8046:
    case 0x1708005:
        return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
    case 0x1708007:
        // A view passed here becomes the record's own and is destroyed with it or when another
        // choice replaces it; a selector number is passed the same way.
        return RlViewConfigSetView(r, value->value.ptr);
    default:
        r->flags = value->value.n32;
        return 0;
    }
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    // Settles first whether the code is known, so that an ask-only call gets its answer without a
    // record or an output place.
    switch (plain) {
    case 0x47:
    case 0x1700004:
    case 0x4F:
    case 0x1700006:
    case 0x8045:
    case 0x1708003:
    case 0x8046:
    case 0x1708005:
    case 0x1700008:
    case 0x1708007:
    case 0x170C001:
        break;
    default:
        return 2;
    }
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    switch (plain) {
    case 0x47:
    case 0x1700004:
        *out = RlDataNat32(RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0, LtTypeBitfield);
        return 0;
    case 0x4F:
    case 0x1700006:
        *out = RlDataNat32(kViewInterfaceClass, LtTypeBitfield);
        return 0;
    case 0x8045:
    case 0x1708003:
        *out = RlDataNat32(RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) : 0);
        return 0;
    case 0x8046:
    case 0x1708005:
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0, LtTypeBitfield);
        return 0;
    // Gives the view in use, resolved on the spot, while 0x1708007 below gives the raw choice,
    // which may be a selector number. The caller only borrows the view: a later resolution can
    // destroy a tracked copy.
    case 0x1700008: {
        LtStatus status = RlViewConfigResolveView(r);
        if (status & 2)
            return status;
        *out = RlDataPointer(r->resolved);
        return status;
    }
    case 0x1708007:
        *out = RlDataPointer(r->choice);
        return 0;
    default:
        *out = RlDataNat32(r->flags, LtTypeBitfield);
        return 0;
    }
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    if (!r)
        return kBadArgument;
    return RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
}

LtShader InterfaceOf(_LtView *view)
{
    return view ? LiViewGetInterface(view) : nullptr;
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlViewConfigRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(kFirstVersion, 0))
        return kBadArgument;
    // Stream layout: a word that is the selector or 0xFFFFFFFF for a view, then the chosen view's
    // interface shader in the latter case only, then the private copy's interface, which may be
    // none. Read must take them in this same order. The flags are not stored; reading derives the
    // mode bit from the view.
    const bool view = IsView(r->choice);
    LtNat32 word = view ? kViewWord : SelectorOf(r->choice);
    LtStatus status = LiDataObjectWrite(LtTypeNat32, &word, s);
    if (view)
        status |= RlShaderWriteDataObject(InterfaceOf(static_cast<_LtView *>(r->choice)), s);
    return status | RlShaderWriteDataObject(InterfaceOf(r->privateCopy), s);
}

// A new kit view given the interface shader (owned by the view from then
// on, also on failure).
LtStatus ViewWithInterface(LtShader shader, _LtView **out)
{
    *out = nullptr;
    _LtView *view = LiViewCreate();
    if (!view) {
        if (shader && LiShaderDestroy)
            LiShaderDestroy(shader);
        return kNoMemory;
    }
    if (shader && ((LiViewSetInterface(view, shader) & 2))) {
        if (LiShaderDestroy)
            LiShaderDestroy(shader);
        DestroyView(view);
        return kBadArgument;
    }
    *out = view;
    return 0;
}

LtStatus Read(LtEntity, void *stream, void **data)
{
    *data = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtNat32 word = 0;
    LtStatus status = LiDataObjectRead(LtTypeNat32, &word, s);
    if (status & 2)
        return status;
    // A word between the last selector and 0xFFFFFFFF has no meaning and would later pass for a
    // view pointer, so it is refused before it becomes a choice.
    if (word != kViewWord && word > kRlViewSelectorLast)
        return 2;
    void *choice = reinterpret_cast<void *>(static_cast<uintptr_t>(word));
    LtShader shader = nullptr;
    if (word == kViewWord) {
        status |= RlShaderReadDataObject(&shader, s);
        _LtView *view = nullptr;
        // Once handed to ViewWithInterface the shader is no longer this function's to destroy; if
        // the read itself failed, it still is.
        if (!(status & 2))
            status |= ViewWithInterface(shader, &view);
        else if (shader && LiShaderDestroy)
            LiShaderDestroy(shader);
        if (status & 2)
            return status;
        choice = view;
    }
    // The first shader now belongs to the chosen view; without this reset a failed second read
    // would destroy it here as well.
    shader = nullptr;
    _LtView *privateCopy = nullptr;
    status |= RlShaderReadDataObject(&shader, s);
    // No shader here means the configuration had no private copy, and none is made.
    if (!(status & 2) && shader)
        status |= ViewWithInterface(shader, &privateCopy);
    else if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
    if (status & 2) {
        if (IsView(choice))
            DestroyView(static_cast<_LtView *>(choice));
        return status;
    }
    LtStatus made = 0;
    RlViewConfigRecord *r = MakeRecord(choice, privateCopy, &made);
    if (!r)
        return made;
    *data = r;
    // The skipped bit from reading the nested shaders is taken out, so it is not reported as the
    // state of the whole configuration.
    return (status | made) & ~LtNat32(kObjectSkipped);
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlViewConfigRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    // A selector is stored as the view it resolves to, which reads back as
    // a view of the configuration's own.
    LtStatus status = 0;
    // May be a selector number in pointer form at this point, so it must not be used before the
    // test that follows.
    _LtView *view = static_cast<_LtView *>(r->choice);
    if (!IsView(view)) {
        status |= RlViewConfigResolveView(r);
        // If resolving fails, the element is still written with its flags but without a view, and
        // the failure goes into the status.
        view = status & 2 ? nullptr : r->resolved;
    }
    const LtData flags = RlDataNat32(r->flags, LtTypeBitfield);
    // Attribute 1 is "view_flags", the number given in RegisterTag and looked up again in TagEnd.
    status |= RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    if (view)
        status |= RlArchiveWriteByTagCode(kViewByPointer, writer, 0, 0, view);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

// Starts from selector 0 and parks the record in the element's user data; the view and flags
// arrive only once the children have been read.
LtStatus TagBegin(LcElementFrame *element)
{
    LtStatus status = 0;
    RlViewConfigRecord *r = MakeRecord(nullptr, nullptr, &status);
    if (!r)
        return status;
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(r)) != 0) {
        FreeRecord(r, kPartlyMade);
        return kNoMemory;
    }
    return 0;
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    auto *r = reinterpret_cast<RlViewConfigRecord *>(RlArchiveElementGetUserData(element));
    // Detaches the record from the element, leaving this function as its owner on every path until
    // it is returned as the element's value.
    RlArchiveElementSetUserData(element, 0);
    if (!r)
        return status | 2;
    if (status & 2) {
        FreeRecord(r, kPartlyMade);
        return status;
    }
    LtStatus answer = 0;
    // Set before the views, because choosing a view recomputes the mode bit. With no view child
    // the stored flags stay exactly as read.
    if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1); flags && flags->type == LtTypeBitfield)
        r->flags = flags->value.n32;
    // Each view child replaces the one before it, so with two of them the first is destroyed and
    // the second stays. A bad child is noted in the status and the rest are still read.
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            RlArchiveValue &value = v->record;
            if (value.code != static_cast<int32_t>(kViewTag))
                continue;
            if (!value.value) {
                answer |= 2;
                continue;
            }
            // A view written by pointer is also in the reader's table of
            // shared objects, which frees it when reading ends: the
            // configuration takes a copy of its own.
            _LtView *view = static_cast<_LtView *>(value.value);
            // Must be read before the next line empties the ring's entry. Emptying it leaves the
            // configuration as the holder of an unshared view.
            const bool shared = value.flags & (RlArchiveValue::kShared | RlArchiveValue::kFromReference);
            value = RlArchiveValue{};
            if (shared && !(view = CopyView(view))) {
                answer |= kNoMemory;
                continue;
            }
            answer |= RlViewConfigSetView(r, view);
        }
    // On success the record belongs to the element's value, to be released through TagFree if it
    // is dropped; on failure it is still held here.
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r, kPartlyMade);
        return answer | given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlViewConfigRecord *>(record->value), kPartlyMade);
    // Clearing the value makes a repeated call harmless, since FreeRecord accepts null.
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    // Termination does not unregister the tag, so a second initialisation finds it and has nothing
    // to do.
    if (RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag =
        RlArchiveUserTagRegisterEx(kTag, "ViewEntity", kTagVersion, TagBegin, TagEnd, TagWrite, TagFree,
                                   nullptr, RlKeptElementExchange<RlViewConfigRecord>, nullptr);
    if (!tag)
        return kNoMemory;
    return RlArchiveUserTagAddArg(tag, 1, "view_flags", LtTypeBitfield) & 2 ? kNoMemory : 0;
}

// The callbacks have different signatures but share one slot type. Each must be converted back to
// its own type before being called, so a function has to sit in the slot whose signature it has.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

// Takes over a view given as the choice whatever the outcome: it ends up in the record or is
// destroyed. A caller wanting to keep its view must pass a copy. Selectors need no such care.
LtEntity RlViewEntityCreate(const char *name, void *choice)
{
    ClassState &st = State();
    if (!st.initialised) {
        if (IsView(choice))
            DestroyView(static_cast<_LtView *>(choice));
        return nullptr;
    }
    LtStatus status = 0;
    RlViewConfigRecord *r = MakeRecord(choice, nullptr, &status);
    if (!r)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    if (!entity)
        FreeRecord(r, kPartlyMade);
    return entity;
}

LtStatus RlViewConfigSetView(RlViewConfigRecord *r, void *choice)
{
    if (!r)
        return kBadArgument;
    // Choosing the same view or selector again does nothing, not even a new resolution; for a view
    // this also avoids destroying the one just passed in.
    if (choice == r->choice)
        return 0;
    return Apply(r, choice);
}

// Puts the view to use in the resolved field and loads its interface into the description. It is
// called again on each update and each query of the resolved view, so its cheap path must leave an
// up-to-date copy alone.
LtStatus RlViewConfigResolveView(RlViewConfigRecord *r)
{
    if (!r)
        return kBadArgument;
    if (IsView(r->choice)) {
        // Frees a tracked copy left from an earlier choice before the pointer is overwritten. The
        // chosen view is then borrowed, with the owned bit clear.
        ReleaseResolved(r);
        r->resolved = static_cast<_LtView *>(r->choice);
    } else {
        const LtNat32 selector = SelectorOf(r->choice);
        bool keep = false;
        _LtView *source = Source(selector, &keep);
        if (selector == kRlViewPrivate || (selector & kRlViewFreeze)) {
            // One private copy, made from the source the first time.
            if (!r->privateCopy && source && !(r->privateCopy = CopyView(source)))
                return kNoMemory;
            ReleaseResolved(r);
            r->resolved = r->privateCopy;
            // The choice turns into the plain private selector, so later resolutions stay with
            // this copy, and reading the choice back gives that number instead of the freezing
            // one.
            r->choice = reinterpret_cast<void *>(uintptr_t{kRlViewPrivate});
        } else if (keep) {
            // The session view could not be looked up: the view in use stays.
        } else if (selector & kRlViewTrack) {
            // Copies again when there is no copy yet, the source is another view, or its change
            // count has passed the stamp. With a stamp of 5, a count of 5 keeps the copy and 6
            // replaces it. The tracked pointer is only compared, not followed.
            const bool fresh = !(r->internal & kRlViewConfigOwned) || source != r->tracked ||
                               ChangeCount(source) > r->trackedStamp;
            if (!source) {
                ReleaseResolved(r);
            } else if (fresh) {
                // Copied before the old one is released, so running out of memory leaves the
                // previous resolution in place.
                _LtView *copy = CopyView(source);
                if (!copy)
                    return kNoMemory;
                ReleaseResolved(r);
                r->resolved = copy;
                r->internal |= kRlViewConfigOwned;
                r->tracked = source;
                r->trackedStamp = ChangeCount(source);
            }
        } else {
            ReleaseResolved(r);
            // A plain selector borrows the source itself, so changes made to that view show at
            // once and nothing is destroyed on release.
            r->resolved = source;
        }
    }
    LtShader shader = InterfaceOf(r->resolved);
    if (!shader || !RlShaderDescSetShader)
        return 0;
    // An interface the shader index does not list (the view module's own
    // default for a view that had none) leaves the description empty.
    const LtStatus status = RlShaderDescSetShader(r->description, shader);
    // The low 16 bits hold the index and 0 there means unlisted. Only the bad-argument answer is
    // forgiven, and only for such a shader; other failures pass through.
    const bool unlisted = !(RlShaderGetIndex(shader) & 0xFFFF);
    return status == kBadArgument && unlisted ? 0 : status;
}

LtStatus RlViewConfigClassInitialise()
{
    ClassState &st = State();
    // A second initialisation without a termination in between is refused, as it would replace the
    // free list that existing records came from.
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassAction, Fn(Action)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassUpdate, Fn(Update)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    _LtEntityClass *c = RlEntityClassMake("view-config", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeList, sizeof(RlViewConfigRecord), &st.records);
    if (!c)
        return kNoMemory;
    st.entityClass = c;
    st.count = 0;
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlViewConfigClassStart()
{
    return 0;
}

LtStatus RlViewConfigClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // Purges only while the class registered under number 23 is still this one; otherwise the free
    // list is left untouched.
    return RlEntityClassFind(kClassNumber) == st.entityClass ? LiFreeListPurge(st.records) : 0;
}

LtStatus RlViewConfigClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // From here NewRecord and RlViewEntityCreate refuse, until the class is initialised again.
    st.initialised = false;
    st.entityClass = nullptr;
    st.records = nullptr;
    return 0;
}

LtNat32 RlViewConfigRecordCount()
{
    return State().count;
}
