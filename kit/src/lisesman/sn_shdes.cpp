// Shader descriptions: the one implementation every shader-bearing entity
// class uses for its shader. A description binds the shader, its number in
// the session's shader index and the argument entities (children of the
// owning entity that stand as values of entity-valued arguments); it keeps
// a restore point for editors that apply changes live, prepares the
// render-time copy of the shader that rendering reads, switches to another
// shader of the index, and is written and read in both stored forms.
//
// Records come from two free lists (descriptions and argument nodes). The
// pending argument carries an argument number from a caller that binds an
// entity through the entity tree, whose callbacks see only the entity, to
// RlShaderDescMatchEntity and RlShaderDescSetArgEntity; it is set just
// before such a call and cleared right after it. Readers never trust a
// count: every stored count is checked against the bytes left first.
#include "sn_shdes.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "lishaddb.h"
#include "lidriver.h"
#include "liitface.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_shade.h"
#include "sn_shidx.h"
#include "sn_store.h"
#include "sn_vars.h"
#include "ss_state.h"

#include <cstring>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);
// The shading module's resetting and predefined arguments.
LI_EXPORT LtStatus LiShaderReset(LtShader shader);
// The status and *found are separate answers, so callers test both. RlShaderDescSetInterfaceData
// turns a good status with *found still 0 into kNoPredefined.
LI_EXPORT LtStatus LiShaderSetPredefinedArg(LtShader shader, const char *name, const LtData *value,
                                            int *found);
LI_EXPORT LtStatus LiShaderGetPredefinedArg(LtShader shader, const char *name, LtData *out, int *found);

// One argument entity of a description, linked into its args list. Nodes come from the second free
// list and are freed on their own, so freeing a node leaves its entity alone.
struct RlShaderDescArgNode
{
    LtEntity entity;
    RlShaderDescArgNode *next;
    // The argument's number in the shader index. RlShaderDescSetArgEntity destroys the entity
    // already standing under a number before it adds another, so binding keeps one node for each
    // number.
    uint16_t index;
};

// The record behind LtShaderDesc. Apart from a borrowed shader it owns what it points to: shader,
// argument entities, restore point and kept archive element all go when RlShaderDescDestroy runs.
struct _LtShaderDesc
{
    LtShader shader;
    // Singly linked, and Push adds at the front. Copying or reading walks a list from its head and
    // pushes again, so 5, 7 comes back as 7, 5; nothing may depend on the order.
    RlShaderDescArgNode *args;
    // The restore point, made by RlShaderDescEdit. It goes one level deep: RlShaderDescCopy leaves
    // this field null in the copy.
    _LtShaderDesc *saved;
    LtNat32 flags;
    // Must equal the length of args, since RlShaderDescWrite stores it in front of the pairs and
    // the reader takes that many pairs from the stream.
    LtNat32 count;
    uint16_t index;
    // The entity tree's change stamp at the last change that counted, as RenewStamp decides.
    // Creating, copying, reading and restoring values set it too.
    LtNat32 stamp;
    // An LcUnknownElement that DescArchiveExchange parks here so that it travels with the
    // description. The record owns it and FreeRecord releases it.
    void *archive;
};

namespace
{

// Bit 0x2 marks failure throughout, which is why the code tests status & 2. kRefused, kNoMemory,
// kReentered and kNoPredefined all carry it; kUnchanged (0x8000000) does not, though it is still
// nonzero and stops callers that test for any status.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006, kFailed = 2, kUnchanged = 0x8000000,
                   kReentered = 0x8000002, kNoPredefined = 0x20000022;
// Flag bits.
constexpr LtNat32 kChanged = 0x01, kValuesChanged = 0x02, kEntitiesChanged = 0x04, kPreparing = 0x08,
                  kSavedCopy = 0x10, kBorrowed = 0x20;
// Destroy flags of a clean-up after a failed operation, and the bit every
// argument entity's destroy adds.
constexpr LtNat32 kCleanUp = 0x40000001, kPrivileged = 0x80000000;
// Edit requests.
constexpr LtNat32 kSave = 0x100, kRestore = 0x200, kDrop = 0x400;
// Action options.
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000, kJournal = 0x40000, kOptions = 0xF0000;
// Queries of the shader index.
constexpr LtNat32 kQueryValue = 0x170002, kQueryTakesEntity = 0x170007, kQueryClass = 0x170008,
                  kQueryEntity = 0x170009, kQueryArgFlags = 0x17000A, kQuerySwitch = 0x170025;
// The render-time shader of an argument entity.
constexpr LtNat32 kRenderShaderVariable = 65;
// Binding an entity into its owner through the entity tree.
constexpr LtNat32 kBindFlags = 0x30000;
// Stream form.
constexpr LtNat32 kKindNat32 = 2, kBodyType = 0x170002;
constexpr LtNat32 kFirstVersion = 3, kIndexListVersion = 12;
// Each argument pair takes two data objects of a type word each.
constexpr uint64_t kLeastPairBytes = 8;
// Archive tags and the child codes.
constexpr LtNat32 kEntityArgTag = 0x170066, kShaderChild = 0x40, kShaderByPointer = 0x1000040,
                  kEntityChild = 0x17000A;
// Name of the predefined argument through which interface shaders get their data pointer.
constexpr const char *kInterfaceData = "interface data";

struct Module
{
    RlFreeList *descriptions = nullptr;
    RlFreeList *nodes = nullptr;
    uint16_t pendingIndex = 0;
    LtEntity pendingEntity = nullptr;
};

// A static inside the function is built on first use, so callers do not depend on the order in
// which other static objects are set up.
Module &State()
{
    static Module m;
    return m;
}

// An interface shader's index entry: the index files interface shaders
// under the classes of their interface kinds (render style, light studio,
// view, environment and the others), all made as interface shaders.
bool IsInterfaceEntry(LtNat32 index)
{
    // The range leaves out its lower bound and takes in its upper one: kLtInterfaceFirstClass
    // itself does not count, kLtInterfaceLastClass does.
    const LtNat32 c = RlShaderIndexGetClass(index);
    return c > kLtInterfaceFirstClass && c <= kLtInterfaceLastClass;
}

// With a null entity only the number is pending. RlShaderDescMatchEntity and
// RlShaderDescGetArgEntities then take no notice of it, and EntityArgArchiveWrite, which reads
// just the number, still gets it.
void SetPending(uint16_t index, LtEntity entity)
{
    State().pendingIndex = index;
    State().pendingEntity = entity;
}

LtNat32 Now()
{
    return RlEntityTreeChangeStamp();
}

LtShaderDesc NewRecord()
{
    // Null before RlShaderDescInitialise and after RlShaderDescTerminate, so creating a
    // description then fails like running out of memory.
    if (!State().descriptions)
        return nullptr;
    auto *d = static_cast<LtShaderDesc>(LiFreeListAllocate(State().descriptions));
    if (d)
        *d = _LtShaderDesc{};
    return d;
}

// Frees the record and its kept archive element only. Shader, arguments and restore point must be
// gone by now, because nothing else points to them.
void FreeRecord(LtShaderDesc d)
{
    if (d->archive)
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(d->archive));
    LiFreeListDeallocate(State().descriptions, d);
}

