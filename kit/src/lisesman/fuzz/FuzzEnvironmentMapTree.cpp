// Stored trees of a directory holding environment entities (a fixed cube
// map with face files, an infinite cube map with six face images, and one
// stored without a size) of any bytes, read through LiEntityRead in both
// back ends over the real shader database with its environment shaders,
// the driver module's images and the shading services, beside the
// stand-ins of the shader index and shader descriptions: every input ends
// in a tree or a clean failure, whatever was read updates (building its
// environment map) and builds its display faces without harm, and a failed
// or destroyed tree leaves no entity, record, description, face,
// environment map or transform behind.
//
// With ENVIRONMENT_SEEDS set to a folder, the first run writes the seeds
// there: that tree in the object stream and in the binary archive, as our
// writer stores it.
#include "EnvironmentCount.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "FuzzByteStream.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liitface.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_envmp.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "lipoly.h"
#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void SetWord(LtEntity e, LtNat32 code, LtNat32 type, LtNat32 word)
{
    LtData d{};
    d.type = type;
    d.value.n32 = word;
    LiEntitySetVariable(e, code, &d);
}

LtEntity Environment(LtEntity top, const char *name, const char *prototype)
{
    LtEntity e = LiEntityCreateEnvironment(name, LiInterfaceCreate(0x8C000A, prototype));
    if (!e || LiEntitySetEntity(top, e, nullptr, 0x20000) != 0)
        std::abort();
    return e;
}

// The seeds: our writer's own tree in both stored forms.
void WriteSeeds(const char *folder)
{
    LtEntity top = LiEntityCreateDirectory("top", nullptr);
    LtEntity fixed = Environment(top, "fixed", "fixed cube map");
    LtEntity infinite = Environment(top, "infinite", "infinite cube map");
    LtEntity flat = Environment(top, "flat", "fixed cube map");
    LtData d{};
    d.type = LtTypePoint;
    d.value.v[0] = 1, d.value.v[1] = 2, d.value.v[2] = 3;
    LiEntitySetVariable(fixed, 0xE0800A, &d);
    d = LtData{};
    d.type = LtTypeDouble;
    d.value.d = 10;
    LiEntitySetVariable(fixed, 0xE0800B, &d);
    d.value.d = 0;
    LiEntitySetVariable(flat, 0xE0800B, &d);
    d = LtData{};
    d.type = LtTypeString;
    d.value.str = "right.png";
    LiEntitySetVariable(fixed, 0xE08001, &d);
    LiEntitySetVariable(flat, 0xE08004, &d);
    d.value.str = "maps/down.png";
    LiEntitySetVariable(fixed, 0xE08006, &d);
    LtImage image = LiImageCreate();
    if (!image)
        std::abort();
    image->width = image->height = 2;
    if (LiImageAllocateData(image) != 0)
        std::abort();
    std::memset(image->data, 0x80, size_t{image->stride} * image->height);
    d = LtData{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = image;
    // All six faces, so that an update builds the infinite map.
    for (LtNat32 face = 1; face <= kRlEnvironmentFaces; ++face)
        LiEntitySetVariable(infinite, 0xE08000 + face, &d);
    SetWord(fixed, 0xE08008, LtTypeEnum, 2);
    SetWord(fixed, 0xE08009, LtTypeEnum, 5);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "stream-environments"}, {0x07040300, "archive-environments"}};
    for (const auto &f : forms) {
        FuzzSetWriteVersion(f.version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(top, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        const std::string path = std::string(folder) + "/" + f.name;
        if (FILE *file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    LiEntityDestroy(top);
    LiImageDestroy(image);
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
          LiEntryDriver, LiEntryDriverJPG, LiEntryView, LiEntryGeometry, LiEntryTransforms, LiEntryPolygons,
          FakeNeighbourModulesEntry, LiEntryVirtualMachine, LiEntryShader, LiEntrySuperLiteShaders,
          LiEntryInterfaces, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    FakeShaderIndexAddEnvironments();
    FakeShaderIndexInstall();
    if (FakeShaderDescTagRegister() != 0)
        return false;
    // Uncompressed pages, so that damaged bytes reach the elements.
    RlArchiveBinaryOptions options;
    options.pageFlags = 0;
    RlArchiveSetBinaryOptions(&options);
    if (const char *folder = std::getenv("ENVIRONMENT_SEEDS"))
        WriteSeeds(folder);
    // A current session with a view, so that infinite cube maps place
    // their faces too.
    LtEntity session = RlSessionCreate("session", nullptr);
    const double bounds[6] = {-1, -2, -3, 4, 5, 6};
    LtEntity view = FakeSessionViewCreate("view", bounds);
    if (!session || !view || RlSessionSetCurrent(session) != 0)
        return false;
    RlSessionRecordOf(session)->currentView = view;
    return true;
}

// What a read may not leave behind.
struct Counts
{
    LtNat32 entities, environments;
    int descriptions, primitives, maps, transforms;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || environments != o.environments || descriptions != o.descriptions ||
               primitives != o.primitives || maps != o.maps || transforms != o.transforms;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(),  RlEnvironmentRecordCount(), FakeSessionViews().live,
            LivePrimitiveCount(), KitEnvironmentsLive(),      FakeTransformsLive()};
}

} // namespace

// The kit and the stand-ins live for the whole run, made before the first
// input so that nothing of theirs counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Counts counts = Now();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next) {
            LiEntityUpdate(c->entity, 0);
            LtData ring{};
            if (LiEntityIsType(c->entity, 14) == 1 && LiEntityGetVariable(c->entity, 0xE0000F, &ring) == 0 &&
                ring.value.ptr)
                LiPrimitiveReferenceDestroy(static_cast<LtReference *>(ring.value.ptr), 0);
        }
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    if (Now() != counts)
        std::abort();
    return 0;
}
