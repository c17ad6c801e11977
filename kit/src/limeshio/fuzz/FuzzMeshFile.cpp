// Mesh files of any content, binary or text, loaded through the default
// read callback over a file: no read outside memory, no hang, and every
// primitive made is freed, over the real geometry module and primitive
// model with the tests' mesh helpers compiled in.
#include "../../../tests/fakes/FakeGeometry.cpp"
#include "../../../tests/fakes/FakePrimitiveShading.cpp"
#include "../../../tests/fakes/TestMeshes.cpp"
#include "limemman.h"
#include "lipoly.h"

#include <cstdio>

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryTransforms);
    LiInstallModule(LiEntryPolygons);
    LiInstallModule(FakeNeighbourModulesEntry);
    LiInstallModule(LiEntryMeshIO);
    LiSystemStart();
    // An edge property of eight bytes, so edge records hold data.
    LiEdgeDeclareProperty("limeshio:edge_weight", LtTypeDouble, 1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = Start();
    (void)started;
    FILE *file = std::tmpfile();
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    LtData control{};
    control.type = LtTypeGenericPtr;
    control.value.ptr = file;
    LiControlSet(0x460001, &control);
    LtReference *list = LiMeshLoad();
    LiPrimitiveReferenceDestroy(list, 1);
    control.value.ptr = nullptr;
    LiControlSet(0x460001, &control);
    std::fclose(file);
    return 0;
}
