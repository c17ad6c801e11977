// The texture-space class: records, the 2D layout made and undone as its
// values leave and reach their defaults, the layout cache, variables,
// update, and both stored forms.
//
// A shader argument of the shader database holds one reference to the
// shader put into it, and gives it back when it is replaced or its shader
// goes: the "concatenate" render shader owns its "3D to 2D" and "2D to 2D"
// shaders. Whoever takes such a shader out for a while takes a reference
// of its own first.
//
// The layout cache keeps the layout shader the last record used. While
// that record's layout is active the cache only names the shader in its
// concatenate; once the layout is undone the cache holds the shader by
// itself, so that the record gets its earlier values back when it leaves
// the defaults again, unless another record has taken the cache since.
#include "sn_texsp.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_kept.h"
#include "sn_notfy.h"
#include "sn_shade.h"
#include "sn_stlay.h"
#include "sn_store.h"
#include "sn_vars.h"

#include <cmath>
#include <cstring>
#include <iterator>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kClassNumber = 13;
constexpr LtNat32 kFreeListCode = 0x170029;
constexpr LtNat32 kTag = 0x170013;
constexpr LtNat32 kBodyType = 0x170002;
constexpr LtNat32 kTextureSpaceClass = 0x50005;
constexpr LtNat32 kImageTag = 18, kImageByPointer = 0x1000012, kShaderTag = 64, kSharedShader = 0x1000040;
constexpr LtNat32 kPreviewObject = 0x1000025;
constexpr LtNat32 kQueryValue = 0x170002, kSetArgFlags = 7;
constexpr LtNat32 kActionGetArg = 10, kActionSetArg = 0x8009;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kWarning = 0x20000000;
constexpr LtStatus kMissing = 0x20000012;
constexpr LtNat32 kAskOnly = 0x10000, kCallFlags = 0xF0000;
constexpr LtNat32 kOwnFlags = 0x7;
// Stream versions: writing needs 2; the description is stored from 3 on
// (the shader itself before), the flags and the layout from 6 on.
constexpr LtNat32 kFirstVersion = 2, kDescriptionVersion = 3, kLayoutVersion = 6;
// Layout values this close to their default count as the default: the
// editors' fields round to four places.
constexpr double kDefaultTolerance = 0.0001;

const char *const kInner = "3D to 2D";
const char *const kOuter = "2D to 2D";

// Variables (the shared aliases in the comments).
constexpr LtNat32 kRender = 0xD00000;      // 0x41, 0x43
constexpr LtNat32 kShaderClass = 0xD00004; // 0x47
constexpr LtNat32 kPreview = 0x8040;
constexpr LtNat32 kIndex = 0xD08001;     // 0x8045
constexpr LtNat32 kEditState = 0xD08002; // 0x8046
constexpr LtNat32 kFlags = 0xD0C003;

struct LayoutVariable
{
    LtNat32 variable, argument, bit, type;
};
constexpr LayoutVariable kLayoutVariables[] = {
    {0xD0800A, kRlLayoutOffsetU, 0x1000000, LtTypeFloat},
    {0xD0800B, kRlLayoutOffsetV, 0x2000000, LtTypeFloat},
    {0xD0800C, kRlLayoutScaleU, 0x4000000, LtTypeFloat},
    {0xD0800D, kRlLayoutScaleV, 0x8000000, LtTypeFloat},
    {0xD0800E, kRlLayoutRotation, 0x10000000, LtTypeFloat},
    {0xD0800F, kRlLayoutWrap, 0x80000000, LtTypeEnum},
};

struct Cache
{
    RlTextureSpaceRecord *owner = nullptr;
    LtShader shader = nullptr;
    // Set: the shader is the "2D to 2D" argument of the owner's concatenate;
    // clear: the cache holds it by itself.
    bool inConcatenate = false;
};

struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    LtShader defaultShader = nullptr;
    Cache cache;
    LtNat32 count = 0;
};

ClassState &State()
{
    static ClassState state;
    return state;
}

void DestroyShader(LtShader shader)
{
    if (shader && LiShaderDestroy)
        LiShaderDestroy(shader);
}

LtShader ShaderArg(LtShader shader, const char *name)
{
    LtData value{};
    if (!shader || !LiShaderGetArg || LiShaderGetArg(shader, name, &value) != 0 || value.type != LtTypeShader)
        return nullptr;
    return static_cast<LtShader>(value.value.ptr);
}

