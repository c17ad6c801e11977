// The render-style entity class: its registration, its callbacks (free,
// copy, action, variables, update, the object-stream write and read, the
// debug print), its "RenderStyleEntity" archive tag and the body of
// LiEntityCreateRenderStyle.
//
// A style's shader lives in its shader description; the shader the
// renderers use is made from the description by the update callback and
// replaced by later updates, so a style is edited through its description
// and rendered through a copy brought up to date under the edit lock.
//
// A style may also carry a post-process list, run after the renders made
// with it. The list goes with copies of the style and with its archive
// form, as "Shader" children after the description; the object-stream
// form, which has no place for it, leaves it out.
#include "sn_style.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liitface.h"
#include "liobject.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_light.h"
#include "sn_store.h"
#include "sn_thumb.h"
#include "sn_vars.h"

#include <cstring>
#include <iterator>
#include <vector>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kRecordList = 0x17002E;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kUnknown = 2;
// Destroying what was made but never handed out.
constexpr LtNat32 kDiscard = 0x40000001;
// Call flags of variable and action identifiers.
constexpr LtNat32 kCallFlags = 0xF0000, kAskOnly = 0x10000, kReadOnly = 0x20000;
// The entity object's type, whose stored version tells a reader which
// fields are there.
constexpr LtNat32 kBodyType = 0x170002;
// Data object kinds: an image by pointer, a 32-bit word.
constexpr LtNat32 kImageObject = 0x1000025, kWordObject = 2;
// The stream versions that first hold a render style and its flags.
constexpr LtNat32 kFirstStoredVersion = 10, kFirstFlagsVersion = 17;
// Tags of the children of a "RenderStyleEntity" element: the thumbnail as
// an "LtImage" element written by pointer, and the "ShaderDesc".
constexpr LtNat32 kImageTag = 18, kByPointer = 0x1000000;
constexpr LtNat32 kThumbnailAction = 0x8001;
// The "Shader" element, which holds one shader of the post-process list,
// and the class those shaders belong to.
constexpr LtNat32 kShaderTag = 64, kPostprocessClass = 0x440001;
// A list longer than this is taken for a broken ring.
constexpr size_t kLongestList = 4096;

void DestroyList(LtShaderReference *list)
{
    if (list)
        LiShaderReferenceDestroy(list, 1);
}

bool IsPostprocess(LtShader shader)
{
    LtNat32 shaderClass = 0;
    return shader && LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr) == 0 &&
           shaderClass == kPostprocessClass;
}

// A ring of the shaders, in their order, which it then owns; none for no
// shaders. When no ring can be made every shader is destroyed.
LtStatus MakeList(std::vector<LtShader> &shaders, LtShaderReference **out)
{
    *out = nullptr;
    LtShaderReference *ring = nullptr;
    for (size_t i = 0; i < shaders.size(); ++i) {
        LtShaderReference *node = LiShaderReferenceCreate(shaders[i]);
        if (!node) {
            for (size_t j = i; j < shaders.size(); ++j)
                LiShaderDestroy(shaders[j]);
            if (ring)
                LiShaderReferenceDestroy(ring, 1);
            return kNoMemory;
        }
        ring = LiShaderReferenceAppend(ring, node);
    }
    *out = ring;
    return 0;
}

// A new ring holding copies of the shaders of list, in its order; none for
// none. A node without a shader, a shader of another class or a ring that
// does not close refuses the list (0x20000012) and makes nothing.
LtStatus CopyList(LtShaderReference *list, LtShaderReference **out)
{
    *out = nullptr;
    if (!list)
        return 0;
    std::vector<LtShader> copies;
    LtStatus status = 0;
    LtShaderReference *node = list->next;
    for (size_t count = 0; !status; ++count) {
        if (!node || count >= kLongestList || !IsPostprocess(node->shader)) {
            status = kBadArgument;
            break;
        }
        LtShader copy = LiShaderCopy(node->shader);
        if (!copy)
            status = kNoMemory;
        else
            copies.push_back(copy);
        if (node == list)
            break;
        node = node->next;
    }
    if (status) {
        for (LtShader copy : copies)
            LiShaderDestroy(copy);
        return status;
    }
    return MakeList(copies, out);
}

