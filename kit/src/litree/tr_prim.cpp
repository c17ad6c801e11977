// Tree primitives: making a type's material, creating a tree, and the
// procedural class's callbacks (new primitive, destroy, expand into two
// polygons, copy, and the hand-over of a record read from the tagged
// archive).
#include "tr_state.h"

#include "limemman.h"
#include "lipoly.h"

#include <cstring>
#include <utility>

LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);

namespace
{

constexpr LtNat32 kTextureSpaceClass = 0x50005, kColourClass = 0x50001, kReflectanceClass = 0x50002,
                  kTransparencyClass = 0x50003, kDisplacementClass = 0x50004;
constexpr LtNat32 kImageSearchPath = 0x50017;
// Primitive flags: a tree, a transform handed to its polygons, what
// expansion makes, and the tree's bits its polygons take over.
constexpr LtNat32 kTreeFlag = 0x10000000, kTransformFlag = 0x200, kExpandedFlags = 0x440;
// Together these make the mask 0x4001C000. It leaves out kTreeFlag, so a polygon made by expansion
// is not itself marked as a tree.
constexpr LtNat32 kPassedFlags = 0x4000 | 0x8000 | 0x10000 | 0x40000000;

// The unit tree: two upright unit squares crossing on the vertical axis,
// standing on z = 0 and 1 high.
constexpr double kSquare1[12] = {-0.5, 0, 0, 0.5, 0, 0, 0.5, 0, 1, -0.5, 0, 1};
constexpr double kSquare2[12] = {0, -0.5, 0, 0, 0.5, 0, 0, 0.5, 1, 0, -0.5, 1};
constexpr double kOrigin1[3] = {-0.5, 0, 0}, kNormal1[3] = {0, 1, 0};
constexpr double kOrigin2[3] = {0, -0.5, 0}, kNormal2[3] = {1, 0, 0};
constexpr double kUp[3] = {0, 0, 1};
constexpr double kAxisPoint[3] = {0, 0, 0}, kAxis[3] = {0, 0, 1};
// Encloses both unit squares; LiPrimitiveCreateSimpleTree takes it through the placement to get
// the record's bounds.
constexpr double kUnitBounds[6] = {-0.5, 0.5, -0.5, 0.5, 0, 1};

LtData Triple(LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = v[0], d.value.v[1] = v[1], d.value.v[2] = v[2];
    return d;
}

LtStatus SetTriple(LtShader s, const char *name, LtNat32 type, const double *v)
{
    const LtData d = Triple(type, v);
    return LiShaderSetArg(s, name, &d);
}

// Sets up the plane in the unit tree's coordinates. Square later overwrites origin, normal and up
// with placed values and adds the scale, so only the aspect ratio set here lasts through an
// expansion. The caller owns the shader; null means it could not be created.
LtShader TextureSpace(const double *origin, const double *normal)
{
    LtShader s = LiShaderCreate(kTextureSpaceClass, "arbitrary plane");
    if (!s)
        return nullptr;
    const LtData aspect = RlDataReal(1.0, LtTypeFloat);
    LiShaderSetArg(s, "aspect ratio", &aspect);
    SetTriple(s, "origin", LtTypePoint, origin);
    SetTriple(s, "normal vector", LtTypeVector, normal);
    SetTriple(s, "up", LtTypeVector, kUp);
    return s;
}

// The picture in the tree image path's folders (the bare name not tried),
// then in the kit's image search path (the bare name first); a copy of the
// path found, none when neither has it.
char *FindPicture(const char *image)
{
    char *found = nullptr;
    // The module must be initialised here, as the state is used without a test.
    // LiPrimitiveCreateSimpleTree checks that before it asks for a material.
    RlTreeState *state = RlTreeStateGet();
    if (state->imagePath && LiFileSearch(image, state->imagePath, &found, 0) == 0 && found)
        return RlTreeCopyString(found);
    LtData path{};
    const char *folders =
        LiControlGet(kImageSearchPath, &path) == 0 && path.type == LtTypeString ? path.value.str : nullptr;
    // Cleared again so that nothing left by the first search can pass for a result of the second.
    found = nullptr;
    if (LiFileSearch(image, folders ? folders : "", &found, 1) == 0 && found)
        return RlTreeCopyString(found);
    return nullptr;
}

LtStatus SetShader(LtMaterial m, LtNat32 shaderClass, const char *name, const LtData *fileName)
{
    // Returns 2 when the shader cannot be created, which is the bit RlTreeTypeMaterial tests. A
    // null file name means the shader keeps its default arguments.
    LtShader s = LiShaderCreate(shaderClass, name);
    if (!s)
        return 2;
    LtStatus status = fileName ? LiShaderSetArg(s, "file name", fileName) : 0;
    status |= LiMaterialSetShader(m, s);
    // The material holds its own reference.
    LiShaderDestroy(s);
    return status;
}

void Transformed(double *out, const double *p, LtTransform t)
{
    LiTransformPoint(out, p, t);
}

// One square of the placed tree as a polygon (steps of the expansion).
LtReference *Square(LtPrimitive tree, RlTreeRecord *r, const double *corners, LtShader space,
                    const double *origin, const double *normal, LtContents contents, LtTransform own,
                    LtNat32 treeFlags)
{
    // The corners are placed by the record's transform only. The tree primitive's own transform is
    // not mixed in but handed to the polygon below, so it must not be applied here as well.
    double placed[12];
    for (int i = 0; i < 4; ++i)
        Transformed(placed + 3 * i, corners + 3 * i, r->placement);
    const LtNat32 ids[1] = {LI_PROP_VERT_WORLD};
    const double *data[1] = {placed};
    LtPrimitive polygon = LiPrimitiveCreatePolygon(4, 1, ids, data);
    if (!polygon)
        return nullptr;
    // Flags are collected in this variable and written back only once the reference exists. Bits
    // the polygon already has are kept.
    LtNat32 flags = LiPrimitiveGetFlags(polygon);
    const LtData bounds = RlDataPointer(r->bounds);
    LiPrimitiveSetProperty(polygon, LI_PROP_PRIM_BOUNDS, &bounds);
    LiPrimitiveSetMaterial(polygon, r->material);
    LiPrimitiveSetTextureSpace(polygon, space);
    if (own) {
        LiPrimitiveSetTransform(polygon, own);
        flags |= kTransformFlag;
    }
    // For example, polygon flags of 0, an own transform and tree flags of 0x10004000 give 0x200 +
    // 0x440 + 0x4000 = 0x4640.
    flags |= kExpandedFlags | (treeFlags & kPassedFlags);
    // The texture space of the placed square.
    const LtData scale = RlDataReal(r->scale, LtTypeFloat);
    // The space shader belongs to the record and is shared by the tree's copies. Each value is
    // worked out from the unit constants and the placement, not from what the shader held, so
    // expanding again sets the same values and nothing builds up.
    LiShaderSetArg(space, "scale", &scale);
    double o[3], n[3], up[3];
    LiTransformPoint(o, origin, r->placement);
    LiTransformVector(n, normal, r->placement);
    LiTransformVector(up, kUp, r->placement);
    SetTriple(space, "origin", LtTypePoint, o);
    SetTriple(space, "normal vector", LtTypeVector, n);
    SetTriple(space, "up", LtTypeVector, up);
    if (contents) {
        const LtNat32 normalId = LI_PROP_VERT_NORMAL;
        // Vertex normals are taken out of the requested contents when they are there, and the rest
        // is joined to what the polygon already has. Without a request the polygon's contents stay
        // as created.
        LtContents wanted = LiContentsFindOffset(contents, normalId) >= 0
                                ? LiContentsSubtract(contents, 1, &normalId)
                                : contents;
        if (wanted)
            LiPrimitiveSetContents(polygon,
                                   LiContentsUnionContents(LiPrimitiveGetContents(polygon), wanted, 15));
    }
    // Until the reference exists the polygon is destroyed directly; afterwards the caller lets go
    // of it through the reference, as Expand does.
    LtReference *ref = LiPrimitiveReferenceCreate(polygon);
    if (!ref) {
        LiPrimitiveDestroy(polygon);
        return nullptr;
    }
    LiPrimitiveSetFlags(polygon, flags);
    LtData verts{};
    LiPrimitiveGetProperty(polygon, LI_PROP_PRIM_VERTS, &verts);
    LiPrimitiveExpandUpdate(tree, polygon, 1);
    // The key is the polygon's first vertex, the word the "verts" value
    // holds.
    void *key = verts.value.ptr ? *static_cast<void **>(verts.value.ptr) : nullptr;
    LiPrimitiveExpandUpdateProcedural(tree, polygon, key, 1);
    return ref;
}

// Callback 1: a new tree primitive takes the record's bounds and material
// and is two-sided.
LtStatus NewPrimitive(LtPrimitive p, void *data)
{
    auto *r = static_cast<RlTreeRecord *>(data);
    if (!r)
        return 0;
    // Properties are set from the place that holds their bytes.
    const LtData bounds = RlDataPointer(r->bounds);
    // The bounds and material come straight from the record, so both must be filled in before the
    // primitive is made from it. A primitive without a record is left as it is.
    LiPrimitiveSetProperty(p, LI_PROP_PRIM_BOUNDS, &bounds);
    if (r->material)
        LiPrimitiveSetMaterial(p, r->material);
    return LiPrimitiveSetSidedness(p, 1);
}

// Callback 2: one sharer less; the last frees the record.
LtStatus Destroy(LtPrimitive, void *data)
{
    auto *r = static_cast<RlTreeRecord *>(data);
    // With two sharers the first call lowers the count to 1 and keeps the record, and the second
    // frees it. A count of 0 also frees, which keeps the unsigned count from wrapping.
    if (r && (r->sharers <= 1 || --r->sharers == 0))
        RlTreeRecordFree(r);
    return 0;
}

// Callback 3: the two squares, square 1 first.
LtReference *Expand(LtPrimitive tree, void *data, LtContents contents, LtNat32)
{
    auto *r = static_cast<RlTreeRecord *>(data);
    // A record without its placement or either texture space expands to nothing, as Square uses
    // them untested.
    if (!r || !r->placement || !r->space1 || !r->space2)
        return nullptr;
    const LtNat32 treeFlags = LiPrimitiveGetFlags(tree);
    LtTransform own = LiPrimitiveGetTransform(tree);
    LtReference *one = Square(tree, r, kSquare1, r->space1, kOrigin1, kNormal1, contents, own, treeFlags);
    LtReference *two = Square(tree, r, kSquare2, r->space2, kOrigin2, kNormal2, contents, own, treeFlags);
    // A tree is returned whole or not at all: when one square fails, the other's reference is
    // given up.
    if (!one || !two) {
        if (one)
            LiPrimitiveReferenceDestroy(one, 1);
        if (two)
            LiPrimitiveReferenceDestroy(two, 1);
        return nullptr;
    }
    return LiPrimitiveReferenceAppend(one, two);
}

// Callback 5: the copy shares the record.
void *Copy(LtPrimitive, void *data)
{
    // No data is duplicated, so a change to the record shows in every copy. Each copy counted here
    // needs its own Destroy call before the record can go.
    if (auto *r = static_cast<RlTreeRecord *>(data))
        ++r->sharers;
    return data;
}

} // namespace

