// Expansion of groups, instances and procedural primitives into the
// primitives they stand for, the expansion update that marks and tags what
// expansion makes, and contraction.
//
// What an expansion makes carries primitive flag 0x400 and goes when it is
// contracted. Copies made while the expansion mark is set keep their
// source's tag; an instance then gives each result the tag its tag map keeps
// for (instance, source), so expanding again gives the same tags, and two
// instances of one source give it different ones.
#include "ge_model.h"
#include "ge_primptr.h"
#include "lixform.h"

#include <unordered_map>
#include <vector>

// A primitive with vertices, polygons or edges needs the deep copy of the
// primitive model, another part of the kit.
LI_EXPORT LtPrimitive LiPrimitiveCopy(LtPrimitive source, LtContents contents) __attribute__((weak));
// The texture-coordinate needs of a primitive's shading, from the shading
// module when it is there.
LI_EXPORT LtNat32 LiShadingRequiresUVGlobals(LtPrimitive primitive) __attribute__((weak));

namespace
{

enum : LtNat32
{
    kHasTransform = 0x200,
    kMadeByExpansion = 0x400,
    kHoldsRetained = 0x2000,
    kShadowBits = 0xC000,
    kFreshResult = 0x40000,
    kMadeOutside = 0x2000000,
    kMadeInside = 0x4000000,
    kWrapped = 0x8000000,
    kProxy = 0x10000000,
    kPassedOn = 0x20000000,
};

enum : LtNat32
{
    kExpandUVGlobals = 0x2,
    kExpandRecursive = 0x4,
    kExpandRetain = 0x10,
    kExpandParents = 0x20,
    kExpandKeep = 0x200,
    kOwnMaterial = 0x400,
    kMaterialOverrides = 0x800,
    kOwnTexture = 0x1000,
    kTextureOverrides = 0x2000,
    kExpandShareAncestors = 0x4000,
    kExpandAncestors = 0x8000,
    kExpandNoRibbons = 0x20000,
    kExpandFlatten = 0x40000,
    kExpandShadow = 0x80000,
};

// The tag a leaf wrapper of a flattening walk starts from.
constexpr LtNat32 kWrapperBaseTag = 2000000000;

// The flattening walk's tag state, unset when an expansion entry starts.
struct Walk
{
    LtNat32 base = 0, current = 0, passed = 0;
    bool sharing = false;
};

Walk g_walk;
LtNat32 g_flags = 0;
int g_depth = 0;
// Transforms made for one expansion entry, destroyed at its end.
std::vector<LtTransform> g_temporaries;
// The references expansion-made primitives hold on their transforms.
std::unordered_map<LtPrimitive, LtTransform> g_held;

LtNat32 Type(LtPrimitive p)
{
    return p->flags & kRlPrimTypeMask;
}

RlGenericReference *Members(LtPrimitive p)
{
    return static_cast<RlGenericReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_PREFS));
}

LtReference *Ref(RlGenericReference *r)
{
    return reinterpret_cast<LtReference *>(r);
}

RlGenericReference *Ring(LtReference *r)
{
    return reinterpret_cast<RlGenericReference *>(r);
}

bool NonIdentity(LtTransform t)
{
    return t && (LiTransformGetType(t) & 3) != 0;
}

void TagStore(LtPrimitive p, LtNat32 tag)
{
    if (auto *w = reinterpret_cast<LtNat32 *>(RlModelPlace(p, p->record, LI_PROP_PRIM_TAG)))
        *w = tag;
}

template <typename F>
void EachNode(RlGenericReference *ring, F f)
{
    if (!ring)
        return;
    RlGenericReference *n = ring->next;
    do {
        RlGenericReference *next = n->next;
        f(n);
        n = next;
    } while (n != ring->next);
}

LtPrimitive CopyAny(LtPrimitive m)
{
    if (LtPrimitive c = RlPrimitiveCopyRecord(m))
        return c;
    return LiPrimitiveCopy ? LiPrimitiveCopy(m, nullptr) : nullptr;
}

void ShadingSet(LtPrimitive p, LtNat32 id, void *value)
{
    if (!value)
        return;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = value;
    LiPrimitiveSetProperty(p, id, &v);
}

// A new instance of the group's contents over a copy of its member ring,
// taking the group's tag when it has none.
LtPrimitive InstanceOver(LtPrimitive group)
{
    LtPrimitive p = LiPrimitiveCreate(
        group->contents, (group->flags & ~(LtNat32(kRlPrimTypeMask) | kHoldsRetained)) | kRlTypeInstance);
    if (!p)
        return nullptr;
    if (RlGenericReference *members = Members(group)) {
        LtReference *copy = LiPrimitiveReferenceCopy(Ref(members), 0);
        if (!copy || (RlPrimPropertyObjectSet(p, LI_PROP_PRIM_PREFS, copy) & 2)) {
            LiPrimitiveReferenceDestroy(copy, 0);
            LiPrimitiveDestroy(p);
            return nullptr;
        }
    }
    if (!LiPrimitiveGetTag(p))
        TagStore(p, LiPrimitiveGetTag(group));
    return p;
}