// Puts a shader into a shader argument. The argument keeps the shader
// without a reference of its own: the record destroys the shaders its
// concatenate holds.
LtStatus SetShaderArg(LtShader shader, const char *name, LtShader value)
{
    LtData d{};
    d.type = LtTypeShader;
    d.value.ptr = value;
    return LiShaderSetArg ? LiShaderSetArg(shader, name, &d) : 2;
}

bool Active(const RlTextureSpaceRecord *r)
{
    return (r->flags & kRlTextureSpaceLayoutBits) != 0;
}

LtShader LayoutOf(const RlTextureSpaceRecord *r)
{
    return Active(r) ? ShaderArg(r->render, kOuter) : nullptr;
}

LtNat32 IndexOf(const RlTextureSpaceRecord *r)
{
    return r->description && RlShaderDescGetIndex ? RlShaderDescGetIndex(r->description) : 0;
}

RlTextureSpaceRecord *NewRecord(LtShaderDesc description)
{
    ClassState &st = State();
    if (!st.initialised || RlEntityClassFind(kClassNumber) != st.entityClass)
        return nullptr;
    auto *r = static_cast<RlTextureSpaceRecord *>(LiFreeListAllocate(st.records));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    r->description = description;
    ++st.count;
    return r;
}

// Frees a record and everything it holds.
LtStatus FreeRecord(RlTextureSpaceRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    ClassState &st = State();
    const bool owner = st.cache.owner == r;
    // A concatenate's inner shader goes with the record, and so does its
    // layout unless the cache holds it.
    if (r->render && Active(r)) {
        DestroyShader(ShaderArg(r->render, kInner));
        if (!owner)
            DestroyShader(ShaderArg(r->render, kOuter));
    }
    if (owner) {
        // Only its owner can use the cache's shader again.
        DestroyShader(st.cache.shader);
        st.cache = Cache{};
    }
    LtStatus status = 0;
    if (r->description && RlShaderDescDestroy)
        status |= RlShaderDescDestroy(r->description, flags);
    DestroyShader(r->render);
    if (r->preview)
        LiImageDestroy(r->preview);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    --st.count;
    LiFreeListDeallocate(st.records, r);
    return status;
}

// Whether the texture-space prototype of that name is registered: the
// layout shaders are the session manager's own, registered when it opens,
// and a kit that never opened it has none. A layout that cannot be made
// for want of its prototype is missing, not out of memory.
bool Registered(const char *name)
{
    return LiShaderPrototypeFindFromName && LiShaderPrototypeFindFromName(kTextureSpaceClass, name);
}

// Makes the record the cache's owner: a shader the cache held by itself
// for another record goes; an active layout's shader is named.
void TakeCache(RlTextureSpaceRecord *r)
{
    Cache &c = State().cache;
    if (c.owner != r) {
        if (c.shader && !c.inConcatenate)
            DestroyShader(c.shader);
        c = Cache{};
        c.owner = r;
    }
    if (Active(r)) {
        c.shader = ShaderArg(r->render, kOuter);
        c.inConcatenate = true;
    }
}

// Puts the layout shader after the record's texture-space shader: the
// render shader becomes a concatenate holding a copy of what it was, or a
// new concatenate when there is none yet. The layout is the concatenate's
// on success and the caller's otherwise.
LtStatus MakeLayout(RlTextureSpaceRecord *r, LtShader layout)
{
    if (!layout || !LiShaderCreate)
        return kBadArgument;
    if (!Registered("concatenate"))
        return kMissing;
    if (r->render) {
        LtShader copy = RlShaderDuplicate(r->render);
        if (!copy)
            return kNoMemory;
        if (!LiShaderReplace || (LiShaderReplace(r->render, "concatenate") & 2)) {
            DestroyShader(copy);
            return kNoMemory;
        }
        if (LtStatus status = SetShaderArg(r->render, kInner, copy); status & 2) {
            DestroyShader(copy);
            return status;
        }
    } else if (!(r->render = LiShaderCreate(kTextureSpaceClass, "concatenate"))) {
        return kNoMemory;
    }
    return SetShaderArg(r->render, kOuter, layout);
}

// The record's layout is no longer active: the cache keeps the layout
// shader by itself, and the render shader becomes a copy of its inner
// texture-space shader again.
LtStatus UndoLayout(RlTextureSpaceRecord *r)
{
    Cache &c = State().cache;
    LtShader layout = ShaderArg(r->render, kOuter), inner = ShaderArg(r->render, kInner);
    c.shader = layout;
    c.inConcatenate = false;
    if (!inner) {
        // Never prepared: the next update makes the plain shader.
        DestroyShader(r->render);
        r->render = nullptr;
        return 0;
    }
    const LtStatus status = RlShaderCopyInto(r->render, inner);
    DestroyShader(inner);
    return status;
}

