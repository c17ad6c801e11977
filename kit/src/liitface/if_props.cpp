// The primitive property 331 that holds a primitive's interface.
#include "if_vars.h"
#include "ligeom.h"

#include <cstdio>
#include <cstring>

LtStatus RlInterfacesDeclareProperty();

namespace
{

// The place of the property's value in the primitive's data; none when
// the primitive's contents lack it.
void *Place(LtPrimitive primitive)
{
    if (!LiPrimitiveGetContents || !LiContentsFindOffset || !RlPrimitiveRecord)
        return nullptr;
    int32_t offset = LiContentsFindOffset(LiPrimitiveGetContents(primitive), kLtInterfaceProperty);
    auto *record = static_cast<unsigned char *>(RlPrimitiveRecord(primitive));
    if (offset < 0 || !record)
        return nullptr;
    return record + offset;
}

// The property's destroy callback: the interface's key goes with the
// primitive, so it cannot name the interface after the primitive is gone.
LtStatus DropKey(LtPrimitive primitive)
{
    if (void *place = Place(primitive)) {
        RlGeomKeyRemove(RlGeomKeyAt(place));
        std::memset(place, 0, sizeof(LtNat32));
    }
    return 0;
}

} // namespace

// Without a primitive model there is nothing to declare into.
LtStatus RlInterfacesDeclareProperty()
{
    if (!LiPrimitiveDeclareProperty)
        return 0;
    char name[64];
    std::snprintf(name, sizeof name, "liitface:%s:%d", "interface", static_cast<int>(kLtInterfaceProperty));
    const LtNat32 id = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
    if (!id)
        return 0x40000002;
    if (LiPropertySetCallBack)
        LiPropertySetCallBack(id, 5, reinterpret_cast<LtFunc>(DropKey));
    return 0;
}

LtShader LiPrimitiveGetInterface(LtPrimitive primitive)
{
    if (!primitive)
        return nullptr;
    void *place = Place(primitive);
    if (!place)
        return nullptr;
    return static_cast<LtShader>(RlGeomKeyObjectAt(place, kRlKeyGeneric));
}

LtStatus LiPrimitiveSetInterface(LtPrimitive primitive, LtShader interface)
{
    if (!primitive || !interface)
        return 0x12;
    void *place = Place(primitive);
    if (!place) {
        if (!LiContentsUnion || !LiPrimitiveSetContents || !LiPrimitiveGetContents)
            return 0x12;
        LtContents extended = LiContentsUnion(LiPrimitiveGetContents(primitive), 1, &kLtInterfaceProperty);
        if (!extended)
            return 0x20000006;
        LtStatus status = LiPrimitiveSetContents(primitive, extended);
        if (status & 2)
            return status;
        place = Place(primitive);
        // A primitive model that could not add the property.
        if (!place)
            return 0x40000002;
    }
    // The place holds the interface's key; the key it held before goes.
    RlGeomKeyRemove(RlGeomKeyAt(place));
    return RlGeomKeyStore(place, interface, kRlKeyGeneric) ? 0 : 0x20000006;
}