RlShaderDescArgNode *NewNode(LtEntity entity, uint16_t index)
{
    if (!State().nodes)
        return nullptr;
    auto *n = static_cast<RlShaderDescArgNode *>(LiFreeListAllocate(State().nodes));
    if (n)
        *n = RlShaderDescArgNode{entity, nullptr, index};
    return n;
}

// The one place that links a node and counts it, which keeps count in step with the list.
void Push(LtShaderDesc d, RlShaderDescArgNode *n)
{
    n->next = d->args;
    d->args = n;
    ++d->count;
}

// A borrowed shader is only forgotten, since its owner destroys it. Clearing the pointer keeps a
// later RlShaderDescDestroy from destroying the shader twice.
void DestroyShader(LtShaderDesc d)
{
    if (d->shader && !(d->flags & kBorrowed))
        RlShaderDestroyWithData(d->shader);
    d->shader = nullptr;
}

// The notification that the description changed (group 1, 302) or
// switched shader (303).
void Tell(LtNat32 group, LtNat32 code, LtEntity entity, LtNat32 a, const LtData &b)
{
    RlSessionNotify(group, code, {RlDataPointer(entity), RlDataNat32(a), b});
}

// Stamp rule of a value change: argument 0, or an argument whose flag word
// cannot be read or lacks bit 0x8, renews the stamp.
void RenewStamp(LtShaderDesc d, LtNat32 index, LtNat32 flags, bool valueGiven)
{
    // A flag word of 0x8 leaves the stamp alone, while 0x0 or a failed query renews it. Without a
    // given value the flag word is not asked for, and only argument 0 renews.
    bool renew = index == 0;
    if (!renew && valueGiven) {
        LtData word{};
        renew = (RlShaderQueryArgByIndex(d->shader, index, kQueryArgFlags, flags, &word) & 2) ||
                !(word.value.n32 & 0x8);
    }
    if (renew)
        d->stamp = Now();
}

// Destroys every argument entity. In a description in the tree each
// destroy detaches the entity from its owner, whose class unlinks its node
// through RlShaderDescSetArgEntity; a saved copy frees its nodes itself.
void ReleaseArgs(LtShaderDesc d, LtNat32 flags)
{
    // The head is read anew on each pass because destroying an entity can come back through its
    // owner and unlink the node, or change the list, during the call. A saved next pointer could
    // then point to a freed node.
    while (RlShaderDescArgNode *n = d->args) {
        const LtEntity e = n->entity;
        // Nothing unlinks the nodes of a saved copy from outside, as its entities have no owner
        // that knows the copy. The node therefore goes before its entity is destroyed.
        if (d->flags & kSavedCopy) {
            d->args = n->next;
            --d->count;
            LiFreeListDeallocate(State().nodes, n);
        }
        // The entity is null where RlShaderDescEdit has already moved it from the restore point
        // back to the owner.
        if (e)
            RlEntityDestroy(e, flags | kPrivileged);
        // A node the owner did not unlink (an entity no longer there) goes
        // all the same.
        if (d->args == n) {
            d->args = n->next;
            --d->count;
            LiFreeListDeallocate(State().nodes, n);
        }
    }
    d->count = 0;
}

// Makes an entity the value of an argument by binding it below the owner. The node is not added
// here: the owner's class asks RlShaderDescMatchEntity for the number and calls
// RlShaderDescSetArgEntity.
LtStatus SetEntityValue(LtEntity owner, LtShaderDesc d, uint16_t index, LtNat32 flags, LtEntity entity)
{
    if (!entity)
        return kFailed;
    // An entity can stand in one place in the tree. If it is already this owner's value for this
    // very argument there is nothing to do; under any other parent, or under another argument of
    // the same owner, it stays where it is and a copy is bound.
    if (LtEntity parent = RlEntityGetParent(entity)) {
        if (parent == owner)
            for (RlShaderDescArgNode *n = d->args; n; n = n->next)
                if (n->index == index && n->entity == entity)
                    return kUnchanged;
        // It belongs elsewhere: a copy stands in.
        if (!(entity = RlEntityCopy(entity, RlEntityGetName(entity), 2)))
            return kFailed;
    }
    // Set for this one call, so that the entity is matched by identity and not by its name, which
    // need not resemble the argument's.
    SetPending(index, entity);
    const LtStatus status = RlEntitySetEntity(entity, owner, nullptr, kBindFlags);
    SetPending(0, nullptr);
    if (status)
        return status;
    RenewStamp(d, index, flags, true);
    Tell(1, 302, owner, index, RlDataPointer(entity));
    return 0;
}

// Some arguments have a partner that should follow them. After a value other than the default is
// set, the session is asked whether the partner may take the proposed value, and only answer 2
// applies it. The result is 0 on every path, as the first change already stands.
LtStatus AskPartner(LtEntity owner, LtShaderDesc d, uint16_t index, LtNat32 flags, const LtData *value)
{
    int equal = 0;
    if ((RlShaderArgCompareWithDefault(d->shader, index, flags, value, &equal) & 2) || equal)
        return 0;
    LtData proposal{};
    const LtNat32 partner = RlShaderArgFindPartnerIndex(d->shader, index, &proposal);
    if (!partner)
        return 0;
    // No question is put when the partner already holds the proposal. If the current value cannot
    // be read or compared, the session is asked all the same.
    LtData current{};
    int same = 0;
    if (!(RlShaderQueryArgByIndex(d->shader, partner, kQueryValue, flags, &current) & 2) &&
        !(LiDataCompare(&current, &proposal, &same) & 2) && same)
        return 0;
    const char *name = RlEntityGetName(owner);
    const int answer = RlSessionNotify(
        4, 306,
        {RlDataText(RlShaderIndexGetString(index)), RlDataText(RlShaderIndexGetString(d->index)),
         RlDataText(RlShaderIndexGetString(partner)), RlDataText(name), RlDataPointer(owner),
         RlDataNat32(index), RlDataNat32(d->index), RlDataNat32(partner)});
    if (answer != 2)
        return 0;
    if (RlShaderSetArgByIndex(d->shader, partner, flags, &proposal) == 0) {
        RenewStamp(d, partner, flags, true);
        Tell(1, 302, owner, partner, proposal);
    }
    return 0;
}

