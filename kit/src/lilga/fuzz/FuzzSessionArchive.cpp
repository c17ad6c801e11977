// Session archives of any bytes, read through LiSessionCreateFromLGA with
// the tagged archive and the object stream behind it: every input ends in
// a session or a clean failure; a session read is taken apart again with
// its model primitives, and nothing else is left behind (entities,
// primitives, materials and shaders, search folders, the IO mode). With
// LGA_SEEDS set to a folder the target first writes its seeds there:
// sessions with and without primitives in both forms, and the older
// layout. The kit runs with the real shading module, the standard set and
// the classic and pro lights, beside the shader index and description
// stand-ins.
#include "FakeEntityCreators.h"
#include "../tests/shading/SessionArchiveModules.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "ShaderCount.h"
#include "liitface.h"
#include "lishclas.h"
#include "lishpro.h"
#include "lishslte.h"
#include "livm.h"
#include "../../lisesman/fuzz/FuzzByteStream.h"
#include "LcArchiveOptions.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lilga.h"
#include "lirlaio.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_utils.h"
#include "lipoly.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// The shading module's entry (its header's names clash with the session
// manager's material class).

namespace
{

std::string g_folder;

void RemoveFolder()
{
    ::unlink((g_folder + "/input.lga").c_str());
    ::rmdir(g_folder.c_str());
}

LtData Word(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

LtNat32 Mode()
{
    LtData d{};
    LiControlGet(0x950001, &d);
    return d.value.n32;
}

LtPrimitive Primitive(double lift, const std::string &material)
{
    LtPrimitive p = TestMeshCreate({{0, 0, lift}, {1, 0, lift}, {0, 1, lift}}, {{0, 1, 2}});
    unsigned char paths[512] = {};
    std::memcpy(paths, material.c_str(), std::min<size_t>(material.size(), 255));
    LtData v{};
    v.value.ptr = paths;
    LiPrimitiveSetProperty(p, kRlEntityPathsProperty, &v);
    return p;
}

// Empties a session's model: primitives the session owns go with it.
void FreeModel(LtEntity session)
{
    LtData arguments[3] = {Word(LtTypeNat32, 4), Word(LtTypeNat32, 0), {}};
    RlSessionAction(session, 0xC08007, arguments);
}

void WriteSeeds(const char *folder)
{
    LtEntity s = LiEntityCreateSession("seed", nullptr);
    LtEntity lib = LiEntityCreateDirectory("lib", nullptr);
    LtEntity red = LiEntityCreateMaterial("red", nullptr);
    if (!s || !lib || !red || LiEntitySetEntity(s, lib, nullptr, 0x30000) != 0 ||
        LiEntitySetEntity(lib, red, nullptr, 0x30000) != 0)
        std::abort();
    const std::string redPath = RlEntityGetPath(red, 1);
    const std::string libPath = RlEntityGetPath(lib, 1);
    const struct
    {
        LtNat32 version;
        bool primitives;
        const char *name;
    } forms[] = {{0x07040300, false, "archive-bare.lga"},
                 {0x07040300, true, "archive-model.lga"},
                 {0x070302FF, true, "stream-model.lga"}};
    for (const auto &f : forms) {
        FreeModel(s);
        if (f.primitives) {
            LtReference *ring = nullptr;
            for (LtPrimitive p : {Primitive(1, redPath), Primitive(2, "")})
                ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
            LtData arguments[3] = {Word(LtTypeNat32, 0x24), Word(LtTypeNat32, 0), {}};
            arguments[2].value.ptr = ring;
            RlSessionAction(s, 0xC08007, arguments);
        }
        FuzzSetWriteVersion(f.version);
        if (LiSessionSaveToLGA(s, (std::string(folder) + "/" + f.name).c_str()) != 0)
            std::abort();
    }
    FreeModel(s);
    // The older layout: the tree and a primitive entity in object streams
    // of their own, the primitives naming their materials by path.
    FuzzSetWriteVersion(0x070302FF);
    LtReference *ring = nullptr;
    for (LtPrimitive p : {Primitive(1, redPath), Primitive(2, libPath + "/blue"), Primitive(3, "")})
        ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
    LtEntity scene = LiEntityCreatePrimitive("scene", 3, reinterpret_cast<LtPrimitiveCell *>(ring));
    const std::string path = std::string(folder) + "/older.lga";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!scene || !file || LiEntityWrite(s, file, nullptr, 0) != 0 ||
        LiEntityWrite(scene, file, nullptr, 0) != 0)
        std::abort();
    std::fclose(file);
    LiEntityDestroy(scene);
    LiEntityDestroy(s);
}

bool Start()
{
    char name[] = "/tmp/lga-fuzz-XXXXXX";
    if (!::mkdtemp(name))
        return false;
    g_folder = name;
    std::atexit(RemoveFolder);
    FakeShaderIndexAddDefaults();
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry : SessionArchiveModules())
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() != 0)
        return false;
    FakeShaderIndexInstall();
    RlArchiveBinaryOptions options;
    options.pageFlags = 2;
    if (FakeShaderDescTagRegister() != 0 || RlArchiveSetBinaryOptions(&options) != 0 ||
        RlSessionArchiveDeclarePaths() != kRlEntityPathsProperty)
        return false;
    if (const char *folder = std::getenv("LGA_SEEDS"))
        WriteSeeds(folder);
    // A material made for a missing path renders its preview: the thumbnail
    // scene the first preview makes stays until the kit ends, so it is made
    // here, before any input.
    LtEntity first = LiEntityCreateMaterial("first", nullptr);
    if (!first)
        return false;
    LiEntityAction(first, 0x8001, nullptr);
    LiEntityDestroy(first);
    return true;
}

// What an input may not leave behind: entities, primitives, the shading
// module's materials and the database's shaders (counted around their
// free lists), search folders, the IO mode.
struct Counts
{
    LtNat32 entities;
    int primitives, shaders;
    size_t folders;
    LtNat32 mode;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || primitives != o.primitives || shaders != o.shaders ||
               folders != o.folders || mode != o.mode;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), LivePrimitiveCount(), KitShadersLive(), RlSessionSearchPaths(0).size(),
            Mode()};
}

} // namespace

// The kit lives for the whole run, made before the first
// input so that nothing of theirs counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = g_folder + "/input.lga";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const Counts counts = Now();
    LtEntity before = LiSessionGet();
    LtEntity back = LiSessionCreateFromLGA(path.c_str());
    // A session read before its primitives failed stays current.
    LtEntity now = LiSessionGet();
    LtEntity made = back ? back : (now != before ? now : nullptr);
    if (made) {
        LiSessionSet(before);
        // Primitives of a current-layout file are the session's; those of
        // the older layout go with its scene entity. Both go with the
        // session: anything left after it is a leak.
        LiEntityDestroy(made);
    }
    if (Now() != counts) {
        const Counts after = Now();
        std::fprintf(
            stderr,
            "left behind: entities %u -> %u, primitives %d -> %d, shaders %d -> %d, folders %zu -> %zu\n",
            counts.entities, after.entities, counts.primitives, after.primitives, counts.shaders,
            after.shaders, counts.folders, after.folders);
        std::abort();
    }
    return 0;
}
