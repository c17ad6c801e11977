// Trees in the kit's object stream and in the tagged archive's "Tree"
// tag. Both store scale, theta, position, bounds, the placement transform,
// the material and the two texture spaces, and the type by name. A stored
// type name the table does not know reads as a failure (0x40000002) that
// makes no tree: a record without a type has no picture to show.
#include "tr_state.h"

#include "LcArchiveValue.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "limemman.h"
#include "liobject.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// The archive's writer of a value under a tag code (callback 0x960432).
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtStatus kUnknownType = 0x40000002, kNoRecord = 0x20000006, kNoArchive = 0x40000012;
constexpr LtNat32 kBoundsType = 44;
// Object-stream codes of the record's values, in their order.
constexpr LtNat32 kStreamDouble = 4, kStreamPoint = 11, kStreamBounds = 13, kStreamTransform = 0x10F0001,
                  kStreamMaterial = 0x100001F, kStreamShader = 0x100001E, kStreamString = 6;
// Tag codes of the objects nested in a "Tree" element: as written (by
// reference) and as read.
constexpr LtNat32 kBoundsTag = 15, kTransformWrite = 0x10F0001, kMaterialWrite = 0x1000041,
                  kShaderWrite = 0x1000040;
constexpr int32_t kTransformRead = 0xF0001, kMaterialRead = 65, kShaderRead = 64;

// A material read with the record: the type keeps the first one it is
// given; the record points at the type's.
void AdoptMaterial(RlTreeRecord *r, LtMaterial read)
{
    if (r->type && !r->type->material && read) {
        r->type->material = read;
    } else if (read) {
        LiMaterialDestroy(read);
    }
    r->material = r->type ? r->type->material : nullptr;
}

bool Finite(const RlTreeRecord *r)
{
    bool ok = std::isfinite(r->scale) && r->scale > 0 && std::isfinite(r->theta);
    for (double v : r->position)
        ok = ok && std::isfinite(v);
    return ok;
}

// ---- The "Tree" tag ----------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *r = static_cast<RlTreeRecord *>(value);
    if (!r || !r->type || !attributes)
        return 2;
    const LtData scale = RlDataReal(r->scale, LtTypeFloat), theta = RlDataReal(r->theta, LtTypeFloat);
    LtData position{};
    position.type = LtTypePoint;
    std::memcpy(position.value.v, r->position, sizeof r->position);
    const LtData name = RlDataText(r->type->name);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &scale, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &theta, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &position, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &name, 0);
    status |= RlArchiveWriterBeginElement(writer, kRlTreeTag, attributes);
    LtData bounds{};
    bounds.type = kBoundsType;
    std::memcpy(bounds.value.v, r->bounds, sizeof r->bounds);
    status |= RlArchiveWriteByTagCode(kBoundsTag, writer, 0, 0, &bounds);
    status |= RlArchiveWriteByTagCode(kTransformWrite, writer, 0, 0, r->placement);
    status |= RlArchiveWriteByTagCode(kMaterialWrite, writer, 0, 0, r->material);
    status |= RlArchiveWriteByTagCode(kShaderWrite, writer, 0, 0, r->space1);
    status |= RlArchiveWriteByTagCode(kShaderWrite, writer, 0, 0, r->space2);
    return status | RlArchiveWriterEndElement(writer, kRlTreeTag);
}

const LtData *Field(LcElementFrame *element, LtNat32 number, LtNat32 type)
{
    const LtData *d = RlArchiveElementGetAttribute(element, number, 1);
    return d && d->type == type ? d : nullptr;
}

// Takes an object read inside the element: one the reader's table of
// shared objects holds gets a reference of the record's own and stays
// there; another becomes the record's, marked taken.
template <typename T>
T Take(RlArchiveValue &v)
{
    auto *object = static_cast<T>(v.value);
    const bool shared =
        v.flags & (RlArchiveValue::kShared | RlArchiveValue::kTableOwned | RlArchiveValue::kFromReference);
    if (!shared) {
        v = RlArchiveValue{};
        return object;
    }
    if constexpr (std::is_same_v<T, LtShader>)
        LiShaderIncrementReferenceCount(object);
    else if constexpr (std::is_same_v<T, LtMaterial>)
        LiMaterialIncrementReferenceCount(object);
    else
        object = LiTransformCopy(object);
    return object;
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlTreeRecord *r = RlTreeRecordAllocate();
    if (!r)
        return kNoRecord;
    const LtData *scale = Field(element, 1, LtTypeFloat), *theta = Field(element, 2, LtTypeFloat),
                 *position = Field(element, 3, LtTypePoint), *type = Field(element, 4, LtTypeString);
    if (!scale || !theta || !position || !type || !type->value.str) {
        RlTreeRecordFree(r);
        return 2;
    }
    r->scale = scale->value.d;
    r->theta = theta->value.d;
    std::memcpy(r->position, position->value.v, sizeof r->position);
    if (RlTreeRecordSetType(r, type->value.str) != 0 || !Finite(r)) {
        RlTreeRecordFree(r);
        return kUnknownType;
    }
    LtMaterial material = nullptr;
    bool bounds = false;
    LcValueRing *ring = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = ring ? ring->Head() : nullptr; n; n = n->next) {
        RlArchiveValue &v = n->record;
        if (v.code == -1 || !v.value)
            continue;
        if (v.code == kBoundsTag && !bounds) {
            const auto *d = static_cast<const LtData *>(v.value);
            if (d->type == kBoundsType) {
                std::memcpy(r->bounds, d->value.v, sizeof r->bounds);
                bounds = true;
            }
        } else if (v.code == kShaderRead && (!r->space1 || !r->space2)) {
            (r->space1 ? r->space2 : r->space1) = Take<LtShader>(v);
        } else if (v.code == kMaterialRead && !material) {
            material = Take<LtMaterial>(v);
        } else if (v.code == kTransformRead && !r->placement) {
            r->placement = Take<LtTransform>(v);
        }
    }
    AdoptMaterial(r, material);
    // A tree without its transform or texture spaces cannot be expanded.
    if (!bounds || !r->placement || !r->space1 || !r->space2) {
        RlTreeRecordFree(r);
        return 2;
    }
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        RlTreeRecordFree(r);
        return given;
    }
    return 0;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    RlTreeRecordFree(static_cast<RlTreeRecord *>(record->value));
    record->value = nullptr;
}

} // namespace