// Turns the shader into another one of the index in place, so the LtShader handle goes on being
// used. The argument entities go too, as their numbers belong to the old shader.
LtStatus Switch(LtEntity owner, LtShaderDesc d, LtNat32 index)
{
    index &= 0xFFFF;
    if (index == d->index)
        return kUnchanged;
    // Replacing comes first because it can fail. Until it has succeeded, number, arguments and
    // flags are untouched and the description stays consistent.
    if (LtStatus status = RlShaderReplaceByIndex(d->shader, index, 0))
        return status;
    const LtNat32 old = d->index;
    d->index = static_cast<uint16_t>(index);
    ReleaseArgs(d, kPrivileged);
    // Both value and entity flags are raised, so that a later restore brings back the old shader
    // as well as its argument entities.
    d->flags |= kChanged | kValuesChanged | kEntitiesChanged;
    Tell(1, 303, owner, old, RlDataNat32(index));
    return 0;
}

// ---- Tagged archive ----------------------------------------------------

struct Scratch
{
    // Nodes gathered from the entity elements while the enclosing description element is still
    // open. No description exists yet, as its shader is only known for certain at the end, so
    // DescArchiveEnd moves the list into the new record.
    RlShaderDescArgNode *args;
    LtNat32 count;
};

// Frees the nodes and the block but not the entities. Once DescArchiveEnd has moved the list and
// set args to null, just the block is left to free.
void FreeScratch(Scratch *s)
{
    if (!s)
        return;
    while (RlShaderDescArgNode *n = s->args) {
        s->args = n->next;
        LiFreeListDeallocate(State().nodes, n);
    }
    LiDeallocate(s);
}

// Writes the shader first, then one child element for each argument entity. The shader goes out
// under the by-pointer code and comes back in DescArchiveEnd as kShaderChild.
LtStatus DescArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *d = static_cast<LtShaderDesc>(value);
    if (!d)
        return kRefused;
    LtStatus status = RlArchiveWriterBeginElement(writer, kRlShaderDescTag, attributes);
    status |= RlArchiveWriteByTagCode(kShaderByPointer, writer, 0, 0, d->shader);
    if (!RlArchiveTagFind(kEntityArgTag))
        return status | kFailed;
    for (RlShaderDescArgNode *n = d->args; n && !(status & 2); n = n->next) {
        // The tag's write handler receives only the entity, so the argument number reaches
        // EntityArgArchiveWrite by way of the pending index. It must be set anew for each node.
        SetPending(n->index, nullptr);
        status |= RlArchiveWriteByTagCode(kEntityArgTag, writer, 0, 0, n->entity);
    }
    SetPending(0, nullptr);
    return status | RlArchiveWriterEndElement(writer, kRlShaderDescTag);
}

// Works only while DescArchiveWrite has set the pending index, which becomes attribute 1 of the
// element. A null entity writes no element and counts as success.
LtStatus EntityArgArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto entity = static_cast<LtEntity>(value);
    if (!entity)
        return 0;
    const LtData index = RlDataNat32(State().pendingIndex);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &index, 0);
    status |= RlArchiveWriterBeginElement(writer, kEntityArgTag, attributes);
    if (!(status & 2))
        status |= RlEntityElementWrite(entity, writer);
    return status | RlArchiveWriterEndElement(writer, kEntityArgTag);
}

LtStatus DescArchiveBegin(LcElementFrame *element)
{
    auto *s = static_cast<Scratch *>(LiAllocate(sizeof(Scratch)));
    if (!s)
        return kNoMemory;
    *s = Scratch{};
    // If the element cannot hold the block, no end handler will find it, so it has to be freed
    // here.
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(s)) != 0) {
        LiDeallocate(s);
        return kNoMemory;
    }
    return 0;
}

LtStatus EntityArgArchiveEnd(LcElementFrame *element, LtStatus endFlags)
{
    if (endFlags & 2)
        return endFlags;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    // The parent's user data is a Scratch only if the parent is a description element, so its tag
    // is checked before the pointer is used. An entity argument found anywhere else fails.
    auto *s = parent && RlArchiveElementGetTagCode(parent) == static_cast<int32_t>(kRlShaderDescTag)
                  ? reinterpret_cast<Scratch *>(RlArchiveElementGetUserData(parent))
                  : nullptr;
    LtData *index = RlArchiveElementGetAttribute(element, 1, 1);
    if (!s || !index)
        return kFailed;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        if (v->record.code != static_cast<int32_t>(kEntityChild) || !v->record.value)
            continue;
        const LtEntity entity = RlEntityOfElementValue(kEntityChild, v->record.value);
        // Emptying the record takes the value out of the element's ring, so the ring no longer
        // holds an entity that is about to belong to a node.
        v->record = RlArchiveValue{};
        // Only the low 16 bits count as the number: 0x10005 gives argument 5, while 0x10000 gives
        // 0 and is refused, since 0 stands for the shader itself.
        if (!(index->value.n32 & 0xFFFF) || !entity)
            return kRefused;
        RlShaderDescArgNode *n = NewNode(entity, static_cast<uint16_t>(index->value.n32));
        if (!n)
            return kNoMemory;
        n->next = s->args;
        s->args = n;
        ++s->count;
        return 0;
    }
    return kFailed;
}

// Builds the description once its children are complete: takes the shader out of the ring, makes a
// record around it, hands over the gathered nodes and returns the result to the parent element.
LtStatus DescArchiveEnd(LcElementFrame *element, LtStatus endFlags)
{
    auto *s = reinterpret_cast<Scratch *>(RlArchiveElementGetUserData(element));
    // Detached from the element first, so each path below frees the block exactly once and nothing
    // can reach it through the element afterwards.
    RlArchiveElementSetUserData(element, 0);
    if (endFlags & 2) {
        FreeScratch(s);
        return endFlags;
    }
    LtShader shader = nullptr;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v && !shader; v = v->next)
            if (v->record.code == static_cast<int32_t>(kShaderChild) && v->record.value) {
                shader = static_cast<LtShader>(v->record.value);
                v->record = RlArchiveValue{};
            }
    if (!shader || !s) {
        FreeScratch(s);
        return kFailed;
    }
    // Number 0 makes RlShaderDescCreate look it up from the shader, so a shader that is not in the
    // index ends as a failure here.
    LtShaderDesc d = RlShaderDescCreate(shader, 0);
    if (!d) {
        LiShaderDestroy(shader);
        FreeScratch(s);
        return kFailed;
    }
    d->args = s->args;
    d->count = s->count;
    s->args = nullptr;
    FreeScratch(s);
    // From here on the description owns shader and nodes, so one destroy cleans up everything.
    if (LtStatus status = RlArchiveElementReturnValue(element, d)) {
        RlShaderDescDestroy(d, kCleanUp);
        return status;
    }
    return 0;
}