LtStatus RlTreeTypeMaterial(RlTreeType *type)
{
    // The material is made once and then serves every tree of the type. A failure leaves the field
    // null, so the next tree of the type searches for the picture again, for instance after the
    // image path was changed.
    if (type->material)
        return 0;
    char *found = FindPicture(type->image);
    if (!found)
        return 2;
    LtMaterial m = LiMaterialCreate();
    LtStatus status = m ? 0 : 2;
    if (m) {
        // The value is built on the found string, so that string is freed only after the colour
        // shader has been given its argument.
        const LtData name = RlDataText(found);
        status |= SetShader(m, kColourClass, "treemask", &name);
        status |= SetShader(m, kReflectanceClass, "constant", nullptr);
        status |= SetShader(m, kTransparencyClass, "plain", nullptr);
        status |= SetShader(m, kDisplacementClass, "none", nullptr);
    }
    LiDeallocate(found);
    // Only bit 2 decides. A status of 2 or 6 from any step drops the whole material, while one
    // without that bit lets it stand.
    if (status & 2) {
        if (m)
            LiMaterialDestroy(m);
        return 2;
    }
    type->material = m;
    return 0;
}

RlTreeRecord *RlTreeRecordAllocate()
{
    RlTreeState *state = RlTreeStateGet();
    auto *r =
        state && state->records ? static_cast<RlTreeRecord *>(LiFreeListAllocate(state->records)) : nullptr;
    // Zeroing matters because free list memory may hold an earlier record. It lets
    // RlTreeRecordFree take a half-filled record, since whatever was not made yet is null. The
    // sharer count starts at 0 and the caller sets it.
    if (r)
        *r = RlTreeRecord{};
    return r;
}

