// A primitive's pointer-valued property read as the object it names, and
// set from an object, straight on the primitive's record.
#pragma once

#include "ge_model.h"

inline void *RlPrimPropertyObject(LtPrimitive p, LtNat32 id)
{
    unsigned char *place = p ? RlModelPlace(p, p->record, id) : nullptr;
    return place ? RlGeomKeyObjectAt(place, RlModelKeyKind(id)) : nullptr;
}

inline LtStatus RlPrimPropertyObjectSet(LtPrimitive p, LtNat32 id, void *object)
{
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = object;
    return RlModelSetValue(p, kRlPrim, &p->record, id, &value);
}