// A copy of m placed by t: its own transform, when it has one, first.
LtPrimitive TransformedCopy(LtPrimitive m, LtTransform t)
{
    LtTransform own = RlPrimitiveTransformOf(m), temporary = nullptr, use = t;
    if (NonIdentity(own)) {
        temporary = LiTransformCopy(own);
        if (!temporary || (LiTransformConcatenate(temporary, t) & 2)) {
            LiTransformDestroy(temporary);
            return nullptr;
        }
        use = temporary;
    }
    const LtNat32 type = Type(m);
    LtPrimitive c = type == kRlTypeGroup                  ? InstanceOver(m)
                    : type >= kRlTypePolygon && type <= 4 ? RlPrimitiveCopyPlaced(m, use)
                                                          : CopyAny(m);
    if (c && type >= kRlTypePolygon && type <= 4) {
        // The copy's vertices are placed: it carries no transform.
    } else if (c && (RlPrimitiveTransformSet(c, use) & 2)) {
        RlPrimitiveTransformSet(c, nullptr);
        LiPrimitiveDestroy(c);
        c = nullptr;
    }
    if (temporary)
        LiTransformDestroy(temporary);
    return c;
}

LtReference *Append(LtReference *ring, LtPrimitive p, LtStatus &status)
{
    LtReference *node = LiPrimitiveReferenceCreate(p);
    if (!node)
        status = kRlGeomNoMemory;
    return LiPrimitiveReferenceAppend(ring, node);
}

LtReference *GroupExpand(LtPrimitive g)
{
    RlGenericReference *members = Members(g);
    if (!members)
        return LiPrimitiveReferenceCreate(nullptr);
    const RlGeomSettings *s = RlGeomSettingsGet();
    LtTransform t = g->flags & kHasTransform ? RlPrimitiveTransformOf(g) : nullptr;
    LtReference *out = nullptr;
    LtStatus status = 0;
    EachNode(members, [&](RlGenericReference *n) {
        auto *m = static_cast<LtPrimitive>(n->data);
        if (!m)
            return;
        LtPrimitive r = m;
        if (NonIdentity(t)) {
            r = TransformedCopy(m, t);
            if (!r)
                return;
            LiPrimitiveExpandUpdate(m, r, 1);
        } else {
            LiPrimitiveExpandUpdate(g, m, 0);
        }
        if (s && s->groupTagShare)
            TagStore(r, LiPrimitiveGetTag(g));
        out = Append(out, r, status);
    });
    return out;
}

void HandDown(LtPrimitive r, void *material, void *texture, LtNat32 f)
{
    if (material && ((f & kMaterialOverrides) || !RlPrimPropertyObject(r, LI_PROP_PRIM_MATERIAL)))
        ShadingSet(r, LI_PROP_PRIM_MATERIAL, material);
    if (texture && ((f & kTextureOverrides) || !RlPrimPropertyObject(r, LI_PROP_PRIM_TEXSPACE)))
        ShadingSet(r, LI_PROP_PRIM_TEXSPACE, texture);
}

LtReference *Flatten(RlGenericReference *ring, LtTransform t, void *material, void *texture, LtNat32 f);
void AncestorInsert(LtPrimitive result, LtPrimitive after, LtPrimitive member);

// A leaf of a flattening walk wrapped in an instance of its own.
LtPrimitive Wrap(LtPrimitive leaf, LtTransform t, void *material, void *texture, LtNat32 f)
{
    const bool mark = RlPrimitiveExpansionMark();
    RlPrimitiveExpansionMarkSet(false);
    LtPrimitive w = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(kRlTypeInstance), kRlTypeInstance);
    RlPrimitiveExpansionMarkSet(mark);
    if (!w)
        return nullptr;
    LiPrimitiveExpandUpdate(leaf, w, 0);
    if (g_walk.base == 0) {
        g_walk.base = g_walk.current = kWrapperBaseTag;
        TagStore(w, kWrapperBaseTag);
    } else if (g_walk.sharing) {
        TagStore(w, g_walk.current ? g_walk.current : g_walk.base);
        if (g_walk.passed)
            TagStore(leaf, g_walk.passed);
    } else {
        g_walk.current = (g_walk.current ? g_walk.current : g_walk.base) + 1;
        TagStore(w, g_walk.current);
    }
    LtReference *inside = LiPrimitiveReferenceCreate(leaf);
    if (!inside || (RlPrimPropertyObjectSet(w, LI_PROP_PRIM_PREFS, inside) & 2) ||
        (NonIdentity(t) && (RlPrimitiveTransformSet(w, t) & 2))) {
        LiPrimitiveReferenceDestroy(inside, 0);
        RlPrimitiveTransformSet(w, nullptr);
        LiPrimitiveDestroy(w);
        return nullptr;
    }
    void *ownMaterial = RlPrimPropertyObject(leaf, LI_PROP_PRIM_MATERIAL),
         *ownTexture = RlPrimPropertyObject(leaf, LI_PROP_PRIM_TEXSPACE);
    ShadingSet(w, LI_PROP_PRIM_MATERIAL,
               material && (!ownMaterial || (f & kMaterialOverrides)) ? material : ownMaterial);
    ShadingSet(w, LI_PROP_PRIM_TEXSPACE,
               texture && (!ownTexture || (f & kTextureOverrides)) ? texture : ownTexture);
    // A wrapper is the expansion's own: it goes when contracted.
    w->flags |= (leaf->flags & kShadowBits) | kMadeByExpansion |
                (leaf->flags & kPassedOn ? kWrapped | kPassedOn : kWrapped);
    return w;
}