RlFreeList *Records()
{
    _LtEntityClass *c = RlEntityClassFind(kRlRenderStyleClass);
    return c ? c->privateList : nullptr;
}

RlRenderStyleRecord *NewRecord(LtShaderDesc description)
{
    RlFreeList *list = Records();
    auto *r = list ? static_cast<RlRenderStyleRecord *>(LiFreeListAllocate(list)) : nullptr;
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    r->description = description;
    return r;
}

void DestroyImage(LtImage image)
{
    if (image)
        LiImageDestroy(image);
}

// Frees a record and everything it owns; the description goes with the
// destroy flags given.
LtStatus FreeRecord(RlRenderStyleRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    LtStatus status = 0;
    if (r->description)
        status |= RlShaderDescDestroy ? RlShaderDescDestroy(r->description, flags) : kBadArgument;
    if (r->shader && LiShaderDestroy)
        status |= LiShaderDestroy(r->shader);
    DestroyImage(r->preview);
    if (r->preserved)
        RlArchiveUnknownElementRelease(r->preserved);
    DestroyList(r->postprocess);
    std::memset(r, 0, sizeof *r);
    if (RlFreeList *list = Records())
        LiFreeListDeallocate(list, r);
    return status;
}

// ---- Callbacks ---------------------------------------------------------

LtStatus StyleFree(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlRenderStyleRecord *>(data), flags);
}

LtStatus StyleCopy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    if (out)
        *out = nullptr;
    auto *source = static_cast<RlRenderStyleRecord *>(data);
    if (!source || !out || !RlShaderDescCopy)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    LtStatus status = RlShaderDescCopy(source->description, flags, &description);
    if (status & 2)
        return status;
    RlRenderStyleRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, kDiscard);
        return kNoMemory;
    }
    r->styleFlags = source->styleFlags;
    // The copy owns a thumbnail of its own; one that cannot be duplicated
    // fails the copy rather than losing the image.
    if (source->preview && !(r->preview = RlImageDuplicate(source->preview))) {
        FreeRecord(r, kDiscard);
        return kNoMemory;
    }
    if (LtStatus copied = CopyList(source->postprocess, &r->postprocess); copied & 2) {
        FreeRecord(r, kDiscard);
        return copied;
    }
    *out = r;
    return status;
}

LtStatus StyleAction(LtEntity entity, void *data, LtNat32 action, LtData *arguments)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    if (!r)
        return kBadArgument;
    if ((action & ~kCallFlags) == kThumbnailAction) {
        if (action & kReadOnly)
            return kUnknown;
        if (action & kAskOnly)
            return 0;
        return RlThumbnailRender(entity, 0, &r->preview);
    }
    return RlShaderDescAction ? RlShaderDescAction(entity, r->description, action, arguments) : kUnknown;
}

// The variables: each identifier a style answers to, its kit type and
// whether it can be set.
struct Variable
{
    LtNat32 code, alias, type;
    bool settable;
};

constexpr Variable kVariables[] = {
    {0x41, 0x1100001, LtTypeShader, false},
    {0x47, 0x1100004, LtTypeBitfield, false},
    {0x4F, 0x1100007, LtTypeBitfield, false},
    {0x1100006, 0, LtTypeBitfield, false},
    {0x8040, 0, LtTypeGenericPtr, true},
    {0x8045, 0x1108002, LtTypeNat32, true},
    {0x8046, 0x1108003, LtTypeBitfield, true},
    {0x1108005, 0, LtTypeBitfield, true},
    {kRlRenderStylePostprocess, 0, LtTypeGenericPtr, true},
};

