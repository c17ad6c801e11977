// The interactive image renderer's table for the kit's interpreter: the
// thirteen names of its entry and IIR object functions, in the kit's stub
// convention (ss_vmstb.h).
//
// Interpreted code comes from plug-in archives and documents. Every one of
// these functions takes or hands out an IIR object, a host record whose
// address interpreted code must never hold or pass back, or makes the
// renderer execute a pass, so the names stay registered, and programs
// naming them resolve, but each answers 0x20000012 and calls nothing.
#include "ii_vmstb.h"

#include "ss_vmstb.h"

namespace
{

// The first name is the table's probe: a second start finds it and
// registers nothing.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryIIR", nullptr},
    {"LiIIRObjectCreate", nullptr},
    {"LiIIRObjectDestroy", nullptr},
    {"LiIIRObjectDiskCache", nullptr},
    {"LiIIRObjectGet", nullptr},
    {"LiIIRObjectGetControl", nullptr},
    {"LiIIRObjectLoad", nullptr},
    {"LiIIRObjectQuery", nullptr},
    {"LiIIRObjectRegenerate", nullptr},
    {"LiIIRObjectSave", nullptr},
    {"LiIIRObjectSet", nullptr},
    {"LiIIRObjectSetControl", nullptr},
    {"LiPrimitiveSetIIRObject", nullptr},
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 13);

} // namespace

const RlVmTableRow *RlIIRInterpreterTable(size_t *count)
{
    *count = sizeof kStubs / sizeof kStubs[0];
    return kStubs;
}

LtStatus RlIIRInterpreterRegister()
{
    return RlVmRegisterTable(kStubs);
}
