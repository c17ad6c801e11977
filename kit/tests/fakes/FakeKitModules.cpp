/*
 * Answers the module protocol for module 79 from an entry whose initialise step does nothing and
 * succeeds.
 */
#include "FakeKitModules.h"

#include "ss_entry.h"

namespace
{

LtStatus Ready()
{
    return 0;
}

} // namespace

LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, 79};
    entry.initialise = Ready;
    entry.name = "lidrvjpg";
    return RlModuleEntryAnswer(entry, query, answer);
}