void RlTreeRecordFree(RlTreeRecord *r)
{
    // Frees at once without looking at the sharer count, so a record in use must go through
    // Destroy. The material is left alone because the type's entry owns it and other trees use it.
    if (!r)
        return;
    if (r->placement)
        LiTransformDestroy(r->placement);
    if (r->space1)
        LiShaderDestroy(r->space1);
    if (r->space2)
        LiShaderDestroy(r->space2);
    // The record itself can go back only while the module's list exists; its transform and shaders
    // are released either way.
    if (RlTreeState *state = RlTreeStateGet(); state && state->records)
        LiFreeListDeallocate(state->records, r);
}

LtStatus RlTreeRecordSetType(RlTreeRecord *r, const char *name)
{
    r->type = RlTreeTypeFind(name);
    // The count is set even when the name is unknown, so the status is the only sign of failure. A
    // null name counts as unknown.
    r->sharers = 1;
    return r->type ? 0 : 0x40000002;
}

LtPrimitive LiPrimitiveCreateSimpleTree(const char *type, double scale, double theta, const double *position)
{
    RlTreeState *state = RlTreeStateGet();
    // A scale not above 0 (or not a number) makes no tree.
    if (!state || !(scale > 0) || !position)
        return nullptr;
    // The type must already be in the table, either built in or added with LiSimpleTreeAdd.
    // Nothing has been allocated yet, so these early exits have nothing to release.
    RlTreeType *t = RlTreeTypeFind(type);
    if (!t)
        return nullptr;
    RlTreeRecord *r = RlTreeRecordAllocate();
    if (!r)
        return nullptr;
    r->type = t;
    // The first tree of a type searches for the picture here, so a missing picture shows up as a
    // null tree and not when the type is added.
    if (RlTreeTypeMaterial(t) != 0) {
        RlTreeRecordFree(r);
        return nullptr;
    }
    r->material = t->material;
    r->space1 = TextureSpace(kOrigin1, kNormal1);
    r->space2 = TextureSpace(kOrigin2, kNormal2);
    r->scale = scale;
    r->theta = theta;
    std::memcpy(r->position, position, sizeof r->position);
    r->placement = LiTransformCreate();
    // One test covers all three parts, as RlTreeRecordFree skips those that are null.
    if (!r->space1 || !r->space2 || !r->placement) {
        RlTreeRecordFree(r);
        return nullptr;
    }
    // The steps do not commute, so their order is part of the placement. The scale is the same on
    // all axes, which lets the single number r->scale also serve as the texture spaces' scale.
    LiTransformScale(r->placement, scale, scale, scale);
    LiTransformRotateAxis(r->placement, kAxisPoint, kAxis, theta);
    LiTransformTranslate(r->placement, r->position);
    // Must follow the placement steps, and must come before the primitive is made, since
    // NewPrimitive hands these bounds on.
    LiTransformBounds(r->bounds, kUnitBounds, r->placement);
    LtPrimitive p = LiPrimitiveCreateProcedural(state->procClass, r);
    if (!p) {
        RlTreeRecordFree(r);
        return nullptr;
    }
    // Adds to the flags the primitive got when it was created, which a plain set would lose.
    LiPrimitiveSetFlags(p, LiPrimitiveGetFlags(p) | kTreeFlag);
    // The new primitive is the first sharer; Copy and Destroy count from here.
    r->sharers = 1;
    return p;
}