const Variable *FindVariable(LtNat32 code)
{
    for (const Variable &v : kVariables)
        if (v.code == code || (v.alias && v.alias == code))
            return &v;
    return nullptr;
}

LtStatus StyleSetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    const Variable *v = FindVariable(code & ~kCallFlags);
    if (!v || !v->settable)
        return kUnknown;
    if (code & kAskOnly)
        return 0;
    if (!r || RlEntityVariableBadType(value, v->type, code))
        return kBadArgument;
    switch (v->code) {
    case 0x8040: {
        auto *image = static_cast<LtImage>(value->value.ptr);
        if (image != r->preview) {
            DestroyImage(r->preview);
            r->preview = image;
        }
        return 0;
    }
    case 0x8045:
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : kUnknown;
    case 0x8046:
        return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : kUnknown;
    case kRlRenderStylePostprocess: {
        // The copies are made before the old list goes, so the style's own
        // list may be given back to it.
        LtShaderReference *list = nullptr;
        if (LtStatus status = CopyList(static_cast<LtShaderReference *>(value->value.ptr), &list))
            return status;
        DestroyList(r->postprocess);
        r->postprocess = list;
        return 0;
    }
    default:
        r->styleFlags = value->value.n32 & kRlRenderStyleFlagMask;
        return 0;
    }
}

LtStatus StyleGetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    const Variable *v = FindVariable(code & ~kCallFlags);
    if (!v)
        return kUnknown;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    LtData answer{};
    answer.type = v->type;
    LtStatus status = 0;
    switch (v->code) {
    case 0x41:
        answer.value.ptr = r->shader;
        break;
    case 0x47:
        answer.value.n32 = RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0;
        break;
    case 0x4F:
        answer.value.n32 = kRlInterfaceRenderStyle;
        break;
    case 0x1100006: {
        LtShader shader = RlShaderDescGetShader ? RlShaderDescGetShader(r->description) : nullptr;
        status = RlRenderStyleGetCapabilities(shader, &answer.value.n32);
        if (status & 2)
            return status;
        break;
    }
    case 0x8040:
        answer.value.ptr = r->preview;
        break;
    case 0x8045:
        answer.value.n32 = RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) & 0xFFFF : 0;
        break;
    case 0x8046:
        answer.value.n32 = RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0;
        break;
    case kRlRenderStylePostprocess:
        answer.value.ptr = r->postprocess;
        break;
    default:
        answer.value.n32 = r->styleFlags;
        break;
    }
    *out = answer;
    return status;
}

// Brings the render shader up to date from the description: made when
// there is none, replaced or refreshed when the description changed.
LtStatus StyleUpdate(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    if (!r || !RlShaderDescPrepare) {
        if (result)
            *result = 1;
        return kBadArgument;
    }
    LtShader shader = r->shader;
    r->shader = nullptr;
    LtStatus status = RlShaderDescPrepare(r->description, &shader, result);
    r->shader = shader;
    return status;
}

// The object-stream form: the description, the thumbnail (none is
// written as none) and, from stream version 17 on, the style flags.
LtStatus StyleWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(kFirstStoredVersion, 0) || !RlShaderDescWrite)
        return kBadArgument;
    LtStatus status = RlShaderDescWrite(r->description, stream);
    LtImage preview = r->preview;
    status |= LiDataObjectWrite(kImageObject, &preview, s);
    if (RlArchiveWriteVersionInRange(kFirstFlagsVersion, 0)) {
        LtNat32 flags = r->styleFlags;
        status |= LiDataObjectWrite(kWordObject, &flags, s);
    }
    return status;
}