LtReference *InstanceFlatten(LtPrimitive inst, LtTransform incoming, void *material, void *texture, LtNat32 f)
{
    LtTransform own = inst->flags & kHasTransform ? RlPrimitiveTransformOf(inst) : nullptr;
    LtTransform t = own ? own : incoming;
    if (NonIdentity(own) && NonIdentity(incoming)) {
        t = LiTransformCopy(own);
        if (!t || (LiTransformConcatenate(t, incoming) & 2)) {
            LiTransformDestroy(t);
            return nullptr;
        }
        g_temporaries.push_back(t);
    }
    void *m = (f & (kOwnMaterial | kMaterialOverrides)) ? RlPrimPropertyObject(inst, LI_PROP_PRIM_MATERIAL)
                                                        : nullptr;
    if (material && (!m || (f & kMaterialOverrides)))
        m = material;
    void *x =
        (f & (kOwnTexture | kTextureOverrides)) ? RlPrimPropertyObject(inst, LI_PROP_PRIM_TEXSPACE) : nullptr;
    if (texture && (!x || (f & kTextureOverrides)))
        x = texture;
    LtReference *out = Flatten(Members(inst), t, m, x, f);
    EachNode(Ring(out), [&](RlGenericReference *n) {
        if (auto *r = static_cast<LtPrimitive>(n->data)) {
            r->flags |= inst->flags & kPassedOn;
            if (f & kExpandShadow)
                r->flags |= inst->flags & kShadowBits;
        }
    });
    return out;
}

// Groups nest no deeper than this in a flattening walk; deeper is a cycle.
constexpr int kDeepestFlatten = 64;
int g_flattenDepth = 0;
// One expansion entry makes or visits no more primitives than this: a group
// that holds itself, directly or through others, ends there instead of
// expanding for ever.
constexpr LtNat32 kMostSteps = 1u << 20;
LtNat32 g_steps = 0;

bool StepTaken()
{
    return ++g_steps <= kMostSteps;
}

LtReference *Flatten(RlGenericReference *ring, LtTransform t, void *material, void *texture, LtNat32 f)
{
    if (!ring || g_flattenDepth > kDeepestFlatten)
        return nullptr;
    ++g_flattenDepth;
    const RlGeomSettings *s = RlGeomSettingsGet();
    LtReference *out = nullptr;
    EachNode(ring, [&](RlGenericReference *n) {
        auto *m = static_cast<LtPrimitive>(n->data);
        if (!m || !StepTaken())
            return;
        LtReference *part = nullptr;
        if (Type(m) == kRlTypeGroup) {
            const Walk saved = g_walk;
            g_walk.sharing = s && s->groupTagShare;
            if (g_walk.sharing && !g_walk.passed)
                g_walk.passed = LiPrimitiveGetTag(m);
            part = Flatten(Members(m), t, material, texture, f);
            g_walk.sharing = saved.sharing;
            g_walk.passed = saved.passed;
        } else if (Type(m) == kRlTypeInstance) {
            part = InstanceFlatten(m, t, material, texture, f);
        } else if (LtPrimitive w = Wrap(m, t, material, texture, f)) {
            part = LiPrimitiveReferenceCreate(w);
            if (!part)
                LiPrimitiveContract(w);
        }
        out = LiPrimitiveReferenceAppend(out, part);
    });
    --g_flattenDepth;
    return out;
}

LtReference *InstanceExpand(LtPrimitive inst, LtNat32 f)
{
    LtTransform t = inst->flags & kHasTransform ? RlPrimitiveTransformOf(inst) : nullptr;
    void *material = RlPrimPropertyObject(inst, LI_PROP_PRIM_MATERIAL),
         *texture = RlPrimPropertyObject(inst, LI_PROP_PRIM_TEXSPACE);
    if (f & kExpandFlatten)
        return Flatten(Members(inst), t, (f & (kOwnMaterial | kMaterialOverrides)) ? material : nullptr,
                       (f & (kOwnTexture | kTextureOverrides)) ? texture : nullptr, f);
    if (!(f & (kOwnMaterial | kMaterialOverrides)))
        material = nullptr;
    if (!(f & (kOwnTexture | kTextureOverrides)))
        texture = nullptr;
    LtReference *out = nullptr;
    LtStatus status = 0;
    EachNode(Members(inst), [&](RlGenericReference *n) {
        auto *m = static_cast<LtPrimitive>(n->data);
        if (!m)
            return;
        LtPrimitive r = NonIdentity(t)            ? TransformedCopy(m, t)
                        : Type(m) == kRlTypeGroup ? InstanceOver(m)
                                                  : CopyAny(m);
        if (!r)
            return;
        LiPrimitiveExpandUpdate(inst, r, 1);
        if (f & kExpandAncestors)
            AncestorInsert(r, inst, m);
        HandDown(r, material, texture, f);
        if (f & kExpandShadow)
            r->flags |= inst->flags & (kShadowBits | kPassedOn);
        out = Append(out, r, status);
    });
    return out;
}

typedef LtReference *(*ExpandFunc)(LtPrimitive, void *, LtContents, LtNat32);

LtReference *ProceduralExpand(LtPrimitive p, LtContents contents, LtNat32 f)
{
    LtFunc code3 = RlProceduralClassCallBack(RlProceduralClassOf(p), 3);
    if (!code3)
        return nullptr;
    LtReference *ring = reinterpret_cast<ExpandFunc>(code3)(p, RlProceduralDataOf(p), contents, f);
    if (!(f & kExpandFlatten) || !ring)
        return ring;
    LtReference *flat = Flatten(Ring(ring), nullptr, nullptr, nullptr, f);
    EachNode(Ring(ring), [&](RlGenericReference *n) {
        auto *m = static_cast<LtPrimitive>(n->data);
        if (m && (Type(m) == kRlTypeGroup || Type(m) == kRlTypeInstance || (m->flags & kProxy)))
            LiPrimitiveContract(m);
    });
    LiPrimitiveReferenceDestroy(ring, 0);
    return flat;
}

typedef LtNat32 (*ExpansionTest)(LtPrimitive);