LtStatus RlTreeClassCreate(RlTreeState *state)
{
    LtProceduralClass c = LiProceduralClassCreate();
    if (!c)
        return 6;
    LiProceduralClassSetName(c, "RL:PROCEDURAL_SIMPLE_TREE");
    // The casts drop the functions' types, so the compiler no longer checks them: each signature
    // has to match what the primitive model calls for that code.
    const std::pair<LtNat32, LtFunc> callbacks[] = {
        {1, reinterpret_cast<LtFunc>(NewPrimitive)},
        {2, reinterpret_cast<LtFunc>(Destroy)},
        {3, reinterpret_cast<LtFunc>(Expand)},
        {5, reinterpret_cast<LtFunc>(Copy)},
        {7, reinterpret_cast<LtFunc>(RlTreeStreamRead)},
        {8, reinterpret_cast<LtFunc>(RlTreeStreamWrite)},
        {10, reinterpret_cast<LtFunc>(RlTreeArchiveTake)},
        {11, reinterpret_cast<LtFunc>(RlTreeArchiveWrite)},
    };
    for (const auto &[code, f] : callbacks)
        LiProceduralClassSetCallBack(c, code, f);
    // Stored last, once all callbacks are set. Every tree made afterwards uses this class, and
    // Terminate destroys it.
    state->procClass = c;
    return 0;
}