// ---- Procedural class callbacks ------------------------------------------------

// Callback 7: a record from the stream.
LtStatus RlTreeStreamRead(LtPrimitive, void **data, RlObjectStream *stream)
{
    if (data)
        *data = nullptr;
    RlTreeRecord *r = RlTreeRecordAllocate();
    if (!r)
        return 0;
    LtMaterial material = nullptr;
    char *name = nullptr;
    LtStatus status = LiDataObjectRead(kStreamDouble, &r->scale, stream);
    status |= LiDataObjectRead(kStreamDouble, &r->theta, stream);
    status |= LiDataObjectRead(kStreamPoint, r->position, stream);
    status |= LiDataObjectRead(kStreamBounds, r->bounds, stream);
    status |= LiDataObjectRead(kStreamTransform, &r->placement, stream);
    status |= LiDataObjectRead(kStreamMaterial, &material, stream);
    status |= LiDataObjectRead(kStreamShader, &r->space1, stream);
    status |= LiDataObjectRead(kStreamShader, &r->space2, stream);
    status |= LiDataObjectRead(kStreamString, &name, stream);
    const bool known = name && RlTreeRecordSetType(r, name) == 0;
    LiDeallocate(name);
    AdoptMaterial(r, material);
    if ((status & 2) || !known || !Finite(r) || !r->placement || !r->space1 || !r->space2) {
        RlTreeRecordFree(r);
        return status | kUnknownType;
    }
    if (data)
        *data = r;
    return status;
}

// Callback 8: the record into the stream.
LtStatus RlTreeStreamWrite(LtPrimitive, void *data, RlObjectStream *stream)
{
    auto *r = static_cast<RlTreeRecord *>(data);
    if (!r || !r->type)
        return 2;
    const char *name = r->type->name;
    LtStatus status = LiDataObjectWrite(kStreamDouble, &r->scale, stream);
    status |= LiDataObjectWrite(kStreamDouble, &r->theta, stream);
    status |= LiDataObjectWrite(kStreamPoint, r->position, stream);
    status |= LiDataObjectWrite(kStreamBounds, r->bounds, stream);
    status |= LiDataObjectWrite(kStreamTransform, &r->placement, stream);
    status |= LiDataObjectWrite(kStreamMaterial, &r->material, stream);
    status |= LiDataObjectWrite(kStreamShader, &r->space1, stream);
    status |= LiDataObjectWrite(kStreamShader, &r->space2, stream);
    status |= LiDataObjectWrite(kStreamString, &name, stream);
    return status;
}

// Callback 10: the record the "Tree" tag read becomes the primitive's data.
LtStatus RlTreeArchiveTake(LtPrimitive, void **data, RlArchiveValue *item)
{
    if (!data || !item || item->code != static_cast<int32_t>(kRlTreeTag) || !item->value)
        return 2;
    *data = item->value;
    return 0;
}

// Callback 11: the record as a "Tree" element.
LtStatus RlTreeArchiveWrite(LtPrimitive, void *data, LcWriter *writer, void *)
{
    RlTreeState *state = RlTreeStateGet();
    if (!state || !state->tag)
        return kNoArchive;
    return RlArchiveWriteByTagCode(kRlTreeTag, writer, 0, 0, data);
}

LtStatus RlTreeTagRegister(RlTreeState *state)
{
    if (state->tag)
        return 0;
    LcTagIntBase *tag = RlArchiveTagFind(kRlTreeTag);
    if (!tag) {
        tag = RlArchiveUserTagRegisterEx(kRlTreeTag, "Tree", kRlTreeTagVersion, nullptr, TagEnd, TagWrite,
                                         TagFree, nullptr, nullptr, nullptr);
        if (!tag)
            return 2;
        LtStatus status = RlArchiveUserTagAddArg(tag, 1, "scale", LtTypeFloat);
        status |= RlArchiveUserTagAddArg(tag, 2, "theta", LtTypeFloat);
        status |= RlArchiveUserTagAddArg(tag, 3, "position", LtTypePoint);
        status |= RlArchiveUserTagAddArg(tag, 4, "type", LtTypeString);
        if (status)
            return status;
    }
    state->tag = tag;
    return 0;
}
