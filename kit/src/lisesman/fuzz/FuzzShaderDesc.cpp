// Shader descriptions of any bytes. An input whose first byte is 'B' holds
// an object stream read directly by the description reader; any other
// input is a stored tree of a light whose description holds another light
// as an argument entity, read through LiEntityRead in either back end.
// Every input ends in a description or a clean failure: no description or
// entity is left behind, and no stored count makes the reader reach for
// more than the rest of the input holds.
//
// With SHADER_DESC_SEEDS set to a folder, the first run writes the seeds
// there: descriptions as our writer stores them at data versions 10 and 12
// (without and with the index-list word), and the light's tree in both
// forms.
#include "FuzzByteStream.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "lishaddb.h"
#include "ligeom.h"
#include "lixform.h"
#include "sn_api.h"
#include "sn_entty.h"
#include "sn_shdes.h"
#include "sn_shidx.h"
#include "sn_store.h"
#include "ss_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr uint8_t kBareStream = 'B';
constexpr LtNat32 kLightClass = 0x50008, kPlastic = 41, kAreaShader = 926;

const char kIndex[] = "IDENT \"descriptions\"\n"
                      "2 0 reflectance CLASS value=2\n"
                      "8 0 light CLASS value=8\n"
                      "41 2 plastic SHADER\n"
                      "43 41 \"diffuse factor\" FLOAT\n"
                      "107 8 point SHADER\n"
                      "925 8 \"area proxy\" SHADER\n"
                      "926 925 \"area shader\" SH-LIGHT value=8\n";

void WriteSeeds(const char *folder)
{
    for (const auto &[version, name] :
         {std::pair{0x060003FFu, "bare-v10"}, std::pair{0x060503FFu, "bare-v12"}}) {
        LtShaderDesc d = RlShaderDescCreate(nullptr, kPlastic);
        if (!d || RlEntityWriteVersionApply(version) != 0)
            std::abort();
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        if (!w || RlObjectStreamHeader(w) != 0 || RlShaderDescWrite(d, w) != 0 ||
            RlObjectStreamWriteEnd(w) != 0)
            std::abort();
        std::vector<uint8_t> bytes{kBareStream};
        bytes.insert(bytes.end(), RlObjectStreamBuffer(w), RlObjectStreamBuffer(w) + RlObjectStreamLength(w));
        RlObjectStreamClose(w, true);
        FuzzSaveSeed(folder, name, bytes);
        RlShaderDescDestroy(d, 1);
    }
    LtEntity owner = LiEntityCreateLight("owner", LiShaderCreate(kLightClass, "area proxy"));
    LtEntity area = LiEntityCreateLight("area", LiShaderCreate(kLightClass, "point"));
    void *data = nullptr;
    if (!owner || !area || RlEntityGetData(owner, &data) != 0)
        std::abort();
    LtData value{};
    value.type = LtTypeShader;
    value.value.ptr = area;
    if (RlShaderDescSetArgValue(owner, *static_cast<LtShaderDesc *>(data), kAreaShader, 0, &value) != 0)
        std::abort();
    for (const auto &[version, name] :
         {std::pair{0x07010300u, "stream-light"}, std::pair{0x07040300u, "archive-light"}}) {
        FuzzSetWriteVersion(version);
        std::vector<uint8_t> bytes;
        if (LiEntityWrite(owner, &bytes, FuzzOutputWrite, 0) != 0)
            std::abort();
        FuzzSaveSeed(folder, name, bytes);
    }
    LiEntityDestroy(owner);
}

bool Start()
{
    TestShadersAtStart() = [] {
        TestShaderDefineDefaults();
        LtData none{};
        none.type = LtTypeShader;
        TestShaderDefine(kLightClass, "area proxy", 1, {{"area shader", LtTypeShader, none}});
        TestShaderDefine(kLightClass, "point", 1, {{"intensity", LtTypeFloat, RlDataReal(1, LtTypeFloat)}});
    };
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, TestShaderModuleEntry, LiEntryCrypto, LiEntryRLAIO,
          LiEntryObject, LiEntryIOManager, FuzzViewStandIn, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
          LiEntryTransforms, LiEntryPolygons, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    if (LiSystemStart() & 2)
        return false;
    // The index, compiled from a source of its own in a folder of its own.
    char folder[] = "/tmp/fuzz-shader-desc-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    const std::string source = std::string(folder) + "/index.dat";
    if (FILE *file = std::fopen(source.c_str(), "wbx")) {
        std::fputs(kIndex, file);
        std::fclose(file);
    }
    if (RlShaderIndexCompile(source.c_str()) != 0 || LiSessionManagerInitialise(0) != 0)
        return false;
    std::remove(source.c_str());
    std::remove((std::string(folder) + "/index.lob").c_str());
    rmdir(folder);
    if (const char *seeds = std::getenv("SHADER_DESC_SEEDS"))
        WriteSeeds(seeds);
    return true;
}

void ReadBare(const uint8_t *data, size_t size)
{
    FuzzReadBareStream(data, size, 1, [&](RlObjectStream *r) {
        LtShaderDesc d = nullptr;
        const LtStatus status = RlShaderDescRead(nullptr, r, &d);
        if ((status & 2) && d)
            std::abort();
        if (d) {
            LtShader render = nullptr;
            LtNat32 state = 0;
            RlShaderDescPrepare(d, &render, &state);
            if (render)
                LiShaderDestroy(render);
            RlShaderDescDestroy(d, 1);
        }
    });
}

} // namespace

// The kit lives for the whole run, made before the first input so that
// nothing of its own counts as an input's leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtNat32 live = RlEntityLiveCount(), descriptions = RlShaderDescLiveCount();
    if (size >= 1 && data[0] == kBareStream) {
        ReadBare(data, size);
    } else {
        FuzzInput in{data, size, 0};
        if (LtEntity e = LiEntityRead(&in, FuzzInputRead, 0))
            LiEntityDestroy(e);
    }
    if (RlEntityLiveCount() != live || RlShaderDescLiveCount() != descriptions)
        std::abort();
    return 0;
}
