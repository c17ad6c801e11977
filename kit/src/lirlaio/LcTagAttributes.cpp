/*
 * Keeps an element's attribute values unique by number and settles who owns each one when adding
 * or removing fails.
 */
#include "LcTagAttributes.h"

LcTagAttributes::~LcTagAttributes()
{
    for (LcElement *e = First(); e; e = Next())
        delete e;
}

LtStatus LcTagAttributes::Set(LtNat32 number, const LtData &value, bool give)
{
    if (Get(number))
        return 2;
    auto *attribute = new LcTagAttrValue(number, value, give);
    if (!attribute)
        return 0x20000006;
    LtStatus status = Add(attribute);
    if (status != 0) {
        // Take drops ownership first, so on failure the record's memory stays with the caller even
        // when give was true.
        attribute->Take();
        delete attribute;
    }
    return status;
}

LtStatus LcTagAttributes::CopyFrom(LcTagAttributes &from)
{
    LtStatus status = 0;
    for (LcElement *e = from.First(); e; e = from.Next()) {
        // Numbers already present win over those in from, and a failed copy doesn't stop the rest.
        if (Get(e->Code()))
            continue;
        LcTagAttrValue *copy = static_cast<LcTagAttrValue *>(e)->CopyOwned();
        if (!copy) {
            status |= 0x20000006;
            continue;
        }
        if (Add(copy) != 0) {
            delete copy;
            status |= 0x20000006;
        }
    }
    return status;
}

LcTagAttrValue *LcTagAttributes::Extract(LtNat32 number)
{
    LcTagAttrValue *attribute = Get(number);
    if (attribute && Remove(attribute) != 0)
        return nullptr;
    return attribute;
}