void DescFreeValue(RlArchiveValue *record)
{
    if (record && record->value)
        RlShaderDescDestroy(static_cast<LtShaderDesc>(record->value), kCleanUp);
    if (record)
        record->value = nullptr;
}

LtStatus DescArchiveExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *d = record ? static_cast<LtShaderDesc>(record->value) : nullptr;
    if (!d || !io)
        return 0;
    // The element kept before is released unless the same one is stored again, which would leave a
    // dangling pointer. Reading back hands out the pointer while the description goes on holding
    // it.
    if (store) {
        if (d->archive && d->archive != *io)
            RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(d->archive));
        d->archive = *io;
    } else {
        *io = static_cast<LcUnknownElement *>(d->archive);
    }
    return 0;
}

} // namespace

// Four cases. A shader alone has its number looked up and gives null if it has none; a number
// alone has its shader made; both together are taken as given; neither gives an empty, borrowed
// description that waits for RlShaderDescSetShader. Only the low 16 bits of the number count, so
// 0x10000 is the same as 0.
LtShaderDesc RlShaderDescCreate(LtShader shader, LtNat32 index)
{
    index &= 0xFFFF;
    bool made = false;
    if (shader && !index && !(index = RlShaderGetIndex(shader) & 0xFFFF))
        return nullptr;
    if (!shader && index) {
        if (!(shader = RlShaderIndexCreateShader(0, index)))
            return nullptr;
        made = true;
    }
    LtShaderDesc d = NewRecord();
    if (!d) {
        // A shader passed in stays the caller's when creation fails; only one made here is
        // destroyed. On success the description owns the shader in either case.
        if (made)
            RlShaderDestroyWithData(shader);
        return nullptr;
    }
    d->shader = shader;
    d->index = static_cast<uint16_t>(index);
    d->flags = !shader && !index ? kBorrowed : 0;
    d->stamp = Now();
    return d;
}

// Copies shader and argument entities into a new record without a restore point. An owned shader
// is duplicated, a borrowed one is shared, and *copy is null on every failure past the first
// check.
LtStatus RlShaderDescCopy(LtShaderDesc from, LtNat32 flags, LtShaderDesc *copy)
{
    if (!copy)
        return kRefused;
    *copy = nullptr;
    if (!from)
        return kRefused;
    LtShader shader = from->shader;
    LtNat32 index = from->index;
    bool made = false;
    if (from->flags & kBorrowed) {
        if (shader && !index && !(index = RlShaderGetIndex(shader) & 0xFFFF))
            return kNoMemory;
        if (!shader && index) {
            if (!(shader = RlShaderIndexCreateShader(0, index)))
                return kNoMemory;
            made = true;
        }
    } else {
        if (!(shader = RlShaderDuplicate(from->shader)))
            return kNoMemory;
        made = true;
        if (!index && !(index = RlShaderGetIndex(shader) & 0xFFFF)) {
            RlShaderDestroyWithData(shader);
            return kNoMemory;
        }
    }
    LtShaderDesc d = NewRecord();
    if (!d) {
        if (made)
            RlShaderDestroyWithData(shader);
        return kNoMemory;
    }
    d->shader = shader;
    d->index = static_cast<uint16_t>(index);
    // A borrowed shader stays its owner's; a shader made here from the
    // index is the copy's own.
    d->flags = (from->flags & kBorrowed) && !made ? kBorrowed : 0;
    d->stamp = Now();
    // Flag 0x8 asks for a copy without argument entities. An argument whose entity cannot be
    // copied, or that gets no node, is left out and the copy still succeeds, so it may hold fewer
    // arguments than its source.
    if (!(flags & 0x8))
        for (RlShaderDescArgNode *n = from->args; n; n = n->next) {
            LtEntity e = n->entity ? RlEntityCopy(n->entity, RlEntityGetName(n->entity), 4) : nullptr;
            if (!e || !n->index)
                continue;
            if (RlShaderDescArgNode *node = NewNode(e, n->index))
                Push(d, node);
            else
                RlEntityDestroy(e, kCleanUp | kPrivileged);
        }
    *copy = d;
    return 0;
}

// Runs every step even if an earlier one fails and gathers the statuses. The record goes last,
// because destroying the argument entities can come back to this description through the owner.
LtStatus RlShaderDescDestroy(LtShaderDesc d, LtNat32 flags)
{
    if (!d)
        return kRefused;
    LtStatus status = 0;
    if (d->shader && !(d->flags & kBorrowed))
        status |= RlShaderDestroyWithData(d->shader);
    d->shader = nullptr;
    ReleaseArgs(d, flags);
    // Recurses once at most, as a saved copy has no restore point of its own.
    if (d->saved)
        status |= RlShaderDescDestroy(d->saved, flags);
    d->saved = nullptr;
    FreeRecord(d);
    return status;
}

// Brings the render-time copy in line with the description. A null render only resets the
// description's own shader; a null *render gets a fresh copy; otherwise the given shader is
// updated. Plain values are set first, then the shaders of the argument entities.
LtStatus RlShaderDescPrepare(LtShaderDesc d, LtShader *render, LtNat32 *state)
{
    // Stays 1 on the early returns below; the paths that run to the end set it to 4.
    if (state)
        *state = 1;
    if (!d)
        return kRefused;
    // Preparing an argument entity can lead back to this description if entities refer to each
    // other in a circle. The flag ends such a circle with kReentered instead of endless recursion.
    if (d->flags & kPreparing)
        return kReentered;
    if (!render) {
        // An empty description has nothing to reset.
        if (LtStatus status = d->shader ? LiShaderReset(d->shader) : 0; status & 2)
            return status;
        if (state)
            *state = 4;
        return 0;
    }
    LtNat32 renderIndex = d->index;
    if (!*render) {
        if (!(*render = LiShaderCopy(d->shader)))
            return kNoMemory;
    } else {
        // A caller's render shader may still be of the kind used before a switch, so its number is
        // looked up and compared with the description's.
        renderIndex = RlShaderGetIndex(*render) & 0xFFFF;
    }
    LtNat32 shaderClass = 0, entryFlags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    RlShaderEnquireByIndex(d->index, &shaderClass, &entryFlags, &count, &arguments);
    const bool same = renderIndex == d->index;
    if (!same && LiShaderReplace)
        LiShaderReplace(*render, RlShaderIndexGetName(d->index));
    for (LtNat32 i = 0; arguments && i < count; ++i) {
        LtData value{};
        if (RlShaderQueryArgByIndex(d->shader, arguments[i], kQueryValue, 0x17, &value) & 2)
            continue;
        // For the same kind of shader, values that are already equal are skipped and only real
        // differences are set. After a replacement every readable value is set, as the old ones
        // say nothing about the new shader.
        if (same) {
            const char *name = RlShaderIndexGetName(arguments[i]);
            LtData current{};
            int equal = 0;
            if (name && !(LiShaderGetArg(*render, name, &current) & 2) &&
                !(LiDataCompare(&value, &current, &equal) & 2) && equal)
                continue;
        }
        RlShaderSetArgByIndex(*render, arguments[i], 0x17, &value);
    }
    // Raised only around the loop over the entities, the part that can come back here, and lowered
    // before returning. No return may be added in between, or every later call would end as
    // kReentered.
    d->flags |= kPreparing;
    LtStatus result = 0;
    for (RlShaderDescArgNode *n = d->args; n; n = n->next) {
        LtData value{};
        const LtStatus got = RlEntityGetVariable(n->entity, kRenderShaderVariable, &value);
        // An entity without a usable render shader gives a null shader value, so the render copy
        // does not go on using the one set earlier. The loop then carries on with the other
        // arguments.
        if (got & 2) {
            value = LtData{};
            value.type = LtTypeShader;
            if (got & 0x8000000) {
                const char *name = RlEntityGetName(n->entity);
                RlSessionNotify(2, 113, {RlDataText(name ? name : "<unknown>"), RlDataPointer(n->entity)});
            }
            // Meeting a circle is reported to the session but does not fail the preparation. Other
            // failures are passed on without the 0x8000000 bit.
            if (got != kReentered)
                result |= got & ~LtStatus(0x8000000);
        }
        RlShaderSetArgByIndex(*render, n->index, 0, &value);
    }
    d->flags &= ~kPreparing;
    if (state)
        *state = 4;
    return result;
}