LtStatus DescriptionArg(LtEntity entity, RlTextureSpaceRecord *r, LtNat32 action, LtNat32 argument,
                        LtData *value)
{
    if (!RlShaderDescAction)
        return 2;
    RlShaderDescArgBlock block{argument, kQueryValue, value};
    return RlShaderDescAction(entity, r->description, action, &block);
}

// Sets one layout argument; `isDefault` tells whether the value is the
// argument's default, `bit` is its flag bit.
LtStatus SetLayoutArg(LtEntity entity, RlTextureSpaceRecord *r, LtNat32 argument, bool isDefault, LtNat32 bit,
                      const LtData *value)
{
    Cache &c = State().cache;
    LtStatus status = 0;
    if (!Active(r)) {
        // An "st layout" texture space keeps the values itself.
        if (IndexOf(r) == kRlStLayoutIndex)
            return DescriptionArg(entity, r, kActionSetArg, argument, const_cast<LtData *>(value));
        if (isDefault)
            return 0;
        LtShader layout = nullptr;
        const bool fromCache = c.owner == r && c.shader && !c.inConcatenate;
        if (fromCache)
            layout = c.shader;
        else if (!Registered("st layout"))
            return kMissing;
        else if (!(layout = LiShaderCreate ? LiShaderCreate(kTextureSpaceClass, "st layout") : nullptr))
            return kNoMemory;
        if (status = MakeLayout(r, layout); status & 2) {
            if (!fromCache)
                DestroyShader(layout);
            return status;
        }
        if (fromCache)
            c.shader = nullptr;
        r->flags |= bit;
        TakeCache(r);
    } else if (isDefault) {
        r->flags &= ~bit;
        TakeCache(r);
        c.shader = ShaderArg(r->render, kOuter);
        c.inConcatenate = true;
        if (!Active(r))
            status |= UndoLayout(r);
    } else {
        r->flags |= bit;
        TakeCache(r);
    }
    if (c.owner == r && c.shader && RlShaderSetArgByIndex)
        status |= RlShaderSetArgByIndex(c.shader, argument, kSetArgFlags, value);
    return status;
}

// The value an argument has without a layout.
LtStatus LayoutDefaultValue(LtNat32 argument, LtData *out)
{
    *out = LtData{};
    if (argument == kRlLayoutWrap) {
        out->type = LtTypeEnum;
        return 0;
    }
    out->type = LtTypeFloat;
    out->value.d = argument == kRlLayoutScaleU || argument == kRlLayoutScaleV ? 1.0 : 0.0;
    return 0;
}

LtStatus GetLayoutArg(LtEntity entity, RlTextureSpaceRecord *r, LtNat32 argument, LtData *out)
{
    LtStatus status = 2;
    if (Active(r)) {
        LtShader layout = LayoutOf(r);
        if (layout && RlShaderQueryArgByIndex)
            status = RlShaderQueryArgByIndex(layout, argument, kQueryValue, 0, out);
    } else if (IndexOf(r) == kRlStLayoutIndex) {
        status = DescriptionArg(entity, r, kActionGetArg, argument, out);
    } else {
        return LayoutDefaultValue(argument, out);
    }
    // A scale that cannot be read is 1.
    if ((status & 2) && (argument == kRlLayoutScaleU || argument == kRlLayoutScaleV))
        return LayoutDefaultValue(argument, out);
    return status;
}

// Whether a layout value is its argument's default; a scale of about 0 is
// taken for 1.
bool LayoutDefault(LtNat32 argument, LtData &value)
{
    if (argument == kRlLayoutWrap)
        return value.value.n32 == 0;
    double &v = value.value.d;
    if (argument == kRlLayoutScaleU || argument == kRlLayoutScaleV) {
        if (std::fabs(v) < kDefaultTolerance)
            v = 1.0;
        return std::fabs(v - 1.0) < kDefaultTolerance * (std::fabs(v) + 2.0);
    }
    return std::fabs(v) < kDefaultTolerance;
}

