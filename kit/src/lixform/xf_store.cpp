// Transforms in the kit's object stream (object type 0xF0001): the type
// word, then the class's data — a linear transform's matrix, a procedural
// transform's class name, a list's members as shared transform objects
// ended by a null one. Nothing written holds an address.
//
// A stream comes from a document, so reading trusts nothing: a matrix that
// is not finite or has no inverse, a list without members, with more than
// the list cap or holding itself (directly or through a member being read),
// and a type word naming a kind that cannot be stored fail the object with
// status 2 and leave the transform the identity.
#include "liobject.h"
#include "ob_vars.h"
#include "xf_procl.h"

#include <algorithm>
#include <set>
#include <cstring>
#include <vector>

namespace
{

constexpr LtNat32 kTransformObject = 0xF0001;
constexpr LtNat32 kWordCode = 2;
constexpr LtNat32 kTextCode = 6;
constexpr LtNat32 kMatrixCode = 19;
constexpr LtStatus kDamaged = 2;

// The transforms whose objects are being read on this thread, outermost
// first: a list naming one of them would hold itself.
thread_local std::vector<LtTransform> t_reading;
// Transforms the stream made and has not yet read into: a damaged stream
// may ask for the body of an object it already read to be read again into
// it, which would reset a transform others hold.
thread_local std::set<LtTransform> t_unread;
// Transforms the stream made whose first holder has not yet taken them: a
// list member made for it is the list's, one met again carries the
// stream's added reference (none while the stream skips).
thread_local std::set<LtTransform> t_made;

// A record given back is no longer one the stream made: a body the
// stream still owes it must not be read into the freed record.
void Forget(LtTransform t)
{
    t_unread.erase(t);
    t_made.erase(t);
}

void ReleaseRead(LtTransform t)
{
    RlTransformRelease(t);
}

void *Allocate(LtNat32)
{
    LtTransform t = LiTransformCreate();
    if (t) {
        t_unread.insert(t);
        t_made.insert(t);
    }
    return t;
}

void Deallocate(void *object)
{
    RlTransformRelease(static_cast<LtTransform>(object));
}

// The last object the stream handed over again with a reference added.
thread_local LtTransform t_referenced = nullptr;

void *Reference(void *object)
{
    if (object)
        ++static_cast<LtTransform>(object)->references;
    t_referenced = static_cast<LtTransform>(object);
    return object;
}

LtStatus Write(LtNat32, LtNat32, void *object, RlObjectStream *s)
{
    auto *t = static_cast<LtTransform>(object);
    RlObjectType *outer = RlObjectTypeFind(kTransformObject);
    LtNat32 word = LiTransformGetType(t);
    LtStatus status = RlObjectWrite(outer, kWordCode, &word, s);
    if (status & 2)
        return status;
    switch (t->transformClass->kind) {
    case kRlXformKindLinear:
        return status | RlObjectWrite(outer, kMatrixCode, RlLinear(t)->matrix, s);
    case kRlXformKindProcedural: {
        const char *name = t->transformClass->name;
        return status | RlObjectWrite(outer, kTextCode, &name, s);
    }
    case kRlXformKindList: {
        for (RlListNode *n = RlListChain(t); n && !(status & 2); n = n->next)
            status |= RlObjectWrite(outer, kTransformObject | kObjectPointer, &n->member, s);
        void *none = nullptr;
        return status | RlObjectWrite(outer, kTransformObject | kObjectPointer, &none, s);
    }
    default:
        return status;
    }
}

// The level of the read word may not claim more than the matrix gives: a
// similarity's fast paths on a projective matrix would place points wrong.
LtNat32 LinearFlags(LtNat32 read, const RlMatrixClass &found)
{
    const LtNat32 level = std::max(read & kLiTransformLevelMask, found.level);
    return (read & (kLiTransformSpare | kLiTransformInvalid)) | level |
           (found.reflection ? kLiTransformReflection : 0);
}

LtStatus ReadLinear(LtTransform t, LtNat32 word, RlObjectType *outer, RlObjectStream *s)
{
    double matrix[16];
    LtStatus status = RlObjectRead(outer, kMatrixCode, matrix, s);
    if (status & 2)
        return status;
    RlMatrixClass found;
    RlMatrixClassify(matrix, &found);
    if (found.level == kLiTransformSingular)
        return kDamaged;
    RlLinearData d;
    std::memcpy(d.matrix, matrix, sizeof d.matrix);
    std::memcpy(d.inverse, found.inverse, sizeof d.inverse);
    d.scale = found.scale;
    if (found.level == 0)
        LiMatrixSetIdentity(d.inverse);
    RlLinearData *own = RlLinearDataCopy(&d);
    if (!own)
        return kRlXformNoMemory;
    t->transformClass = &g_rlXform->linearClass;
    t->data = own;
    t->flags = static_cast<uint16_t>(LinearFlags(word, found));
    return status;
}

// A class found by name gives the transform new procedural data without
// user data; a name no class has leaves the identity marked invalid, with
// a notice naming it.
LtStatus ReadProcedural(LtTransform t, LtNat32 word, RlObjectType *outer, RlObjectStream *s)
{
    char *name = nullptr;
    LtStatus status = RlObjectRead(outer, kTextCode, &name, s);
    if (status & 2) {
        LiDeallocate(name);
        return status;
    }
    RlProceduralClass *c = RlTransformClassFind(name);
    if (!c) {
        LiDiagnosticBegin(0x20000000, 896, kLiTransformsModule);
        LiDiagnosticString(name ? name : "");
        LiDiagnosticEnd();
        LiDeallocate(name);
        t->flags = kLiTransformInvalid;
        return status;
    }
    LiDeallocate(name);
    RlProceduralData *d = RlProceduralDataCreate(nullptr);
    if (!d)
        return kRlXformNoMemory;
    d->stored = true;
    t->transformClass = &c->base;
    t->data = d;
    t->flags = static_cast<uint16_t>(word & ~(kLiTransformKindMask | kLiTransformDestroyed));
    return status;
}

LtStatus ReadList(LtTransform t, LtNat32 word, RlObjectType *outer, RlObjectStream *s)
{
    RlListNode *head = nullptr, **tail = &head;
    LtStatus status = 0;
    int count = 0;
    auto drop = [&] {
        while (head) {
            RlListNode *next = head->next;
            ReleaseRead(head->member);
            LiFreeListDeallocate(g_rlXformClasses->listNodes, head);
            head = next;
        }
    };
    for (;;) {
        LtTransform member = nullptr;
        t_referenced = nullptr;
        status |= RlObjectRead(outer, kTransformObject | kObjectPointer, &member, s);
        // The list owns one reference of each member: of one made for it,
        // the first; of one met before, the reference the stream added, or
        // one taken here when the stream added none (it counts nothing
        // while skipping to its end, nor for a deferred body).
        const bool cycle = member && std::find(t_reading.begin(), t_reading.end(), member) != t_reading.end();
        const bool made = member && !cycle && t_made.erase(member) > 0;
        if (member && !made && t_referenced != member)
            ++member->references;
        if (status & 2) {
            ReleaseRead(member);
            drop();
            return status;
        }
        if (!member)
            break;
        auto *node = cycle || ++count > kRlXformListSizeCap
                         ? nullptr
                         : static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
        if (!node) {
            const bool noMemory = !cycle && count <= kRlXformListSizeCap;
            ReleaseRead(member);
            drop();
            return noMemory ? kRlXformNoMemory : kDamaged;
        }
        *node = RlListNode{member, nullptr};
        *tail = node;
        tail = &node->next;
    }
    if (!head)
        return kDamaged;
    t->transformClass = &g_rlXformClasses->listClass;
    t->data = head;
    t->flags = static_cast<uint16_t>(word & ~(kLiTransformKindMask | kLiTransformDestroyed));
    // The caller's failure path frees the members through the reset.
    if (RlTransformReadListDepth(t) > kRlXformListDepthCap)
        return kDamaged;
    return status;
}

LtStatus Read(LtNat32, LtNat32, void *target, LtNat32, RlObjectStream *s)
{
    auto *t = static_cast<LtTransform>(target);
    if (!t || !g_rlXform || !g_rlXformClasses || t_unread.erase(t) == 0)
        return kDamaged;
    // An outermost object is its reader's, who holds the one reference.
    if (t_reading.empty())
        t_made.erase(t);
    RlObjectType *outer = RlObjectTypeFind(kTransformObject);
    LtNat32 word = 0;
    LtStatus status = RlObjectRead(outer, kWordCode, &word, s);
    if (status & 2)
        return status;
    // The object starts as the identity; a failed read leaves it so.
    LiTransformReset(t);
    t->flags = 0;
    if (t_reading.size() >= static_cast<size_t>(kRlXformListDepthCap))
        return kDamaged;
    t_reading.push_back(t);
    LtStatus read = 0;
    switch (word & kLiTransformKindMask) {
    case kRlXformKindIdentity:
        // Only the identity's word is 0.
        read = word == 0 ? 0 : kDamaged;
        break;
    case kRlXformKindLinear:
        read = ReadLinear(t, word, outer, s);
        break;
    case kRlXformKindProcedural:
        read = ReadProcedural(t, word, outer, s);
        break;
    default:
        read = ReadList(t, word, outer, s);
        break;
    }
    t_reading.pop_back();
    if (read & 2) {
        LiTransformReset(t);
        t->flags = 0;
    }
    return status | read;
}

} // namespace

// Declares object type 0xF0001 when the object registry lacks it (the
// registry may have been started again since the last start).
LtStatus RlTransformStreamStart()
{
    g_rlXformRecordFreed = Forget;
    if (RlObjectTypeFind(kTransformObject))
        return 0;
    LtStatus status = RlObjectTypeDeclare(kTransformObject, 1, 0, nullptr, nullptr, nullptr, nullptr, 8);
    if (status & 2)
        return status;
    return RlObjectTypeSetWriteFunc(kTransformObject, Write, nullptr) |
           RlObjectTypeSetReadFunc(kTransformObject, Read, nullptr) |
           RlObjectTypeSetAllocator(kTransformObject, Allocate, Deallocate) |
           RlObjectTypeSetReference(kTransformObject, Reference);
}