// A polyline is placed like a polygonal primitive when it carries or is
// given a transform; one that needs no placing becomes its ribbon, unless
// the request keeps polylines as they are. Neither asks for polygon planes.
LtReference *PolylineExpand(LtPrimitive p, LtContents contents, LtNat32 f)
{
    const LtNat32 plane = LI_PROP_POLY_PLANE;
    LtContents asked = contents ? LiContentsSubtract(contents, 1, &plane) : nullptr;
    if (contents && !asked)
        return nullptr;
    if (LtReference *placed = RlPolygonalCopyTransformed(p, asked, f, p->flags, nullptr))
        return placed;
    return f & kExpandNoRibbons ? nullptr : RlPolylineRibbonCreate(p, asked, f);
}

// The surface module's own expansion (kit callback 0xE0001), in the module's
// surface contents unless others are asked for; nothing without the module.
constexpr LtNat32 kSurfaceType = 12, kSurfaceExpansionCallBack = 0xE0001;
typedef LtReference *(*SurfaceExpandFunc)(LtPrimitive, LtContents, LtNat32);

LtReference *SurfaceExpand(LtPrimitive p, LtContents contents, LtNat32 f)
{
    auto expand = reinterpret_cast<SurfaceExpandFunc>(LiCallBackGet(kSurfaceExpansionCallBack));
    return expand ? expand(p, contents ? contents : RlGeomExpansionWorkContents(0), f) : nullptr;
}

bool ContractOn()
{
    const RlGeomSettings *s = RlGeomSettingsGet();
    return s && s->contractGeometry;
}

LtReference *OneLevel(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    const RlGeomSettings *s = RlGeomSettingsGet();
    if (s && s->expansionTest && reinterpret_cast<ExpansionTest>(s->expansionTest)(p))
        return LiPrimitiveReferenceCreate(nullptr);
    const LtNat32 type = Type(p);
    g_flags = flags | (s ? s->expansionFlags : 0);
    const bool mark = RlPrimitiveExpansionMark();
    RlPrimitiveExpansionMarkSet(true);
    if (p->flags & kHasTransform)
        if (LtTransform own = RlPrimitiveTransformOf(p))
            LiTransformUpdate(own);
    LtReference *out = nullptr;
    switch (type) {
    case kRlTypePolygon:
    case 2:
    case kRlTypeMesh:
    case 4:
        out = RlPolygonalCopyTransformed(p, contents, g_flags, p->flags, nullptr);
        break;
    case kRlTypePolyLine:
    case kRlTypePolyLineSet:
        out = PolylineExpand(p, contents, g_flags);
        break;
    case kSurfaceType:
        out = SurfaceExpand(p, contents, g_flags);
        break;
    case kRlTypeGroup:
        out = GroupExpand(p);
        break;
    case kRlTypeInstance:
        out = InstanceExpand(p, g_flags);
        break;
    case 11:
    case 14:
    case LI_PRIM_TYPE_PROCEDURAL:
        out =
            ProceduralExpand(p, contents || type != 11 ? contents : RlGeomExpansionWorkContents(1), g_flags);
        if (type == LI_PRIM_TYPE_PROCEDURAL && !(p->flags & kProxy))
            EachNode(Ring(out), [&](RlGenericReference *n) {
                if (n->data)
                    TagStore(static_cast<LtPrimitive>(n->data), LiPrimitiveGetTag(p));
            });
        break;
    default:
        break;
    }
    RlPrimitiveExpansionMarkSet(mark);
    return out;
}

LtReference *Recursive(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    LtReference *work = LiPrimitiveReferenceCreate(p), *out = nullptr;
    bool dropped = false;
    LtStatus status = 0;
    while (work && StepTaken()) {
        LtReference *node = nullptr;
        work = LiPrimitiveReferenceRemove(work, &node);
        auto *m = static_cast<LtPrimitive>(Ring(node)->data);
        LiPrimitiveReferenceDestroy(node, 0);
        if (!m) {
            dropped = true;
            continue;
        }
        if (LtReference *r = OneLevel(m, contents, flags)) {
            work = LiPrimitiveReferenceAppend(work, r);
            if (m != p)
                LiPrimitiveContract(m);
        } else {
            out = Append(out, m, status);
        }
    }
    LiPrimitiveReferenceContract(work);
    if (!out && dropped)
        out = LiPrimitiveReferenceCreate(nullptr);
    return out;
}

LtReference *FlattenEntry(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    LtReference *work = LiPrimitiveReferenceCreate(p), *out = nullptr;
    LtStatus status = 0;
    while (work && StepTaken()) {
        LtReference *node = nullptr;
        work = LiPrimitiveReferenceRemove(work, &node);
        auto *m = static_cast<LtPrimitive>(Ring(node)->data);
        LiPrimitiveReferenceDestroy(node, 0);
        if (!m)
            continue;
        if (Type(m) == kRlTypeGroup) {
            work = LiPrimitiveReferenceAppend(work, OneLevel(m, contents, flags));
            if (m != p)
                LiPrimitiveContract(m);
        } else if (Type(m) == kRlTypeInstance) {
            out = LiPrimitiveReferenceAppend(out, OneLevel(m, contents, flags));
        } else if (Type(m) == LI_PRIM_TYPE_PROCEDURAL && (m->flags & kProxy)) {
            LtReference *r = OneLevel(m, contents, flags);
            while (r) {
                LtReference *each = nullptr;
                r = LiPrimitiveReferenceRemove(r, &each);
                auto *e = static_cast<LtPrimitive>(Ring(each)->data);
                if (!e)
                    LiPrimitiveReferenceDestroy(each, 0);
                else if (e->flags & kWrapped)
                    out = LiPrimitiveReferenceAppend(out, each);
                else
                    work = LiPrimitiveReferenceAppend(work, each);
            }
            if (m != p)
                LiPrimitiveContract(m);
        } else {
            out = Append(out, m, status);
        }
    }
    LiPrimitiveReferenceContract(work);
    return out;
}

