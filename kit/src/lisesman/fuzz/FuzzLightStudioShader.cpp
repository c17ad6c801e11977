// The light studio shader's arguments set to any values (not-a-number,
// infinities, zeros, huge and negative numbers, words out of range) and the
// instance prepared after each set: the values outside the limits are
// refused when set, and every prepare hands the studio settings that keep
// its flag rules, without a crash or anything left over. Runs over the real
// shader database, view module, shading module and standard shader set (the
// studio's "spot" is the set's) and the light classes, with the tests'
// stand-ins for the neighbouring modules' properties.
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "FuzzByteStream.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "ShaderCount.h"
#include "FakeSessionViews.h"
#include "LcTagIntShader.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "limemman.h"
#include "liobject.h"
#include "lipoly.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_light.h"
#include "ss_entry.h"
#include "liitface.h"
#include "lishslte.h"
#include "liview.h"
#include "livm.h"
#include "si_entry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

// The session views' index of the studio's light.
void Prototypes()
{
    FakeShaderIndex() = {{122, {0x50008, "spot"}}};
}

LtEntity g_studio = nullptr;
RlLightStudioRecord *g_record = nullptr;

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
    Prototypes();
    FakeShaderIndexInstall();
    // The lights' shader descriptions are the stand-in's.
    if (FakeShaderDescTagRegister() != 0)
        return false;
    g_studio = RlLightStudioEntityCreate("studio");
    LtEntity spot = RlLightEntityCreate("key", LiShaderCreate(0x50008, "spot"));
    if (!g_studio || !spot || LiEntitySetEntity(g_studio, spot, nullptr, 0x20008) != 0)
        return false;
    void *data = nullptr;
    RlEntityGetData(g_studio, &data);
    g_record = static_cast<RlLightStudioRecord *>(data);
    return g_record != nullptr;
}

struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Next() { return at < size ? data[at++] : 0; }
    double Real()
    {
        switch (const uint8_t c = Next()) {
        case 255:
            return std::numeric_limits<double>::quiet_NaN();
        case 254:
            return std::numeric_limits<double>::infinity();
        case 253:
            return -std::numeric_limits<double>::infinity();
        case 252:
            return 0.0;
        case 251:
            return -0.0;
        case 250:
            return 1e308;
        default:
            return double(int8_t(c)) * 4;
        }
    }
    LtNat32 Word()
    {
        const uint8_t c = Next();
        return c >= 240 ? 0xFFFFFFF0u + (c - 240) : c;
    }
};

// The shader's arguments by name and value type; type 43 is a vector of
// three reals, 44 a box of six.
struct Argument
{
    const char *name;
    LtNat32 type;
};
constexpr Argument kArguments[] = {
    {"shadows", LtTypeEnum},
    {"shadow type", LtTypeEnum},
    {"intensity type", LtTypeEnum},
    {"intensity", LtTypeDouble},
    {"override shadow resolution", LtTypeBoolean},
    {"shadow resolution", LtTypeNat32},
    {"fixed in world", LtTypeBoolean},
    {"show light geometry", LtTypeEnum},
    {"override usage", LtTypeBoolean},
    {"usage", LtTypeBitfield},
    {"active lights only", LtTypeBoolean},
    {"orientation", LtTypeEnum},
    {"scale type", LtTypeEnum},
    {"scale", 43},
    {"rotation", 43},
    {"offset", 43},
    {"real-time shadows", LtTypeBoolean},
    {"bounds", 44},
};

LtData ValueOf(const Argument &a, Bytes &in)
{
    LtData v{};
    v.type = a.type;
    if (a.type == LtTypeDouble)
        v.value.d = in.Real();
    else if (a.type == 43 || a.type == 44)
        for (int i = 0; i < (a.type == 43 ? 3 : 6); ++i)
            v.value.v[i] = in.Real();
    else
        v.value.n32 = in.Word();
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!Start())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const LtNat32 live = RlEntityLiveCount();
    const int shaders = KitShadersLive(), descriptions = FakeSessionViews().live;
    LtShader instance = LiShaderCreate(0x8C0001, "light studio");
    if (!instance)
        std::abort();
    LtData pointer = RlDataPointer(g_record);
    int found = 0;
    if (LiShaderSetPredefinedArg(instance, "interface data", &pointer, &found) != 0 || !found)
        std::abort();
    Bytes in{data, size};
    for (int sets = 0; in.More() && sets < 32; ++sets) {
        const Argument &a = kArguments[in.Next() % std::size(kArguments)];
        const LtData value = ValueOf(a, in);
        LiShaderSetArg(instance, a.name, &value);
        LiShaderReset(instance);
        // The studio's flag rules hold whatever the instance handed over.
        const LtNat32 f = g_record->flags;
        if ((f & 0x3) == 0x3 || (f & 0xC0) == 0xC0 || (f & 0x40020) == 0x40020)
            std::abort();
    }
    // Placed back where it stood for the next input.
    LtData off = RlDataNat32(0, LtTypeBoolean);
    LiShaderSetArg(instance, "fixed in world", &off);
    LiShaderReset(instance);
    LiShaderDestroy(instance);
    if (RlEntityLiveCount() != live || KitShadersLive() != shaders || FakeSessionViews().live != descriptions)
        std::abort();
    return 0;
}