LtStatus RlShaderDescSetInterfaceData(LtShaderDesc d, void *pointer)
{
    if (!d || !IsInterfaceEntry(d->index))
        return kRefused;
    const LtData value = RlDataPointer(pointer);
    int found = 0;
    const LtStatus status = LiShaderSetPredefinedArg(d->shader, kInterfaceData, &value, &found);
    if (status & 2)
        return status;
    return found ? 0 : kNoPredefined;
}

int RlShaderDescHasArgEntities(LtShaderDesc d)
{
    return d && d->args ? 1 : 0;
}

// Gives a borrowed description the shader it stands for. An owned shader cannot be replaced this
// way, and a shader without a number in the index is refused.
LtStatus RlShaderDescSetShader(LtShaderDesc d, LtShader shader)
{
    if (!d || !(d->flags & kBorrowed) || !shader)
        return kRefused;
    const LtNat32 index = RlShaderGetIndex(shader) & 0xFFFF;
    if (!index)
        return kRefused;
    // Visits the description and then its restore point, so that a later restore does not bring
    // back the previous borrowed shader, which may be gone by then.
    for (LtShaderDesc t = d; t; t = t == d ? d->saved : nullptr) {
        t->shader = shader;
        t->index = static_cast<uint16_t>(index);
    }
    return 0;
}

LtShader RlShaderDescGetShader(LtShaderDesc d)
{
    return d ? d->shader : nullptr;
}

LtShader RlShaderDescGetSavedShader(LtShaderDesc d)
{
    return d && d->saved ? d->saved->shader : nullptr;
}

LtNat32 RlShaderDescGetClass(LtShaderDesc d)
{
    return d ? RlShaderIndexGetClass(d->index) : 0;
}

LtStatus RlShaderDescSetIndex(LtEntity entity, LtShaderDesc d, LtNat32 index)
{
    return d ? Switch(entity, d, index) : kRefused;
}

LtNat32 RlShaderDescGetIndex(LtShaderDesc d)
{
    return d ? d->index : 0;
}

LtNat32 RlShaderDescGetStamp(LtShaderDesc d)
{
    return d ? d->stamp : 0;
}

// Carries out the requested steps in the fixed order restore, save, drop; the bits can be
// combined. Only the changed parts are restored, as kValuesChanged and kEntitiesChanged tell.
LtStatus RlShaderDescEdit(LtEntity entity, LtShaderDesc d, LtNat32 request)
{
    if (!d)
        return kRefused;
    bool restored = false;
    if (request & kRestore) {
        if (!(d->flags & (kValuesChanged | kEntitiesChanged)))
            return kUnchanged;
        LtShaderDesc s = d->saved;
        if (!s)
            return kRefused;
        restored = true;
        if (d->flags & kValuesChanged) {
            DestroyShader(d);
            // The shader moves over instead of being copied. Clearing it in the saved copy keeps
            // the destroy further down from taking it along.
            d->shader = s->shader;
            d->index = s->index;
            s->shader = nullptr;
            d->stamp = Now();
            Tell(1, 302, entity, 0, LtData{});
        }
        if (d->flags & kEntitiesChanged) {
            // The current entities must go before the saved ones are bound, as each argument holds
            // one entity.
            ReleaseArgs(d, 0);
            for (RlShaderDescArgNode *n = s->args; n; n = n->next) {
                // Needed on each pass: RlShaderDescSetArgEntity clears the pending argument as
                // soon as the entity has arrived.
                SetPending(n->index, n->entity);
                // Bound into the owner, the entity leaves the saved copy.
                if (RlEntitySetEntity(n->entity, entity, nullptr, kBindFlags) == 0)
                    n->entity = nullptr;
            }
            SetPending(0, nullptr);
        }
        // Destroys what was not taken back: an unused shader and those entities that could not be
        // bound or did not need to be.
        RlShaderDescDestroy(s, kPrivileged);
        d->saved = nullptr;
        // Cleared only after the binding, since releasing and binding entities raise
        // kEntitiesChanged again through RlShaderDescSetArgEntity.
        d->flags &= ~(kValuesChanged | kEntitiesChanged);
        request &= ~kRestore;
        // Restoring uses up the restore point, so a new one is made from the restored state unless
        // the caller also wants it dropped. Request 0x200 thus ends with a restore point, 0x600
        // without.
        if (!(request & kDrop))
            request |= kSave;
    }
    if (request & kSave) {
        // An existing restore point with no change since then still matches the description, so no
        // second copy is made.
        if (d->saved && !(d->flags & (kValuesChanged | kEntitiesChanged)))
            return restored ? 0 : kUnchanged;
        LtShaderDesc copy = nullptr;
        if (LtStatus status = RlShaderDescCopy(d, 0, &copy))
            return status;
        // An interface shader's data pointer is carried over to the copy explicitly. If reading or
        // setting it fails, the save fails and the existing restore point stays.
        if (IsInterfaceEntry(d->index)) {
            LtData data{};
            int found = 0;
            LtStatus status = LiShaderGetPredefinedArg(d->shader, kInterfaceData, &data, &found);
            if (!(status & 2) && found)
                status = LiShaderSetPredefinedArg(copy->shader, kInterfaceData, &data, &found);
            if (status & 2) {
                RlShaderDescDestroy(copy, kCleanUp);
                return status;
            }
        }
        // Marked before anything can destroy the copy as a restore point, since ReleaseArgs has to
        // free its nodes by itself. The old restore point goes only now that its successor is
        // complete.
        copy->flags |= kSavedCopy;
        if (d->saved)
            RlShaderDescDestroy(d->saved, kPrivileged);
        d->saved = copy;
        d->flags &= ~(kValuesChanged | kEntitiesChanged);
        request &= ~kSave;
    }
    if (request & kDrop) {
        if (d->saved)
            RlShaderDescDestroy(d->saved, kPrivileged);
        d->saved = nullptr;
        request &= ~kDrop;
    }
    // Bits other than the three requests are refused only here, after the known steps have been
    // carried out: 0x101 saves and still returns kRefused.
    if (request)
        return kRefused;
    return restored ? 0 : kUnchanged;
}

