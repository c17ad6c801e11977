#include "FakeKitModules.h"

#include "ss_entry.h"

namespace
{

LtStatus Ready()
{
    return 0;
}

LtStatus Render(LtNat32 code)
{
    FakeRenderActions().push_back(code);
    return 0;
}

LtStatus Answer(LtNat32 number, const char *name, bool renders, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    entry.execute = renders ? Render : nullptr;
    return RlModuleEntryAnswer(entry, query, answer);
}

} // namespace

std::vector<LtNat32> &FakeRenderActions()
{
    static std::vector<LtNat32> actions;
    return actions;
}

LtStatus FakeViewEntry(LtNat32 query, LtData *answer)
{
    return Answer(9, "liview", false, query, answer);
}

LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer)
{
    return Answer(79, "lidrvjpg", false, query, answer);
}

LtStatus FakeObjectEntry(LtNat32 query, LtData *answer)
{
    return Answer(112, "liobject", false, query, answer);
}

LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer)
{
    return Answer(32, "lirenadv", true, query, answer);
}

LtStatus FakeRayTraceCoreEntry(LtNat32 query, LtData *answer)
{
    return Answer(136, "lirtcore", true, query, answer);
}

LtStatus FakeRayTraceFullEntry(LtNat32 query, LtData *answer)
{
    return Answer(137, "lirtfull", true, query, answer);
}