LtStatus SetFlags(LtEntity entity, RlTextureSpaceRecord *r, LtNat32 value)
{
    LtStatus status = 0;
    for (LtNat32 i = 0; i < 3; ++i) {
        const LtNat32 bit = 1u << i;
        if ((value & bit) == (r->flags & bit))
            continue;
        LtData on{};
        on.type = LtTypeBoolean;
        on.value.n32 = (value & bit) ? 1 : 0;
        status |= SetLayoutArg(entity, r, kRlLayoutFlagFirst + i, !(value & bit), bit, &on);
    }
    // Bits 0x1 to 0x4 say whether a layout holds those arguments, which
    // the layout itself keeps; the others are taken as given.
    r->flags = (r->flags & (0xFF000000 | kOwnFlags)) | (value & 0xFFFFFF & ~kOwnFlags);
    return status;
}

// ---- Slot callbacks -----------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return FreeRecord(static_cast<RlTextureSpaceRecord *>(data), flags);
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    *out = nullptr;
    auto *source = static_cast<RlTextureSpaceRecord *>(data);
    if (!source || !RlShaderDescCopy)
        return kBadArgument;
    LtShaderDesc description = nullptr;
    if (LtStatus status = RlShaderDescCopy(source->description, flags, &description); status & 2)
        return status;
    RlTextureSpaceRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return kNoMemory;
    }
    if (source->preview)
        r->preview = RlImageDuplicate(source->preview);
    r->flags = source->flags;
    if (Active(source)) {
        LtShader layout = RlShaderDuplicate(LayoutOf(source));
        if (!layout || (MakeLayout(r, layout) & 2)) {
            DestroyShader(layout);
            r->flags &= ~kRlTextureSpaceLayoutBits;
        }
    }
    *out = r;
    return 0;
}

LtStatus Merge(LtEntity, void *, LtEntity, void *, void *, LtNat32)
{
    return 2;
}

LtStatus BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    if (value && value->type == expected)
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? value->type : 0u, expected, code);
    return kBadArgument;
}

const LayoutVariable *LayoutVariableOf(LtNat32 code)
{
    for (const LayoutVariable &v : kLayoutVariables)
        if (v.variable == code)
            return &v;
    return nullptr;
}

LtStatus SetVariable(LtEntity entity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    const LayoutVariable *layout = LayoutVariableOf(plain);
    LtNat32 expected = layout ? layout->type : 0;
    switch (plain) {
    case kPreview:
        expected = LtTypeGenericPtr;
        break;
    case kIndex:
    case 0x8045:
        expected = LtTypeNat32;
        break;
    case kEditState:
    case 0x8046:
    case kFlags:
        expected = LtTypeBitfield;
        break;
    default:
        break;
    }
    if (!expected)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    if (LtStatus status = BadType(value, expected, plain))
        return status;
    if (layout) {
        LtData v = *value;
        const bool isDefault = LayoutDefault(layout->argument, v);
        return SetLayoutArg(entity, r, layout->argument, isDefault, layout->bit, &v);
    }
    switch (plain) {
    case kPreview:
        if (r->preview && r->preview != value->value.ptr)
            LiImageDestroy(r->preview);
        r->preview = static_cast<LtImage>(value->value.ptr);
        return 0;
    case kIndex:
    case 0x8045:
        return RlShaderDescSetIndex ? RlShaderDescSetIndex(entity, r->description, value->value.n32 & 0xFFFF)
                                    : 2;
    case kEditState:
    case 0x8046:
        return RlShaderDescEdit ? RlShaderDescEdit(entity, r->description, value->value.n32) : 2;
    default:
        return SetFlags(entity, r, value->value.n32);
    }
}

LtStatus GetVariable(LtEntity entity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    const LayoutVariable *layout = LayoutVariableOf(plain);
    static const LtNat32 kKnown[] = {kRender, 0x41,   0x43,       kShaderClass, 0x47,  kPreview,
                                     kIndex,  0x8045, kEditState, 0x8046,       kFlags};
    bool known = layout != nullptr;
    for (LtNat32 k : kKnown)
        known = known || k == plain;
    if (!known)
        return 2;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    if (layout)
        return GetLayoutArg(entity, r, layout->argument, out);
    switch (plain) {
    case kRender:
    case 0x41:
    case 0x43:
        // Nothing prepared (the update failed): nothing to give.
        if (!r->render)
            return kBadArgument;
        *out = LtData{};
        out->type = LtTypeShader;
        out->value.ptr = r->render;
        return 0;
    case kShaderClass:
    case 0x47:
        *out = RlDataNat32(RlShaderDescGetClass ? RlShaderDescGetClass(r->description) : 0, LtTypeBitfield);
        return 0;
    case kPreview:
        *out = RlDataPointer(r->preview);
        return 0;
    case kIndex:
    case 0x8045:
        *out = RlDataNat32(IndexOf(r));
        return 0;
    case kEditState:
    case 0x8046:
        *out = RlDataNat32(RlShaderDescEditState ? RlShaderDescEditState(r->description) : 0, LtTypeBitfield);
        return 0;
    default:
        *out = RlDataNat32(r->flags & 0xFFFFFF, LtTypeBitfield);
        return 0;
    }
}