constexpr LtNat32 kOwnsAncestors = 0x800000;

RlGenericReference *OwnedAncestors(LtPrimitive p)
{
    return p && (p->flags & kOwnsAncestors)
               ? static_cast<RlGenericReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_ANCESTORS))
               : nullptr;
}

// Gives result an ancestor ring of its own: the parent, then the parent's
// own ancestors; the ring's last node names the root.
LtStatus AncestorsRecord(LtPrimitive result, LtPrimitive parent)
{
    RlGenericReference *ring = LiGenericReferenceCreate(parent);
    if (!ring)
        return kRlGeomNoMemory;
    if (RlGenericReference *above = OwnedAncestors(parent)) {
        RlGenericReference *copy = LiGenericReferenceCopy(above, nullptr);
        if (!copy) {
            LiGenericReferenceDestroy(ring, nullptr);
            return kRlGeomNoMemory;
        }
        ring = LiGenericReferenceAppend(ring, copy);
    }
    RlGenericReference *old = OwnedAncestors(result);
    const LtStatus status = RlPrimPropertyObjectSet(result, LI_PROP_PRIM_ANCESTORS, ring);
    if (status & 2) {
        LiGenericReferenceDestroy(ring, nullptr);
        return status;
    }
    LiGenericReferenceDestroy(old, nullptr);
    result->flags |= kOwnsAncestors;
    return 0;
}

// Puts a node naming member right after the ring's node naming after.
void AncestorInsert(LtPrimitive result, LtPrimitive after, LtPrimitive member)
{
    RlGenericReference *ring = OwnedAncestors(result);
    RlGenericReference *n = ring;
    if (!ring)
        return;
    do {
        if (n->data == after) {
            if (RlGenericReference *node = LiGenericReferenceCreate(member)) {
                node->next = n->next;
                n->next = node;
            }
            return;
        }
        n = n->next;
    } while (n != ring);
}

// The contents an expansion works in: the request's united with the
// module's expansion contents, with the parent (and ancestors) asked for
// added. A request of none stays none while the module adds nothing, so
// each kind keeps its own layout; the expansion update then widens what it
// makes to hold the parent.
LtContents RequestContents(LtContents asked, LtNat32 flags, LtContents module)
{
    LtContents c = module ? LiContentsUnionContents(asked, module, 15) : asked;
    if (!c)
        return asked;
    LtNat32 ids[2], n = 0;
    if (flags & (kExpandShareAncestors | kExpandAncestors))
        ids[n++] = LI_PROP_PRIM_ANCESTORS;
    if (flags & kExpandParents)
        ids[n++] = LI_PROP_PRIM_PARENT;
    if (LtContents widened = n ? LiContentsUnion(c, n, ids) : nullptr)
        c = widened;
    return c;
}

// Records p as result's parent; a result whose layout has no place for it is
// widened first.
LtStatus ParentSet(LtPrimitive result, LtPrimitive parent)
{
    if (!RlModelStores(result, LI_PROP_PRIM_PARENT)) {
        const LtNat32 id = LI_PROP_PRIM_PARENT;
        LtContents widened = LiContentsUnion(result->contents, 1, &id);
        if (!widened || (LiPrimitiveSetContents(result, widened) & 2))
            return kRlGeomNoMemory;
    }
    return RlModelSetLink(result, result->record, LI_PROP_PRIM_PARENT, parent) ? 0 : kRlGeomNoMemory;
}

// The ancestor information a result shares with its parent: the root the
// parent names, or the parent itself when it names none.
LtPrimitive SharedAncestor(LtPrimitive parent)
{
    LtPrimitive root = LiPrimitiveGetRootParent(parent);
    return root ? root : parent;
}

// A retained result handed out again is brought up to the request: its
// parent, and its ancestors as a ring of its own or shared with p.
void RetainedRefresh(LtPrimitive member, LtPrimitive p, LtNat32 flags)
{
    const bool stored = RlModelStores(member, LI_PROP_PRIM_ANCESTORS);
    if ((flags & kExpandParents) && !RlModelStores(member, LI_PROP_PRIM_PARENT))
        ParentSet(member, p);
    if ((flags & kExpandAncestors) && !stored) {
        if (RlGenericReference *ring = LiGenericReferenceCreate(p))
            if (RlPrimitiveSetSourceReference(member, ring, 1) & 2)
                LiGenericReferenceDestroy(ring, nullptr);
    } else if ((flags & kExpandShareAncestors) && !(flags & kExpandAncestors) && !stored) {
        RlPrimitiveSetSourceReference(member, p, 0);
    }
}

} // namespace

LtStatus RlPrimitiveSetSourceReference(LtPrimitive p, void *value, LtNat32 owned)
{
    if (!p)
        return kRlGeomRefused;
    RlGenericReference *old = OwnedAncestors(p);
    const LtStatus status = RlPrimPropertyObjectSet(p, LI_PROP_PRIM_ANCESTORS, value);
    if (status & 2)
        return status;
    if (old != value)
        LiGenericReferenceDestroy(old, nullptr);
    if (owned)
        p->flags |= kOwnsAncestors;
    else
        p->flags &= ~kOwnsAncestors;
    return status;
}