// Bit 2 says there is a restore point, bit 4 that something changed since: 0 without one, 2 for an
// unchanged description, 6 once a restore would have an effect.
LtNat32 RlShaderDescEditState(LtShaderDesc d)
{
    if (!d || !d->saved)
        return 0;
    return d->flags & (kValuesChanged | kEntitiesChanged) ? 6 : 2;
}

LtStatus RlShaderDescReleaseArgs(LtShaderDesc d, LtNat32 flags)
{
    if (!d)
        return kRefused;
    ReleaseArgs(d, flags);
    d->args = nullptr;
    d->count = 0;
    // Marked as an entity change, so RlShaderDescEdit can bring the arguments back from the
    // restore point.
    d->flags |= kChanged | kEntitiesChanged;
    return 0;
}

// Answers a query about the shader itself (number 0) from the index, about an argument entity from
// the node list, and about anything else from the shader. Harmless status bits are dropped, so the
// caller sees 0 or a failure.
LtStatus RlShaderDescGetArg(LtEntity, LtShaderDesc d, LtNat32 index, LtNat32 query, LtNat32 flags,
                            LtData *value)
{
    if (!d || !value)
        return kRefused;
    index &= 0xFFFF;
    if (index == 0) {
        const LtStatus status = RlShaderIndexQuery(d->index, query, value);
        return status & 2 ? status : 0;
    }
    bool entityAnswer = query == kQueryEntity;
    if (query == kQueryValue) {
        // *value is input as well as output here: its type on entry says which form the caller
        // wants. An argument that answers 2 takes both forms, so LtTypeShader gets the entity and
        // any other type the plain value; an answer of 1 gives the entity whatever the type.
        const LtNat32 type = value->type;
        LtData takes{};
        RlShaderQueryArgByIndex(d->shader, index, kQueryTakesEntity, flags, &takes);
        entityAnswer = takes.value.n32 == 1 || (takes.value.n32 == 2 && type == LtTypeShader);
    }
    if (entityAnswer) {
        LtData required{};
        const LtStatus status = RlShaderQueryArgByIndex(d->shader, index, kQueryClass, flags, &required);
        if (status & 2)
            return status;
        // An argument that requires no entity class cannot hold an entity, so asking for one is
        // refused. One that can but has none gives a null pointer of type shader and status 0.
        if (required.value.n32 == 0)
            return kRefused;
        *value = LtData{};
        value->type = LtTypeShader;
        for (RlShaderDescArgNode *n = d->args; n; n = n->next)
            if (n->index == index) {
                value->value.ptr = n->entity;
                break;
            }
        return 0;
    }
    const LtStatus status = RlShaderQueryArgByIndex(d->shader, index, query, flags, value);
    return status & 2 ? status : 0;
}

// Sets a plain value in the shader, or binds an entity if the value is of type shader. A null
// value is passed on to the shader and announced as empty data.
LtStatus RlShaderDescSetArgValue(LtEntity entity, LtShaderDesc d, LtNat32 index, LtNat32 flags,
                                 const LtData *value)
{
    if (!d)
        return kRefused;
    index &= 0xFFFF;
    if (value && value->type == LtTypeShader)
        return SetEntityValue(entity, d, static_cast<uint16_t>(index), flags,
                              static_cast<LtEntity>(value->value.ptr));
    // Any nonzero status returns here, not just a failure, so flags, stamp and notification move
    // only when the value was really set.
    if (LtStatus status = RlShaderSetArgByIndex(d->shader, index, flags, value))
        return status;
    d->flags |= kChanged | kValuesChanged;
    RenewStamp(d, index, flags, value != nullptr);
    Tell(1, 302, entity, index, value ? *value : LtData{});
    // Flag 0x200 allows the question about a partner argument. RlShaderDescAction passes 0x300 and
    // so allows it.
    if ((flags & 0x200) && value)
        AskPartner(entity, d, static_cast<uint16_t>(index), flags, value);
    return 0;
}

// Accepts two requests only: a value for a numbered argument, which is set, and for number 0 a
// switch to the shader whose number is in the low 16 bits of the value.
LtStatus RlShaderDescQueryArg(LtEntity entity, LtShaderDesc d, LtNat32 index, LtNat32 query, LtNat32 flags,
                              LtData *value)
{
    if (!d)
        return kRefused;
    if ((index & 0xFFFF) && query == kQueryValue)
        return RlShaderDescSetArgValue(entity, d, index, flags, value);
    if (!(index & 0xFFFF) && query == kQuerySwitch && value)
        return Switch(entity, d, value->value.n16);
    return kRefused;
}

// Reads the image named by the shader's "file name" and puts it in place of the one held. Mode 0x2
// is content with an image already there; mode 0x1 keeps the file name afterwards.
LtStatus RlShaderDescReloadImage(LtEntity, LtShaderDesc d, LtNat32 mode)
{
    if (!d || !d->shader)
        return kRefused;
    LtData held{};
    if (LtStatus status = LiShaderGetArg(d->shader, "image", &held))
        return status;
    if (held.value.ptr && (mode & 0x2))
        return 0;
    LtData file{};
    if (LtStatus status = LiShaderGetArg(d->shader, "file name", &file))
        return status;
    if (file.type != LtTypeString || !file.value.str || !*file.value.str)
        return kRefused;
    // The new image is read and set before the old one is destroyed, so a missing or unreadable
    // file leaves the shader with its previous image.
    LtImage image = LiImageRead(file.value.str);
    if (!image)
        return kRefused;
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = image;
    if (LtStatus status = LiShaderSetArg(d->shader, "image", &value)) {
        // The shader did not take the image, so it is destroyed here or nobody would free it.
        LiImageDestroy(image);
        return status;
    }
    if (held.value.ptr)
        LiImageDestroy(static_cast<LtImage>(held.value.ptr));
    // With the name emptied, a further reload ends as kRefused until a file name is set again,
    // except under mode 0x2 while an image is held.
    if (!(mode & 0x1)) {
        LtData empty{};
        empty.type = LtTypeString;
        empty.value.str = "";
        if (LtStatus status = LiShaderSetArg(d->shader, "file name", &empty))
            return status;
    }
    return 0;
}

