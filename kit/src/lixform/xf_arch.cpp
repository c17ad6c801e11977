// Transforms in the tagged archive: a "Transform" record (tag 0xF0001)
// whose "flags" field holds the type word, with one child record for the
// class's data — "TransformLinear" (0xF0002) holding the matrix as one
// matrix value, "TransformList" (0xF0003) holding the members as shared
// "Transform" records in order. A procedural transform's record carries
// its class's name as one text value, so that reading finds the class
// again as the object stream does.
//
// An archive comes from a document, so reading trusts nothing: a word
// naming a kind whose data child is missing, a matrix that is not finite
// or has no inverse, a list without members, with more than the list cap,
// or nested deeper than the depth cap fail the record with status 2. A
// list cannot hold itself: a record is entered for sharing only once it is
// complete, so a reference from inside it finds nothing.
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "lirlaio.h"
#include "xf_procl.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kTransformTag = 0xF0001, kLinearTag = 0xF0002, kListTag = 0xF0003;
constexpr LtNat32 kTransformObject = 0xF0001;
// The archive's value tags of a matrix (sixteen doubles) and of a text.
constexpr LtNat32 kMatrixTag = 97, kTextTag = 17;
constexpr LtNat32 kFlagsField = 1, kNameField = 2;
constexpr LtStatus kDamaged = 2;

// The depth of every list a reader made (1 for a list of plain members)
// while it lives: a member met again through a shared reference brings its
// depth along without being nested in the object being read.
thread_local std::unordered_map<LtTransform, int> t_listDepth;

// A record given back hands the archive's attachment back to the archive
// and is no list the reader made.
void Freed(LtTransform t)
{
    if (t->archiveWord) {
        RlArchiveUnknownElementRelease(static_cast<LcUnknownElement *>(t->archiveWord));
        t->archiveWord = nullptr;
    }
    if (!t_listDepth.empty())
        t_listDepth.erase(t);
}

int DepthOf(LtTransform t)
{
    auto found = t_listDepth.find(t);
    return found == t_listDepth.end() ? 0 : found->second;
}

} // namespace

int RlTransformReadListDepth(LtTransform list)
{
    int depth = 0;
    for (RlListNode *m = RlListChain(list); m; m = m->next)
        depth = std::max(depth, DepthOf(m->member));
    t_listDepth[list] = depth + 1;
    return depth + 1;
}

namespace
{

// ---- "Transform" ----------------------------------------------------------

LtStatus TransformWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *t = static_cast<LtTransform>(value);
    if (!t)
        return kRlXformRefused;
    const LtData flags = RlDataNat32(LiTransformGetType(t), LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, kFlagsField, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTransformTag, attributes);
    if (status & 2)
        return status;
    if (t->transformClass->kind == kRlXformKindProcedural) {
        LtData name{};
        name.type = LtTypeString;
        name.value.str = t->transformClass->name;
        status |= RlArchiveWriteByTagCode(kTextTag, writer, 0, 0, &name);
    }
    if (t->transformClass->archiveClass != -1 && !(status & 2))
        status |=
            RlArchiveWriteByTagCode(static_cast<LtNat32>(t->transformClass->archiveClass), writer, 0, 0, t);
    return status | RlArchiveWriterEndElement(writer, kTransformTag);
}

// The first value of the code the element's children handed up and no
// reader took yet; it is taken.
LcValueRing::Node *TakeChild(LcElementFrame *element, LtNat32 code)
{
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next)
        if (n->record.code == static_cast<int32_t>(code) && n->record.value)
            return n;
    return nullptr;
}

LtStatus ReadLinearData(LtTransform t, LtNat32 word, LcElementFrame *element)
{
    LcValueRing::Node *n = TakeChild(element, kLinearTag);
    if (!n)
        return kDamaged;
    auto *d = static_cast<RlLinearData *>(n->record.value);
    n->record = RlArchiveValue{};
    RlMatrixClass found;
    RlMatrixClassify(d->matrix, &found);
    // The level of the stored word may not claim more than the matrix
    // gives: a similarity's shortcuts on a projective matrix place points
    // wrong.
    const LtNat32 level = std::max(word & kLiTransformLevelMask, found.level);
    t->transformClass = &g_rlXform->linearClass;
    t->data = d;
    t->flags = static_cast<uint16_t>((word & (kLiTransformSpare | kLiTransformInvalid)) | level |
                                     (found.reflection ? kLiTransformReflection : 0));
    return 0;
}