LtReference *LiPrimitiveExpand(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    if (!p)
        return nullptr;
    const RlGeomSettings *s = RlGeomSettingsGet();
    if (s)
        flags |= s->expansionFlags & kExpandAncestors;
    if ((flags & kExpandUVGlobals) && LiShadingRequiresUVGlobals)
        flags |= LiShadingRequiresUVGlobals(p);
    if (flags & (kExpandShareAncestors | kExpandAncestors))
        flags |= kExpandParents;
    contents = RequestContents(contents, flags, s ? s->expansionContents : nullptr);
    // Results retained on the primitive serve again: the same members with
    // retain (one use more), copies of them without.
    if (p->flags & kHoldsRetained) {
        auto *kept = static_cast<LtReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_RETAINED));
        if (flags & kExpandRetain)
            ++p->spare;
        const bool copies = !(flags & kExpandRetain);
        LtReference *out = LiPrimitiveReferenceCopy(kept, copies ? 1 : 0);
        EachNode(Ring(out), [&](RlGenericReference *n) {
            if (!n->data)
                return;
            auto *member = static_cast<LtPrimitive>(n->data);
            // A copy is made for this request alone: like any result made
            // by expansion it is temporary (unless the request keeps what it
            // makes), so the caller's contraction gives it back.
            if (copies && !(flags & kExpandKeep))
                member->flags |= kMadeByExpansion;
            RetainedRefresh(member, p, flags);
        });
        return out;
    }
    const bool retain = flags & kExpandRetain;
    if (g_depth++ == 0) {
        g_walk = Walk{};
        g_steps = 0;
    }
    flags &= ~kExpandRetain;
    LtReference *out = flags & kExpandRecursive ? Recursive(p, contents, flags)
                       : flags & kExpandFlatten ? FlattenEntry(p, contents, flags)
                                                : OneLevel(p, contents, flags);
    EachNode(Ring(out), [retain](RlGenericReference *n) {
        if (n->data)
            static_cast<LtPrimitive>(n->data)->flags &=
                ~(LtNat32(kFreshResult) | (retain ? LtNat32(kMadeByExpansion) : 0u));
    });
    if (retain && out) {
        LtReference *handed = LiPrimitiveReferenceCopy(out, 0);
        if (handed && !(RlPrimPropertyObjectSet(p, LI_PROP_PRIM_RETAINED, out) & 2)) {
            ++p->spare;
            p->flags |= kHoldsRetained;
            out = handed;
        } else {
            LiPrimitiveReferenceDestroy(handed, 0);
        }
    }
    if (--g_depth == 0) {
        for (LtTransform t : g_temporaries)
            LiTransformDestroy(t);
        g_temporaries.clear();
    }
    return out;
}

LtStatus LiPrimitiveContract(LtPrimitive p)
{
    if (!p || !(p->flags & kMadeByExpansion))
        return 0;
    RlPrimitiveTransformSet(p, nullptr);
    return LiPrimitiveDestroy(p);
}

LtStatus LiPrimitiveExpandUpdate(LtPrimitive source, LtPrimitive result, LtNat32 made)
{
    if (!source || !result)
        return kRlGeomRefused;
    LtStatus status = 0;
    if ((g_flags & kExpandParents) && made) {
        LtPrimitive parent = source;
        if (source->flags & kFreshResult)
            if (auto *up = static_cast<LtPrimitive>(RlModelLink(source, source->record, LI_PROP_PRIM_PARENT)))
                parent = up;
        status = ParentSet(result, parent);
        result->flags |= kFreshResult;
    }
    if (!made)
        return status;
    LtNat32 code = 0;
    result->flags |= LiExecuteGet(&code) == 0 ? kMadeInside : kMadeOutside;
    if (!(g_flags & (kExpandKeep | kExpandRetain)))
        result->flags |= kMadeByExpansion;
    result->flags |= source->flags & kPassedOn;
    if (g_flags & kExpandAncestors) {
        LtPrimitive parent = source;
        if (source->flags & kFreshResult)
            if (auto *up = static_cast<LtPrimitive>(RlModelLink(source, source->record, LI_PROP_PRIM_PARENT)))
                parent = up;
        status |= AncestorsRecord(result, parent);
    } else if (g_flags & kExpandShareAncestors) {
        LtPrimitive parent = source;
        if (source->flags & kFreshResult)
            if (auto *up = static_cast<LtPrimitive>(RlModelLink(source, source->record, LI_PROP_PRIM_PARENT)))
                parent = up;
        status |= RlPrimitiveSetSourceReference(result, SharedAncestor(parent), 0);
    }
    switch (Type(source)) {
    case kRlTypeInstance:
        RlPrimitiveTagMapExpand(source, result);
        break;
    case kRlTypeGroup:
        RlPrimitiveTagMapCopy(source, result);
        break;
    case LI_PRIM_TYPE_PROCEDURAL:
        break;
    default:
        TagStore(result, LiPrimitiveGetTag(source));
        break;
    }
    return status;
}

typedef LtStatus (*UpdateHook)(LtPrimitive);

LtStatus LiPrimitiveExpandUpdateProcedural(LtPrimitive source, LtPrimitive result, void *key, LtNat32 replace)
{
    const auto k = LtNat32(reinterpret_cast<uintptr_t>(key));
    if (!source || !result || !k)
        return kRlGeomRefused;
    RlPrimitiveTagMapProcedural(source, result, k, replace);
    const RlGeomSettings *s = RlGeomSettingsGet();
    return s && s->proceduralUpdate ? reinterpret_cast<UpdateHook>(s->proceduralUpdate)(result) : 0;
}

LtPrimitive RlPrimitiveCopyRecord(LtPrimitive source)
{
    if (!source || RlModelFirst(source, LI_PROP_PRIM_VERTS) || RlModelFirst(source, LI_PROP_PRIM_POLYS) ||
        RlModelFirst(source, LI_PROP_PRIM_EDGES))
        return nullptr;
    return RlPrimitiveCopyOwn(source);
}