LtStatus Update(LtEntity, void *data, LtNat32, LtNat32 *result)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    if (result)
        *result = 1;
    if (!r || !result || !RlShaderDescPrepare)
        return kBadArgument;
    if (!Active(r) || !r->render)
        return RlShaderDescPrepare(r->description, &r->render, result);
    // The inner shader is prepared in place; the concatenate's argument
    // holds whatever the preparation leaves.
    LtShader inner = ShaderArg(r->render, kInner);
    LtShader place = inner;
    LtStatus status = RlShaderDescPrepare(r->description, &place, result);
    if (place && place != inner)
        status |= SetShaderArg(r->render, kInner, place);
    return status;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 action, LtData *arguments)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    if (!RlShaderDescAction)
        return 2;
    return RlShaderDescAction(entity, r ? r->description : nullptr, action, arguments);
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    auto *s = static_cast<RlObjectStream *>(stream);
    if (!r || !RlArchiveWriteVersionInRange(kFirstVersion, 0))
        return kBadArgument;
    LtStatus status = 0;
    if (RlArchiveWriteVersionInRange(kDescriptionVersion, 0))
        status |= RlShaderDescWrite ? RlShaderDescWrite(r->description, stream) : 2;
    else
        status |= RlShaderWriteDataObject(
            RlShaderDescGetShader ? RlShaderDescGetShader(r->description) : nullptr, s);
    const bool layouts = RlArchiveWriteVersionInRange(kLayoutVersion, 0);
    if (layouts)
        status |= LiDataObjectWrite(2, &r->flags, s);
    status |= LiDataObjectWrite(kPreviewObject, &r->preview, s);
    if (layouts && Active(r))
        status |= RlShaderWriteDataObject(LayoutOf(r), s);
    return status;
}