// A class found by name gives the transform new procedural data without
// user data; a name no class has leaves the identity marked invalid, with
// a notice naming it.
LtStatus ReadProceduralData(LtTransform t, LtNat32 word, LcElementFrame *element)
{
    LcValueRing::Node *n = TakeChild(element, kTextTag);
    const auto *text = n ? static_cast<const LtData *>(n->record.value) : nullptr;
    const char *name = text && text->type == LtTypeString && text->value.str ? text->value.str : "";
    RlProceduralClass *c = RlTransformClassFind(name);
    if (!c) {
        LiDiagnosticBegin(0x20000000, 896, kLiTransformsModule);
        LiDiagnosticString(name);
        LiDiagnosticEnd();
    }
    // The name is the record's own content, not content to keep for
    // writing again.
    if (n)
        LcValueRing::FreeValue(n->record);
    if (!c) {
        t->flags = kLiTransformInvalid;
        return 0;
    }
    RlProceduralData *d = RlProceduralDataCreate(nullptr);
    if (!d)
        return kRlXformNoMemory;
    d->stored = true;
    t->transformClass = &c->base;
    t->data = d;
    t->flags = static_cast<uint16_t>(word & ~(kLiTransformKindMask | kLiTransformDestroyed));
    return 0;
}

LtStatus ReadListData(LtTransform t, LtNat32 word, LcElementFrame *element)
{
    LcValueRing::Node *n = TakeChild(element, kListTag);
    if (!n)
        return kDamaged;
    auto *chain = static_cast<RlListNode *>(n->record.value);
    n->record = RlArchiveValue{};
    t->transformClass = &g_rlXformClasses->listClass;
    t->data = chain;
    t->flags = static_cast<uint16_t>(word & ~(kLiTransformKindMask | kLiTransformDestroyed));
    return RlTransformReadListDepth(t) > kRlXformListDepthCap ? kDamaged : 0;
}

LtStatus TransformEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    if (!g_rlXform || !g_rlXformClasses)
        return kRlXformRefused;
    const LtData *flags = RlArchiveElementGetAttribute(element, kFlagsField, 1);
    if (!flags || flags->type != LtTypeBitfield)
        return kDamaged;
    const LtNat32 word = flags->value.n32;
    LtTransform t = LiTransformCreate();
    if (!t)
        return kRlXformNoMemory;
    t->flags = 0;
    LtStatus read = 0;
    switch (word & kLiTransformKindMask) {
    case kRlXformKindIdentity:
        // Only the identity's word is 0.
        read = word == 0 ? 0 : kDamaged;
        break;
    case kRlXformKindLinear:
        read = ReadLinearData(t, word, element);
        break;
    case kRlXformKindProcedural:
        read = ReadProceduralData(t, word, element);
        break;
    default:
        read = ReadListData(t, word, element);
        break;
    }
    if (!(read & 2))
        read |= RlArchiveElementReturnValue(element, t);
    if (read & 2) {
        RlTransformRelease(t);
        return read;
    }
    return status | read;
}

void TransformFree(RlArchiveValue *record)
{
    if (record && record->value)
        RlTransformRelease(static_cast<LtTransform>(record->value));
    if (record)
        record->value = nullptr;
}

// Every holder of a shared transform holds a reference of its own.
void *TransformShare(RlArchiveValue *record)
{
    auto *t = record ? static_cast<LtTransform>(record->value) : nullptr;
    if (t)
        ++t->references;
    return t;
}

// The content of a read record that no tag here interprets stays with
// the transform and is written again with it.
LtStatus TransformExchange(RlArchiveValue *record, int store, LcUnknownElement **io)
{
    auto *t = record ? static_cast<LtTransform>(record->value) : nullptr;
    if (!t || !io)
        return 0;
    auto *held = static_cast<LcUnknownElement *>(t->archiveWord);
    if (store) {
        if (held && held != *io)
            RlArchiveUnknownElementRelease(held);
        t->archiveWord = *io;
    } else {
        *io = held;
    }
    return 0;
}

// ---- "TransformLinear" ------------------------------------------------------

LtStatus LinearWrite(LcWriter *writer, void *value, LcTagAttributes *)
{
    auto *t = static_cast<LtTransform>(value);
    if (!t || t->transformClass->kind != kRlXformKindLinear)
        return kRlXformRefused;
    LtStatus status = RlArchiveWriterBeginElement(writer, kLinearTag, nullptr);
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kMatrixTag, writer, 0, 0, RlLinear(t)->matrix);
    return status | RlArchiveWriterEndElement(writer, kLinearTag);
}

LtStatus LinearEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    if (!g_rlXform)
        return kRlXformRefused;
    LcValueRing::Node *n = TakeChild(element, kMatrixTag);
    if (!n)
        return kDamaged;
    RlLinearData d;
    std::memcpy(d.matrix, n->record.value, sizeof d.matrix);
    LcValueRing::FreeValue(n->record);
    RlMatrixClass found;
    RlMatrixClassify(d.matrix, &found);
    if (found.level == kLiTransformSingular)
        return kDamaged;
    std::memcpy(d.inverse, found.inverse, sizeof d.inverse);
    if (found.level == 0)
        LiMatrixSetIdentity(d.inverse);
    d.scale = found.scale;
    RlLinearData *own = RlLinearDataCopy(&d);
    if (!own)
        return kRlXformNoMemory;
    if (LtStatus given = RlArchiveElementReturnValue(element, own)) {
        LiFreeListDeallocate(g_rlXform->linearData, own);
        return given;
    }
    return 0;
}