LtPrimitive RlPrimitiveCopyOwn(LtPrimitive source)
{
    if (!source)
        return nullptr;
    LtPrimitive c = LiPrimitiveCreate(source->contents, source->flags & ~(kHoldsRetained | kHasTransform));
    if (!c)
        return nullptr;
    RlLayout *l = RlModelLayout(source, kRlPrim);
    LtStatus status = 0;
    for (LtNat32 index = 0; l && index < kRlPropertyCapacity; ++index) {
        const RlLayoutEntry &e = l->entries[index];
        const LtNat32 id = 256 + index;
        if (!e.size)
            continue;
        switch (id) {
        case LI_PROP_PRIM_CONTENTS:
        case LI_PROP_PRIM_FLAGS:
        case LI_PROP_PRIM_ID:
        case LI_PROP_PRIM_PARENT:
        case LI_PROP_PRIM_NEXT:
        case LI_PROP_PRIM_POLYS:
        case LI_PROP_PRIM_VERTS:
        case LI_PROP_PRIM_EDGES:
        case LI_PROP_PRIM_NPREFS:
        case LI_PROP_PRIM_TRANSFORM:
        case LI_PROP_PRIM_RETAINED:
        case LI_PROP_PRIM_ANCESTORS:
            continue;
        case LI_PROP_PRIM_TAG:
            // Under expansion a copy keeps its source's tag.
            if (RlPrimitiveExpansionMark())
                TagStore(c, LiPrimitiveGetTag(source));
            continue;
        case LI_PROP_PRIM_PREFS:
            if (RlGenericReference *members = Members(source)) {
                LtReference *copy = LiPrimitiveReferenceCopy(Ref(members), 0);
                status |= copy ? RlPrimPropertyObjectSet(c, id, copy) : kRlGeomNoMemory;
                if (!copy || (status & 2))
                    LiPrimitiveReferenceDestroy(copy, 0);
            }
            continue;
        case LI_PROP_PRIM_MATERIAL:
        case LI_PROP_PRIM_TEXSPACE:
            ShadingSet(c, id, RlPrimPropertyObject(source, id));
            continue;
        default:
            break;
        }
        const RlPropertyDecl *d = RlPropertyDeclaration(kRlPrim, index);
        if (d && d->copy)
            status |= RlPropertyCallCopy(kRlPrim, index, source, source->record, c, c->record);
        else if (RlPropertyGetType(kRlPrim, index) == LtTypeGenericPtr)
            status |= RlPrimPropertyObjectSet(c, id, RlPrimPropertyObject(source, id));
        else
            std::memcpy(static_cast<unsigned char *>(c->record) + e.offset,
                        static_cast<const unsigned char *>(source->record) + e.offset, e.size);
    }
    if (!(status & 2) && (source->flags & kHasTransform))
        status |= RlPrimitiveTransformSet(c, RlPrimitiveTransformOf(source));
    if (status & 2) {
        RlPrimitiveTransformSet(c, nullptr);
        LiPrimitiveDestroy(c);
        return nullptr;
    }
    return c;
}

// Whether the transform property's own hooks count the reference it holds
// (the transforms module declares them): its destroy hook then lets go of
// the transform when the primitive goes or its layout drops the property.
bool TransformPropertyCounts()
{
    const RlPropertyDecl *d = RlPropertyDeclaration(kRlPrim, LI_PROP_PRIM_TRANSFORM & 0xFF);
    return d && d->destroy;
}

LtStatus RlPrimitiveTransformSet(LtPrimitive p, _LtTransform *t)
{
    if (!p)
        return kRlGeomRefused;
    if (TransformPropertyCounts() && g_held.find(p) == g_held.end()) {
        // The property holds one reference, taken here and given back by
        // its destroy hook, so a primitive destroyed without contraction
        // leaves nothing held.
        LtTransform old = RlModelStores(p, LI_PROP_PRIM_TRANSFORM) ? RlPrimitiveTransformOf(p) : nullptr;
        if (old != t) {
            if (t || old) {
                const LtStatus status = RlPrimPropertyObjectSet(p, LI_PROP_PRIM_TRANSFORM, t);
                if (status & 2)
                    return status;
            }
            LtTransform taken = nullptr;
            LiTransformAssign(&taken, t);
            LiTransformAssign(&old, nullptr);
        }
        p->flags = t ? (p->flags | kHasTransform) : (p->flags & ~kHasTransform);
        return 0;
    }
    if (!t) {
        auto held = g_held.find(p);
        if (held != g_held.end()) {
            LiTransformAssign(&held->second, nullptr);
            g_held.erase(held);
        }
        if (RlModelStores(p, LI_PROP_PRIM_TRANSFORM))
            RlPrimPropertyObjectSet(p, LI_PROP_PRIM_TRANSFORM, nullptr);
        p->flags &= ~kHasTransform;
        return 0;
    }
    const LtStatus status = RlPrimPropertyObjectSet(p, LI_PROP_PRIM_TRANSFORM, t);
    if (status & 2)
        return status;
    LiTransformAssign(&g_held[p], t);
    p->flags |= kHasTransform;
    return 0;
}

_LtTransform *RlPrimitiveTransformOf(LtPrimitive p)
{
    return static_cast<LtTransform>(RlPrimPropertyObject(p, LI_PROP_PRIM_TRANSFORM));
}

LtStatus RlExpansionTerminate(void)
{
    for (auto &held : g_held)
        LiTransformAssign(&held.second, nullptr);
    g_held.clear();
    for (LtTransform t : g_temporaries)
        LiTransformDestroy(t);
    g_temporaries.clear();
    g_depth = 0;
    g_flattenDepth = 0;
    g_steps = 0;
    g_walk = Walk{};
    g_flags = 0;
    return 0;
}

