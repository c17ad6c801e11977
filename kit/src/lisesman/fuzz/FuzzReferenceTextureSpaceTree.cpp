// Stored trees of directories holding texture-space entities (with and
// without a 2D layout), reference entities (by target and by a path that
// names nothing) and chains of decals over materials, selectors and
// texture spaces, of any bytes, read through LiEntityRead in both back
// ends over the real shader database, shading module, standard set, lite
// and classic libraries (the decals' "decal" reflectance and "wrapped
// square" selector), beside the shader index and shader description
// stand-ins: every input ends in a tree or a clean failure, the IO
// manager's read callback is the one set before, what was read updates
// (a decal chain that leads back to itself ends), and a failed or
// destroyed tree leaves no entity, record, shader or description behind.
// With DECAL_TREE_SEEDS naming a folder, the run first writes the decal
// seeds there from trees the kit's writer made.
#include "FakeGeometry.h"
#include "FuzzByteStream.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "ShaderCount.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "liitface.h"
#include "lishclas.h"
#include "lishlite.h"
#include "lishslte.h"
#include "livm.h"
#include "si_entry.h"
#include "sn_stlay.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_decal.h"
#include "sn_entty.h"
#include "sn_ref.h"
#include "sn_store.h"
#include "sn_texsp.h"
#include "lipoly.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

LtData Value(LtNat32 type, double real, LtNat32 word)
{
    LtData d{};
    d.type = type;
    if (type == LtTypeFloat)
        d.value.d = real;
    else
        d.value.n32 = word;
    return d;
}

// The session's layouts and the index entries the stored trees name.
void AddShaders()
{
    // The layout arguments by index number, named as the session's own
    // "st layout" names them.
    const struct
    {
        LtNat32 index;
        const char *name;
    } layout[] = {
        {1210, "rotation"},  {1211, "s scale"},       {1212, "t scale"},
        {1213, "s offset"},  {1214, "t offset"},      {1215, "s reflect"},
        {1216, "t reflect"}, {1217, "offset centre"}, {1224, "decal mode"},
    };
    for (const auto &a : layout) {
        FakeShaderIndexArguments()[kRlStLayoutIndex].push_back({a.index, a.name, 0});
        FakeSessionViews().argumentNames[a.index] = a.name;
    }
    // The session's own layouts, as the manager's opening registers them.
    RlStLayoutShaderRegister();
    RlConcatenateShaderRegister();
    FakeShaderIndex()[kRlStLayoutIndex] = {0x50005, "st layout"};
    FakeShaderIndex()[1300] = {0x50005, "z plane"};
    // Materials and decals: the default material's shaders, the "decal"
    // reflectance and the "wrapped square" selector are the libraries'.
    FakeShaderIndex()[20] = {0x50001, "plain"};
    FakeShaderIndex()[41] = {0x50002, "plastic"};
    FakeShaderIndex()[70] = {0x50003, "none"};
    FakeShaderIndex()[80] = {0x50004, "none"};
    FakeShaderIndex()[1400] = {0x50003, "wrapped square"};
}

// The decal seeds: a directory holding an upper decal on a lower one, with
// materials, a selector and texture spaces, in both stored forms.
void WriteDecalSeeds(const char *folder)
{
    LtEntity top = LiEntityCreateDirectory("top", nullptr);
    LtShader planar = LiShaderCreate(0x50005, "z plane");
    LtEntity lower = LiEntityCreateDecal("lower", LiEntityCreateMaterial("glass", nullptr), nullptr, nullptr,
                                         LiEntityCreateTextureSpace("space", planar));
    LtEntity upper =
        LiEntityCreateDecal("upper", lower, LiEntityCreateMaterial("paper", nullptr),
                            RlShaderEntityCreate("selector", LiShaderCreate(0x50003, "wrapped square")),
                            LiEntityCreateTextureSpace("upper space", planar));
    LiShaderDestroy(planar);
    if (!top || !upper || LiEntitySetEntity(top, upper, nullptr, 0x20000) != 0)
        std::abort();
    LtData flags = Value(LtTypeBitfield, 0, 0x41);
    LiEntitySetVariable(upper, 0xF0C007, &flags);
    LiEntityUpdate(upper, 0);
    const struct
    {
        LtNat32 version;
        const char *name;
    } forms[] = {{0x07000300, "decal-7000300"}, {0x07040300, "decal-7040300"}};
    for (const auto &f : forms) {
        LtData version = Value(LtTypeEnum, 0, f.version);
        LiControlSet(0x950002, &version);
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
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry : {LiEntryMemory,
                              LiEntryShaderDatabase,
                              LiEntryCrypto,
                              LiEntryRLAIO,
                              LiEntryObject,
                              LiEntryIOManager,
                              LiEntryDriver,
                              LiEntryDriverJPG,
                              LiEntryView,
                              LiEntryGeometry,
                              LiEntryTransforms,
                              LiEntryPolygons,
                              FakeNeighbourModulesEntry,
                              LiEntryVirtualMachine,
                              LiEntryShader,
                              LiEntrySuperLiteShaders,
                              LiEntryInterfaces,
                              LiEntryLiteShaders,
                              LiEntryClassicShaders,
                              LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    AddShaders();
    FakeShaderIndexInstall();
    if (FakeShaderDescTagRegister() != 0 || !RlEntityClassFind(1))
        return false;
    if (const char *folder = std::getenv("DECAL_TREE_SEEDS"))
        WriteDecalSeeds(folder);
    return true;
}

// What a read may not leave behind.
struct Counts
{
    LtNat32 entities, references, textureSpaces, decals;
    int shaders, descriptions;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || references != o.references || textureSpaces != o.textureSpaces ||
               decals != o.decals || shaders != o.shaders || descriptions != o.descriptions;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(),  RlReferenceRecordCount(), RlTextureSpaceRecordCount(),
            RlDecalRecordCount(), KitShadersLive(),         FakeSessionViews().live};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtFunc before = LiCallBackGet(0x950001);
    const Counts counts = Now();
    FuzzInput in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0)) {
        // Whatever was read resolves and updates without harm.
        LtEntityRef list = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef c = list; c; c = c->next)
            LiEntityUpdate(c->entity, 0);
        LiEntityRefDestroy(list);
        LiEntityDestroy(e);
    }
    FakeSessionViews().calls.clear();
    if (LiCallBackGet(0x950001) != before || Now() != counts)
        std::abort();
    return 0;
}
