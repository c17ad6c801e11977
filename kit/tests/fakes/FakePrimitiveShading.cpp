#include "FakePrimitiveShading.h"

#include "liobject.h"
#include "lipoly.h"
#include "sn_prim.h"

#include <algorithm>
#include <set>

// The reference counts live in the materials and shader modules, which a
// program may not link.
LI_EXPORT LtStatus LiMaterialDecrementReferenceCount(LtMaterial material) __attribute__((weak));
LI_EXPORT LtNat32 LiShaderDecrementReferenceCount(LtShader shader) __attribute__((weak));
LI_EXPORT LtStatus LiMaterialDestroy(LtMaterial material) __attribute__((weak));

namespace
{

// The object a pointer-typed primitive property holds, or none.
void *HeldObject(LtPrimitive primitive, LtNat32 id)
{
    LtData value{};
    if (!primitive || LiPrimitiveGetProperty(primitive, id, &value) != 0 || !value.value.ptr)
        return nullptr;
    return RlGeomKeyObjectAt(value.value.ptr, kRlKeyGeneric);
}

// The model counts a reference when a material or texture space is set;
// the primitive gives it back when it goes.
LtStatus MaterialRelease(LtPrimitive primitive)
{
    auto *material = static_cast<LtMaterial>(HeldObject(primitive, LI_PROP_PRIM_MATERIAL));
    if (material && LiMaterialDecrementReferenceCount)
        LiMaterialDecrementReferenceCount(material);
    return 0;
}

LtStatus TextureSpaceRelease(LtPrimitive primitive)
{
    auto *space = static_cast<LtShader>(HeldObject(primitive, LI_PROP_PRIM_TEXSPACE));
    if (space && LiShaderDecrementReferenceCount)
        LiShaderDecrementReferenceCount(space);
    return 0;
}

// A material in the object stream is a shared object of the materials'
// kind, so that one held by many primitives is stored once.
constexpr LtNat32 kMaterialKind = 31;

LtStatus MaterialStreamWrite(LtPrimitive primitive, RlObjectStream *stream)
{
    void *material = HeldObject(primitive, LI_PROP_PRIM_MATERIAL);
    return LiDataObjectWrite(kMaterialKind | kObjectPointer, &material, stream);
}

// Each read of a shared material hands over a reference of its own; the
// primitive takes one when the material is set, so the read's goes back.
LtStatus MaterialStreamRead(LtPrimitive primitive, RlObjectStream *stream)
{
    void *material = nullptr;
    const LtStatus status = LiDataObjectRead(kMaterialKind | kObjectPointer, &material, stream);
    if (!material)
        return status;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = material;
    const LtStatus set = (status & 2) ? 0 : LiPrimitiveSetProperty(primitive, LI_PROP_PRIM_MATERIAL, &v);
    if (LiMaterialDestroy)
        LiMaterialDestroy(static_cast<LtMaterial>(material));
    return status | set;
}

// A geometry object: a ring of primitives with an owner count.
struct FakeGeometryObject
{
    LtReference *ring;
    int owners;
};

std::set<void *> &GeometryObjects()
{
    static std::set<void *> made;
    return made;
}

} // namespace

LtStatus FakeShadingPropertiesDeclare()
{
    struct Row
    {
        LtNat32 id;
        const char *name;
        LtStatus (*release)(LtPrimitive);
    };
    static constexpr Row kRows[] = {
        {LI_PROP_PRIM_MATERIAL, "lishader:material:271", MaterialRelease},
        {LI_PROP_PRIM_TEXSPACE, "lishader:texspace:272", TextureSpaceRelease},
    };
    LtStatus status = 0;
    for (const Row &row : kRows) {
        if (LiPrimitiveDeclareProperty(row.name, LtTypeGenericPtr, 1) != row.id)
            status |= 2;
        status |= LiPropertySetCallBack(row.id, 5, reinterpret_cast<LtFunc>(row.release));
    }
    status |= LiPropertySetCallBack(LI_PROP_PRIM_MATERIAL, 28, reinterpret_cast<LtFunc>(MaterialStreamRead));
    status |= LiPropertySetCallBack(LI_PROP_PRIM_MATERIAL, 32, reinterpret_cast<LtFunc>(MaterialStreamWrite));
    return status;
}

LtMaterial LiPrimitiveGetMaterial(LtPrimitive primitive)
{
    return static_cast<LtMaterial>(HeldObject(primitive, LI_PROP_PRIM_MATERIAL));
}

LtStatus LiPrimitiveSetMaterial(LtPrimitive primitive, LtMaterial material)
{
    if (!primitive || !material)
        return 0x20000012;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = material;
    return LiPrimitiveSetProperty(primitive, LI_PROP_PRIM_MATERIAL, &v);
}

LtShader LiPrimitiveGetTextureSpace(LtPrimitive primitive)
{
    return static_cast<LtShader>(HeldObject(primitive, LI_PROP_PRIM_TEXSPACE));
}

LtStatus LiPrimitiveSetTextureSpace(LtPrimitive primitive, LtShader space)
{
    if (!primitive)
        return 0;
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = space;
    return LiPrimitiveSetProperty(primitive, LI_PROP_PRIM_TEXSPACE, &v);
}

void *FakeGeometryObjectCreate(LtReference *ring)
{
    auto *g = new FakeGeometryObject{ring, 0};
    GeometryObjects().insert(g);
    return g;
}

LtStatus RlGeometryObjectReference(void *geometry, int delta)
{
    if (!geometry)
        return 0x20000012;
    // Both share one stored kind: a primitive read where a geometry object
    // stood is owned once and goes with its owner.
    if (!GeometryObjects().count(geometry)) {
        if (delta < 0)
            LiPrimitiveDestroy(static_cast<LtPrimitive>(geometry));
        return 0;
    }
    auto *g = static_cast<FakeGeometryObject *>(geometry);
    g->owners += delta;
    if (g->owners <= 0) {
        GeometryObjects().erase(g);
        LiPrimitiveReferenceDestroy(g->ring, 1);
        delete g;
    }
    return 0;
}

LtReference *RlGeometryObjectRing(void *geometry)
{
    if (!geometry || !GeometryObjects().count(geometry))
        return nullptr;
    return static_cast<FakeGeometryObject *>(geometry)->ring;
}