LtStatus StyleRead(LtEntity context, void *stream, void **out)
{
    if (out)
        *out = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!out || !RlShaderDescRead)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    LtStatus status = RlShaderDescRead(context, stream, &description);
    if (status & 2)
        return status;
    if (!description)
        return kUnknown;
    RlRenderStyleRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, kDiscard);
        return kNoMemory;
    }
    LtImage preview = nullptr;
    status |= LiDataObjectRead(kImageObject, &preview, s);
    r->preview = preview;
    if (!(status & 2) && LiDataObjectGetVersion(s, kBodyType) >= kFirstFlagsVersion) {
        LtNat32 flags = 0;
        status |= LiDataObjectRead(kWordObject, &flags, s);
        r->styleFlags = flags & kRlRenderStyleFlagMask;
    }
    if (status & 2) {
        FreeRecord(r, kDiscard);
        return status;
    }
    *out = r;
    return status;
}

LtStatus StyleDebug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlRenderStyleRecord *>(data);
    if (!r || !RlShaderDescDebugPrint)
        return kBadArgument;
    return RlShaderDescDebugPrint(r->description, flags);
}

// ---- "RenderStyleEntity" -------------------------------------------------

// The entity tree writes a class's element with the entity's node as the
// value; the record is the node's private data.
RlRenderStyleRecord *RecordOfNode(void *value)
{
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<RlRenderStyleRecord *>(n->body->privateData) : nullptr;
}

LtStatus StyleTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    RlRenderStyleRecord *r = RecordOfNode(value);
    if (!r)
        return kBadArgument;
    LtData flags{};
    flags.type = LtTypeBitfield;
    flags.value.n32 = r->styleFlags;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kRlRenderStyleTag, attributes);
    if (!(status & 2) && r->preview)
        status |= RlArchiveWriteByTagCode(kImageTag | kByPointer, writer, 0, 0, r->preview);
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    if (LtShaderReference *last = r->postprocess)
        for (LtShaderReference *node = last->next; !(status & 2); node = node->next) {
            status |= RlArchiveWriteByTagCode(kShaderTag | kByPointer, writer, 0, 0, node->shader);
            if (node == last)
                break;
        }
    return status | RlArchiveWriterEndElement(writer, kRlRenderStyleTag);
}

// Builds the record from the values the children handed up: the first
// image is the thumbnail and the first description the style's; a second
// description is reported (0x20000000) and left to the archive. The
// post-process shaders, in their order, make the style's post-process
// list; a shader of another class is left to the archive.
LtStatus StyleTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtStatus result = 0;
    LcValueRing::Node *image = nullptr, *description = nullptr;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    if (ring)
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            if (v->record.code == static_cast<int32_t>(kImageTag) && !image) {
                image = v;
            } else if (v->record.code == static_cast<int32_t>(kRlShaderDescTag)) {
                if (!v->record.value) {
                    result |= kUnknown;
                    v->record = RlArchiveValue{};
                } else if (description) {
                    result |= 0x20000000;
                } else {
                    description = v;
                }
            }
        }
    if (!description)
        return result | kUnknown;
    RlRenderStyleRecord *r = NewRecord(static_cast<LtShaderDesc>(description->record.value));
    if (!r)
        return result | kNoMemory;
    description->record = RlArchiveValue{};
    if (image) {
        const bool given = image->record.value != nullptr;
        if (!(r->preview = RlArchiveImageTake(image->record)) && given) {
            FreeRecord(r, kDiscard);
            return result | kNoMemory;
        }
    }
    if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1))
        r->styleFlags = flags->value.n32 & kRlRenderStyleFlagMask;
    std::vector<LtShader> list;
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        auto shader = static_cast<LtShader>(v->record.value);
        if (v->record.code != static_cast<int32_t>(kShaderTag) || !IsPostprocess(shader))
            continue;
        v->record = RlArchiveValue{};
        list.push_back(shader);
    }
    if (MakeList(list, &r->postprocess) & 2) {
        FreeRecord(r, kDiscard);
        return result | kNoMemory;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r, kDiscard);
        return result | given;
    }
    return result;
}

void StyleTagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlRenderStyleRecord *>(record->value), kDiscard);
    record->value = nullptr;
}

// The kept content of an element being read is stored into the record the
// element handed up; when the style is written again it is handed out
// from the record behind the node being written.
LtStatus StyleTagExchange(RlArchiveValue *record, int store, LcUnknownElement **kept)
{
    if (!record || !kept)
        return 0;
    RlRenderStyleRecord *r =
        store ? static_cast<RlRenderStyleRecord *>(record->value) : RecordOfNode(record->value);
    if (!r)
        return 0;
    if (store) {
        if (r->preserved && r->preserved != *kept)
            RlArchiveUnknownElementRelease(r->preserved);
        r->preserved = *kept;
    } else {
        *kept = r->preserved;
    }
    return 0;
}

LtStatus RegisterTag()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0;
    if (RlArchiveTagFind(kRlRenderStyleTag))
        return 0;
    LcTagIntBase *tag =
        RlArchiveUserTagRegister(kRlRenderStyleTag, "RenderStyleEntity", nullptr, StyleTagEnd, StyleTagWrite,
                                 StyleTagFree, nullptr, StyleTagExchange, nullptr);
    if (!tag)
        return kNoMemory;
    return RlArchiveUserTagAddArg(tag, 1, "style_flags", LtTypeBitfield);
}

} // namespace

LtStatus RlRenderStyleClassInitialise(RlFreeList **slot)
{
    if (!slot || *slot)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, reinterpret_cast<LtFunc>(StyleFree)},
        {RlClassCopy, reinterpret_cast<LtFunc>(StyleCopy)},
        {RlClassAction, reinterpret_cast<LtFunc>(StyleAction)},
        {RlClassSetVariable, reinterpret_cast<LtFunc>(StyleSetVariable)},
        {RlClassGetVariable, reinterpret_cast<LtFunc>(StyleGetVariable)},
        {RlClassUpdate, reinterpret_cast<LtFunc>(StyleUpdate)},
        {RlClassWrite, reinterpret_cast<LtFunc>(StyleWrite)},
        {RlClassRead, reinterpret_cast<LtFunc>(StyleRead)},
        {RlClassDebug, reinterpret_cast<LtFunc>(StyleDebug)},
    };
    if (!RlEntityClassMake("render-style", kRlRenderStyleClass, slots, std::size(slots), kRlRenderStyleTag,
                           kRecordList, sizeof(RlRenderStyleRecord), slot))
        return kNoMemory;
    return RegisterTag();
}

LtStatus RlRenderStyleClassPurge(RlFreeList **slot)
{
    if (!slot || !*slot)
        return kBadArgument;
    LiFreeListPurge(*slot);
    return 0;
}

LtStatus RlRenderStyleClassTerminate(RlFreeList **slot)
{
    if (!slot || !*slot)
        return kBadArgument;
    // The registry destroys the class record and the free list with it.
    *slot = nullptr;
    return 0;
}

// A render-style entity over a copy of the interface shader (the caller
// keeps the one given), wrapped in a new description named by the
// shader's index number. Everything made is destroyed again on failure.
LtEntity RlRenderStyleEntityCreate(const char *name, LtShader shader)
{
    _LtEntityClass *c = RlEntityClassFind(kRlRenderStyleClass);
    if (!c || !shader || !LiShaderCopy || !RlShaderDescCreate)
        return nullptr;
    LtShader own = LiShaderCopy(shader);
    if (!own)
        return nullptr;
    const LtNat32 index = RlShaderGetIndex(own) & 0xFFFF;
    LtShaderDesc description = RlShaderDescCreate(own, index);
    if (!description) {
        LiShaderDestroy(own);
        return nullptr;
    }
    RlRenderStyleRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, kDiscard);
        return nullptr;
    }
    LtEntity entity = RlEntityCreate(name, c, r);
    if (!entity)
        FreeRecord(r, kDiscard);
    return entity;
}