LtStatus Read(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    auto *s = static_cast<RlObjectStream *>(stream);
    const LtNat32 version = LiDataObjectGetVersion(s, kBodyType);
    LtShaderDesc description = nullptr;
    LtStatus status = 0;
    if (version >= kDescriptionVersion) {
        status = RlShaderDescRead ? RlShaderDescRead(entity, stream, &description) : 2;
    } else {
        LtShader shader = nullptr;
        status = RlShaderReadDataObject(&shader, s);
        if (!(status & 2) && shader &&
            !(description = RlShaderDescCreate ? RlShaderDescCreate(shader, 0) : nullptr))
            status = kNoMemory;
        if ((status & 2) || !description)
            DestroyShader(shader);
    }
    if (status & 2)
        return status;
    if (!description)
        return 2;
    RlTextureSpaceRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return kNoMemory;
    }
    if (version >= kLayoutVersion)
        status |= LiDataObjectRead(2, &r->flags, s);
    if (!(status & 2))
        status |= LiDataObjectRead(kPreviewObject, &r->preview, s);
    if (!(status & 2) && version >= kLayoutVersion && Active(r)) {
        LtShader layout = nullptr;
        status |= RlShaderReadDataObject(&layout, s);
        if (status & 2) {
            DestroyShader(layout);
        } else if (!layout || (MakeLayout(r, layout) & 2)) {
            // Layout bits without a layout: the texture space reads without.
            DestroyShader(layout);
            r->flags &= ~kRlTextureSpaceLayoutBits;
        }
    }
    if (status & 2) {
        FreeRecord(r, 0x40000001);
        return status;
    }
    *data = r;
    return status & ~LtNat32(kObjectSkipped);
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlTextureSpaceRecord *>(data);
    if (!r)
        return kBadArgument;
    LtStatus status = RlShaderDescDebugPrint ? RlShaderDescDebugPrint(r->description, flags) : 0;
    if (Active(r))
        status |= RlShaderDebugPrint(nullptr, LayoutOf(r), flags);
    return status;
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlTextureSpaceRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    const LtData flags = RlDataNat32(r->flags, LtTypeBitfield);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &flags, 0);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    if (r->preview)
        status |= RlArchiveWriteByTagCode(kImageByPointer, writer, 0, 0, r->preview);
    status |= RlArchiveWriteByTagCode(kRlShaderDescTag, writer, 0, 0, r->description);
    if (Active(r))
        status |= RlArchiveWriteByTagCode(kSharedShader, writer, 0, 0, LayoutOf(r));
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtStatus answer = 0;
    LtImage image = nullptr;
    RlTextureSpaceRecord *r = nullptr;
    bool described = false, laidOut = false;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *v = ring ? ring->Head() : nullptr; v; v = v->next) {
        RlArchiveValue &value = v->record;
        if (value.code == -1)
            continue;
        if (value.code == static_cast<int32_t>(kImageTag)) {
            if (image)
                continue;
            image = RlArchiveImageTake(value);
            continue;
        } else if (value.code == static_cast<int32_t>(kRlShaderDescTag)) {
            if (described) {
                answer |= kWarning;
                continue;
            }
            described = true;
            if (!value.value) {
                answer |= 2;
                continue;
            }
            if (!(r = NewRecord(static_cast<LtShaderDesc>(value.value)))) {
                answer |= kNoMemory;
                continue;
            }
            if (LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
                flags && flags->type == LtTypeBitfield)
                r->flags = flags->value.n32;
        } else if (value.code == static_cast<int32_t>(kShaderTag)) {
            if (!r || laidOut || !Active(r) || !value.value ||
                (MakeLayout(r, static_cast<LtShader>(value.value)) & 2))
                continue;
            laidOut = true;
        } else {
            continue;
        }
        value = RlArchiveValue{};
    }
    if (!r) {
        if (image)
            LiImageDestroy(image);
        return answer | 2;
    }
    // Layout bits without a layout: the texture space reads without.
    if (!laidOut)
        r->flags &= ~kRlTextureSpaceLayoutBits;
    r->preview = image;
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        FreeRecord(r, 0x40000001);
        return answer | given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    FreeRecord(static_cast<RlTextureSpaceRecord *>(record->value), 0x40000001);
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    if (RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag =
        RlArchiveUserTagRegister(kTag, "TextureSpaceEntity", nullptr, TagEnd, TagWrite, TagFree, nullptr,
                                 RlKeptElementExchange<RlTextureSpaceRecord>, nullptr);
    if (!tag)
        return 2;
    return RlArchiveUserTagAddArg(tag, 1, "tex_space_flags", LtTypeBitfield);
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

} // namespace

LtEntity RlTextureSpaceEntityCreate(const char *name, LtShader shader)
{
    ClassState &st = State();
    if (!shader || !RlShaderDescCreate || !st.initialised)
        return nullptr;
    LtShader own = RlShaderDuplicate(shader);
    if (!own)
        return nullptr;
    LtShaderDesc description = RlShaderDescCreate(own, 0);
    if (!description) {
        DestroyShader(own);
        return nullptr;
    }
    RlTextureSpaceRecord *r = NewRecord(description);
    if (!r) {
        RlShaderDescDestroy(description, 0x40000001);
        return nullptr;
    }
    LtEntity entity = RlEntityCreate(name, st.entityClass, r);
    if (!entity)
        FreeRecord(r, 0x40000001);
    return entity;
}

LtShader RlTextureSpaceDefaultShader(void)
{
    return State().defaultShader;
}

LtStatus RlTextureSpaceClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassMerge, Fn(Merge)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassUpdate, Fn(Update)},
        {RlClassAction, Fn(Action)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    RlFreeList *list = nullptr;
    _LtEntityClass *c = RlEntityClassMake("texture-space", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeListCode, sizeof(RlTextureSpaceRecord), &list);
    if (!c)
        return kNoMemory;
    st.entityClass = c;
    st.records = list;
    st.count = 0;
    st.cache = Cache{};
    st.defaultShader = LiShaderCreate ? LiShaderCreate(kTextureSpaceClass, "auto axis") : nullptr;
    st.initialised = true;
    return RegisterTag();
}

LtStatus RlTextureSpaceClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    // A class registered over this one took the free list with it.
    if (RlEntityClassFind(kClassNumber) != st.entityClass)
        return 0;
    return LiFreeListPurge(st.records);
}

LtStatus RlTextureSpaceClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    DestroyShader(st.defaultShader);
    st.defaultShader = nullptr;
    if (st.cache.shader && !st.cache.inConcatenate)
        DestroyShader(st.cache.shader);
    st.cache = Cache{};
    st.initialised = false;
    return 0;
}

LtNat32 RlTextureSpaceRecordCount()
{
    return State().count;
}