// ---- Base expansion ------------------------------------------------------------------------

namespace
{

constexpr LtNat32 kMessageNoBase = 1178;

LtReference *NoBase(LtPrimitive p)
{
    LiDiagnosticBegin(0x20000000, kMessageNoBase, kLiGeometryModule);
    LiDiagnosticGenericPtr(p);
    LiDiagnosticEnd();
    return nullptr;
}

} // namespace

// Retaining is not offered, so base expansion expands recursively.
LtReference *LiPrimitiveExpandBase(LtPrimitive p, LtContents contents, LtNat32 flags)
{
    if (!p)
        return NoBase(p);
    flags |= kExpandRecursive | kExpandRetain;
    const LtNat32 type = Type(p);
    if ((type == kRlTypePolygon || type == kRlTypeMesh) && !(p->flags & kHasTransform)) {
        LtReference *self = LiPrimitiveReferenceCreate(p);
        return self ? self : NoBase(p);
    }
    if (type == kRlTypeGroup)
        return NoBase(p);
    LtReference *out = LiPrimitiveExpand(p, contents, flags);
    if (!out)
        return NoBase(p);
    if (type == kRlTypeInstance) {
        LtData interrupt{};
        if (LiControlGet(0x10007, &interrupt) == 0 && interrupt.value.ptr &&
            *static_cast<const LtNat32 *>(interrupt.value.ptr)) {
            LiPrimitiveReferenceDestroy(out, 0);
            return NoBase(p);
        }
        const LtNat32 tag = LiPrimitiveGetTag(p);
        EachNode(Ring(out), [&](RlGenericReference *n) {
            if (n->data)
                TagStore(static_cast<LtPrimitive>(n->data), tag);
        });
    }
    return out;
}

LtReference *LiPrimitiveListExpandBase(LtReference *ring, LtContents contents, LtNat32 flags)
{
    RlGenericReference *r = Ring(ring);
    if (!r)
        return nullptr;
    LtReference *out = nullptr;
    // Head first, then round the ring.
    RlGenericReference *n = r;
    do {
        if (n->data)
            out = LiPrimitiveReferenceAppend(
                out, LiPrimitiveExpandBase(static_cast<LtPrimitive>(n->data), contents, flags));
        n = n->next;
    } while (n != r);
    return out;
}

// ---- Retained results ------------------------------------------------------------------------

namespace
{

// Gives back a retained ring: a primitive carrying one of the `made` bits
// goes with its node, any other only loses the node.
LtStatus RetainedFree(LtReference *ring, LtNat32 made)
{
    LtStatus status = 0;
    while (ring) {
        LtReference *node = nullptr;
        ring = LiPrimitiveReferenceRemove(ring, &node);
        auto *p = static_cast<LtPrimitive>(Ring(node)->data);
        if (p && (p->flags & made)) {
            RlPrimitiveTransformSet(p, nullptr);
            status |= LiPrimitiveDestroy(p);
        }
        LiPrimitiveReferenceDestroy(node, 0);
    }
    return status;
}

} // namespace

LtStatus LiPrimitiveContractRetained(LtPrimitive p)
{
    if (!p || !(p->flags & kHoldsRetained))
        return 0;
    if (p->spare > 0)
        --p->spare;
    if (p->spare > 0 || !ContractOn())
        return 0;
    p->flags &= ~kHoldsRetained;
    auto *ring = static_cast<LtReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_RETAINED));
    RlPrimPropertyObjectSet(p, LI_PROP_PRIM_RETAINED, nullptr);
    // Contraction gives back what was made in the same kind of context it
    // runs in (0x4000000 inside an execute context, 0x2000000 outside).
    LtNat32 code = 0;
    return RetainedFree(ring, LiExecuteGet(&code) == 0 ? kMadeInside : kMadeOutside);
}

// The destroy hook of the retained property: the ring goes with the
// primitive that holds it, and so does every primitive its expansion made,
// wherever that was. A render's expansion retained inside an execute
// context and kept past it (contraction off) is otherwise lost when its
// primitive is destroyed outside one.
LtStatus RlRetainedDestroy(LtPrimitive p)
{
    auto *ring = static_cast<LtReference *>(RlPrimPropertyObject(p, LI_PROP_PRIM_RETAINED));
    return ring ? RetainedFree(ring, kMadeInside | kMadeOutside) : 0;
}

// ---- Ancestors -----------------------------------------------------------------------------

LtReference *LiPrimitiveGetAncestors(LtPrimitive p, LtNat32 copy)
{
    RlGenericReference *ring = OwnedAncestors(p);
    if (!ring)
        return nullptr;
    return copy ? LiPrimitiveReferenceCopy(Ref(ring), 0) : Ref(ring);
}

LtStatus LiPrimitiveIsAncestor(LtPrimitive candidate, LtPrimitive p, LtNat32 *result)
{
    RlGenericReference *ring = OwnedAncestors(p);
    if (!candidate || !ring || !result)
        return 0x40000012;
    *result = 0;
    EachNode(ring, [&](RlGenericReference *n) {
        if (n->data == candidate)
            *result = 1;
    });
    return 0;
}

LtPrimitive LiPrimitiveGetRootParent(LtPrimitive p)
{
    if (RlGenericReference *ring = OwnedAncestors(p))
        return static_cast<LtPrimitive>(ring->data);
    return static_cast<LtPrimitive>(RlPrimPropertyObject(p, LI_PROP_PRIM_ANCESTORS));
}

LtStatus RlAncestorsDestroy(LtPrimitive p)
{
    LiGenericReferenceDestroy(OwnedAncestors(p), nullptr);
    return 0;
}