// Splits an action into option bits and code: 0x18009 is code 0x8009 with kAskOnly. Code 10 gets
// an argument, 0x8009 sets one and 0x800B goes to RlShaderDescQueryArg.
LtStatus RlShaderDescAction(LtEntity entity, LtShaderDesc d, LtNat32 action, void *arguments)
{
    const LtNat32 options = action & kOptions, code = action & 0xFFFF;
    if (code != 10 && code != 0x8009 && code != 0x800B)
        return kRefused;
    // A supported code answers 0 before description and argument block are looked at, so a caller
    // may ask with both null.
    if (options & kAskOnly)
        return 0;
    if (code == 0x8009 && (options & kReadOnly))
        return kFailed;
    auto *block = static_cast<RlShaderDescArgBlock *>(arguments);
    if (!d || !block)
        return kRefused;
    const LtNat32 index = block->number & 0xFFFF;
    const bool journal = options & kJournal;
    if (code == 0x8009) {
        // A set is journalled before it runs, as its value is input. The other codes are
        // journalled after the call, when block->value holds the answer.
        if (journal) {
            LiJournalNat32(index);
            LiJournalDataPtr(block->value);
            LiJournalEnd();
        }
        return RlShaderDescSetArgValue(entity, d, index, 0x300, block->value);
    }
    const LtStatus status = code == 10
                                ? RlShaderDescGetArg(entity, d, index, block->kind, 0x300, block->value)
                                : RlShaderDescQueryArg(entity, d, index, block->kind, 0x300, block->value);
    if (journal) {
        LiJournalNat32(index);
        LiJournalEnum(block->kind);
        LiJournalDataPtr(block->value);
        LiJournalEnd();
    }
    return status;
}

// The owner's class calls this when an entity comes or goes. With both number and entity it adds
// or replaces; with just one of them it removes the first node that matches; with neither it is
// refused.
LtStatus RlShaderDescSetArgEntity(LtShaderDesc d, LtNat32 index, LtEntity entity)
{
    if (!d)
        return kRefused;
    index &= 0xFFFF;
    if (index && entity) {
        // The pending entity has arrived. Clearing it now lets queries made during the rest of the
        // binding see this argument again.
        if (entity == State().pendingEntity)
            SetPending(0, nullptr);
        for (RlShaderDescArgNode *n = d->args; n; n = n->next)
            if (n->index == index) {
                if (n->entity == entity)
                    return 0;
                // Detaching the old entity comes back into this function and unlinks its node, so
                // n may be freed. The search has to stop here without touching it again.
                RlEntityDestroy(n->entity, kPrivileged);
                break;
            }
        d->flags |= kChanged | kEntitiesChanged;
        RlShaderDescArgNode *n = NewNode(entity, static_cast<uint16_t>(index));
        if (!n)
            return kNoMemory;
        Push(d, n);
        return 0;
    }
    for (RlShaderDescArgNode **at = &d->args; *at; at = &(*at)->next) {
        RlShaderDescArgNode *n = *at;
        if ((index && n->index == index) || (entity && n->entity == entity)) {
            *at = n->next;
            --d->count;
            LiFreeListDeallocate(State().nodes, n);
            d->flags |= kChanged | kEntitiesChanged;
            return 0;
        }
    }
    return kRefused;
}

// Tells the owner's class which argument an entity stands for, or 0 for none. The pending entity
// is matched by identity, any other by its name and then by its shader class.
LtNat32 RlShaderDescMatchEntity(LtShaderDesc d, LtEntity entity)
{
    if (!d || !entity)
        return 0;
    if (entity == State().pendingEntity)
        return State().pendingIndex;
    const char *name = RlEntityGetName(entity);
    if (!name)
        return 0;
    LtNat32 shaderClass = 0, flags = 0, count = 0;
    const uint16_t *arguments = nullptr;
    if (RlShaderEnquireByIndex(d->index, &shaderClass, &flags, &count, &arguments) & 2 || !arguments)
        return 0;
    LtNat32 match = 0;
    // Every label is tried before any internal name: if argument 3 has the internal name "color"
    // and argument 9 the label "color", an entity called "color" goes to 9.
    for (LtNat32 i = 0; i < count && !match; ++i) {
        const char *label = RlShaderIndexGetString(arguments[i]);
        if (label && std::strcmp(label, name) == 0)
            match = arguments[i];
    }
    for (LtNat32 i = 0; i < count && !match; ++i) {
        const char *internal = RlShaderIndexGetName(arguments[i]);
        if (internal && std::strcmp(internal, name) == 0)
            match = arguments[i];
    }
    if (!match)
        return 0;
    // A fitting name is not enough: the entity's shader class must be exactly the one the argument
    // requires, and an entity without a class does not match.
    const LtNat32 entityClass = RlEntityGetShaderClass(entity);
    LtData required{};
    if (!entityClass || (RlShaderQueryArgByIndex(d->shader, match, kQueryClass, 0, &required) & 2) ||
        required.value.n32 != entityClass)
        return 0;
    return match;
}

int RlShaderDescGetArgEntities(LtShaderDesc d, _LtEntityMask *filter, LtNat32 options, LtEntityRef *list)
{
    if (list)
        *list = nullptr;
    if (!d)
        return 0;
    int count = 0;
    for (RlShaderDescArgNode *n = d->args; n; n = n->next) {
        // While an entity is being bound, the argument's present entity is about to be replaced,
        // so it is neither listed nor counted.
        if (State().pendingEntity && n->index == State().pendingIndex)
            continue;
        // Filter and options apply only when a list is wanted. Without one the nodes are simply
        // counted.
        if (list)
            RlEntityChildListAdd(list, n->entity, filter, options, &count);
        else
            ++count;
    }
    return count;
}

// Stream form: the shader, the number of arguments, then a number and an entity reference for
// each. From version 12 an index list follows, written as a single zero word for an empty list;
// below version 3 the description cannot be written.
LtStatus RlShaderDescWrite(LtShaderDesc d, void *stream)
{
    if (!d)
        return kRefused;
    if (!RlArchiveWriteVersionInRange(kFirstVersion, 0))
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtStatus status = RlShaderWriteDataObject(d->shader, s);
    LtNat32 n = d->count;
    status |= LiDataObjectWrite(kKindNat32, &n, s);
    for (RlShaderDescArgNode *node = d->args; node && !(status & 2); node = node->next) {
        LtNat32 index = node->index;
        status |= LiDataObjectWrite(kKindNat32, &index, s);
        status |= RlEntityRefWrite(node->entity, s);
    }
    if (RlArchiveWriteVersionInRange(kIndexListVersion, 0)) {
        LtNat32 none = 0;
        status |= LiDataObjectWrite(kKindNat32, &none, s);
    }
    return status;
}