void LinearFree(RlArchiveValue *record)
{
    if (record && record->value && g_rlXform)
        LiFreeListDeallocate(g_rlXform->linearData, record->value);
    if (record)
        record->value = nullptr;
}

// ---- "TransformList" ----------------------------------------------------------

LtStatus ListWrite(LcWriter *writer, void *value, LcTagAttributes *)
{
    auto *t = static_cast<LtTransform>(value);
    if (!t || t->transformClass->kind != kRlXformKindList)
        return kRlXformRefused;
    LtStatus status = RlArchiveWriterBeginElement(writer, kListTag, nullptr);
    for (RlListNode *n = RlListChain(t); n && !(status & 2); n = n->next)
        status |= RlArchiveWriteByTagCode(kTransformTag | LcTagIntBase::kShared, writer, 0, 0, n->member);
    return status | RlArchiveWriterEndElement(writer, kListTag);
}

void FreeChain(RlListNode *head)
{
    while (head) {
        RlListNode *next = head->next;
        RlTransformRelease(head->member);
        LiFreeListDeallocate(g_rlXformClasses->listNodes, head);
        head = next;
    }
}

LtStatus ListEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    if (!g_rlXformClasses)
        return kRlXformRefused;
    RlListNode *head = nullptr, **tail = &head;
    int count = 0;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        if (n->record.code != static_cast<int32_t>(kTransformTag))
            continue;
        // A member that is none (a "Null" record) is no transform.
        if (!n->record.value || ++count > kRlXformListSizeCap) {
            FreeChain(head);
            return kDamaged;
        }
        auto *node = static_cast<RlListNode *>(LiFreeListAllocate(g_rlXformClasses->listNodes));
        if (!node) {
            FreeChain(head);
            return kRlXformNoMemory;
        }
        // The list takes the reference the record held.
        *node = RlListNode{static_cast<LtTransform>(n->record.value), nullptr};
        n->record = RlArchiveValue{};
        *tail = node;
        tail = &node->next;
    }
    if (!head)
        return kDamaged;
    if (LtStatus given = RlArchiveElementReturnValue(element, head)) {
        FreeChain(head);
        return given;
    }
    return 0;
}

void ListFree(RlArchiveValue *record)
{
    if (record && record->value && g_rlXformClasses)
        FreeChain(static_cast<RlListNode *>(record->value));
    if (record)
        record->value = nullptr;
}

} // namespace

// Registers the three records once, while the archive module is there; the
// linear and list classes name their data records from then on.
LtStatus RlTransformArchiveStart()
{
    g_rlXformArchiveFreed = Freed;
    if (LiModuleIsInitialised(150, 0) != 0 || !g_rlXform || !g_rlXformClasses)
        return 0;
    LtStatus status = 0;
    if (!RlArchiveTagFind(kTransformTag)) {
        LcTagIntBase *tag =
            RlArchiveUserTagRegister(kTransformTag, "Transform", nullptr, TransformEnd, TransformWrite,
                                     TransformFree, TransformShare, TransformExchange, nullptr);
        if (!tag)
            return kRlXformNoMemory;
        status |= RlArchiveUserTagAddArg(tag, kFlagsField, "flags", LtTypeBitfield);
        status |= RlArchiveUserTagAddArg(tag, kNameField, "name", LtTypeBitfield);
    }
    // The archive's map of object kinds goes with its context, which a
    // new start of that module makes afresh.
    if (rlaio::RlArchiveTagForObjectKind(kTransformObject) == -1)
        status |= rlaio::RlArchiveTagMapAdd(kTransformTag, kTransformObject);
    if (!RlArchiveTagFind(kLinearTag) &&
        !RlArchiveUserTagRegister(kLinearTag, "TransformLinear", nullptr, LinearEnd, LinearWrite, LinearFree,
                                  nullptr, nullptr, nullptr))
        return kRlXformNoMemory;
    g_rlXform->linearClass.archiveClass = kLinearTag;
    if (!RlArchiveTagFind(kListTag) &&
        !RlArchiveUserTagRegister(kListTag, "TransformList", nullptr, ListEnd, ListWrite, ListFree, nullptr,
                                  nullptr, nullptr))
        return kRlXformNoMemory;
    g_rlXformClasses->listClass.archiveClass = kListTag;
    return status;
}