// Reads what RlShaderDescWrite writes. *out stays null unless everything was read, and a failure
// on the way destroys all that has been built so far.
LtStatus RlShaderDescRead(LtEntity, void *stream, LtShaderDesc *out)
{
    if (!out)
        return kRefused;
    *out = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    LtShader shader = nullptr;
    LtStatus status = RlShaderReadDataObject(&shader, s);
    // A failed read may still have delivered a shader, so it is destroyed before returning.
    if (status & 2) {
        if (shader)
            RlShaderDestroyWithData(shader);
        return status;
    }
    if (!shader)
        return kRefused;
    const LtNat32 index = RlShaderGetIndex(shader) & 0xFFFF;
    LtShaderDesc d = index ? NewRecord() : nullptr;
    if (!d) {
        RlShaderDestroyWithData(shader);
        return kNoMemory;
    }
    d->shader = shader;
    d->index = static_cast<uint16_t>(index);
    d->stamp = Now();
    LtNat32 count = 0;
    status |= LiDataObjectRead(kKindNat32, &count, s);
    // Multiplied in 64 bits, so a huge count cannot wrap round: 0x20000000 pairs need 0x100000000
    // bytes, which would be 0 in 32 bits and pass the check.
    if (!(status & 2) && count * kLeastPairBytes > RlObjectStreamRemaining(s))
        status |= kFailed;
    for (LtNat32 i = 0; i < count && !(status & 2); ++i) {
        LtNat32 argument = 0;
        LtEntity entity = nullptr;
        status |= LiDataObjectRead(kKindNat32, &argument, s);
        if (!(status & 2))
            status |= RlEntityRefRead(&entity, s);
        if ((status & 2) || !(argument & 0xFFFF) || !entity)
            continue;
        if (RlShaderDescArgNode *n = NewNode(entity, static_cast<uint16_t>(argument)))
            Push(d, n);
        else
            status |= kNoMemory;
    }
    if (!(status & 2) && LiDataObjectGetVersion(s, kBodyType) >= kIndexListVersion) {
        // The index list: its count in the header word's low half, the
        // first number in its high half, then two numbers a word.
        LtNat32 header = 0;
        status |= LiDataObjectRead(kKindNat32, &header, s);
        // One number sits in the header, so m numbers need m / 2 further words: 5 leave four for
        // two words, 4 leave three that also take two words, and 1 needs none. The numbers are
        // read only to get past them.
        const LtNat32 m = header & 0xFFFF, words = m / 2;
        if (!(status & 2) && uint64_t{words} * 4 > RlObjectStreamRemaining(s))
            status |= kFailed;
        for (LtNat32 i = 0; i < words && !(status & 2); ++i) {
            LtNat32 ignored = 0;
            status |= LiDataObjectRead(kKindNat32, &ignored, s);
        }
    }
    if (status & 2) {
        RlShaderDescDestroy(d, kCleanUp);
        return status;
    }
    *out = d;
    // Skipped objects are not a failure, so their bit is not passed to the caller.
    return status & ~kObjectSkipped;
}

// Bit 0x1000000 passes the remaining flags on to the shader's printout, 0x2000000 alone passes all
// of them unchanged, and with neither the printout gets 1. So 0x1000004 prints with 4, and 5
// prints with 1.
LtStatus RlShaderDescDebugPrint(LtShaderDesc d, LtNat32 flags)
{
    if (!d)
        return 0;
    if (flags & 0x1000000)
        flags &= ~0x1000000u;
    else if (!(flags & 0x2000000))
        flags = 1;
    RlSessionTrace(nullptr, "Flags:      0x%08x\n", d->flags);
    RlShaderDebugPrint(nullptr, d->shader, flags);
    RlSessionTrace(nullptr, "N-Children: %u\n", d->count);
    for (RlShaderDescArgNode *n = d->args; n; n = n->next)
        RlEntityDebug(n->entity, 5);
    return 0;
}

// Restore points come from the same free list, so a description with one counts as two.
LtNat32 RlShaderDescLiveCount()
{
    return State().descriptions ? RlFreeListRecordsInUse(State().descriptions) : 0;
}

// May be called again: once the tag is there, it returns 0 without registering anything.
LtStatus RlShaderDescTagsRegister()
{
    if (LiModuleIsInitialised(150, 0) != 0 || RlArchiveTagFind(kRlShaderDescTag))
        return 0;
    LcTagIntBase *desc =
        RlArchiveUserTagRegister(kRlShaderDescTag, "ShaderDesc", DescArchiveBegin, DescArchiveEnd,
                                 DescArchiveWrite, DescFreeValue, nullptr, DescArchiveExchange, nullptr);
    LcTagIntBase *arg =
        RlArchiveUserTagRegister(kEntityArgTag, "ShaderEntityArg", nullptr, EntityArgArchiveEnd,
                                 EntityArgArchiveWrite, nullptr, nullptr, nullptr, nullptr);
    if (!desc || !arg)
        return kNoMemory;
    // Attribute 1 is the number under which EntityArgArchiveWrite stores the argument number and
    // EntityArgArchiveEnd looks it up, so the three must agree.
    return RlArchiveUserTagAddArg(arg, 1, "arg_index", LtTypeNat32);
}

// Creates both free lists or neither, as the rest of the code takes one to mean the other. A
// second call without a terminate in between is refused.
LtStatus RlShaderDescInitialise()
{
    Module &m = State();
    if (m.descriptions)
        return kRefused;
    m.descriptions = LiFreeListCreate(0x170042, sizeof(_LtShaderDesc));
    m.nodes = m.descriptions ? LiFreeListCreate(0x170043, sizeof(RlShaderDescArgNode)) : nullptr;
    if (!m.nodes) {
        if (m.descriptions)
            LiFreeListDestroy(m.descriptions);
        m = Module{};
        return kNoMemory;
    }
    SetPending(0, nullptr);
    return RlShaderDescTagsRegister();
}

// Purges both lists but keeps them in the module state, so descriptions can still be made
// afterwards.
LtStatus RlShaderDescPurge()
{
    Module &m = State();
    if (!m.descriptions)
        return kRefused;
    LiFreeListPurge(m.descriptions);
    LiFreeListPurge(m.nodes);
    return 0;
}

// Every description must be destroyed before this, since freeing a record needs the list it came
// from. Resetting the state makes NewRecord return null and allows a new RlShaderDescInitialise.
LtStatus RlShaderDescTerminate()
{
    Module &m = State();
    if (!m.descriptions)
        return kRefused;
    LiFreeListDestroy(m.descriptions);
    LiFreeListDestroy(m.nodes);
    m = Module{};
    return 0;
}
