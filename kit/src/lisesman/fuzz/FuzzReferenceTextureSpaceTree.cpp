// Stored trees of directories holding texture-space entities (with and
// without a 2D layout) and reference entities (by target and by a path
// that names nothing), of any bytes, read through LiEntityRead in both
// back ends over the shader database, shader index and shader description
// stand-ins: every input ends in a tree or a clean failure, the IO
// manager's read callback is the one set before, and a failed or
// destroyed tree leaves no entity, record, shader or description behind.
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "FakeKitModules.h"
#include "FakeSessionViews.h"
#include "FakeShaderDb.h"
#include "liiomgr.h"
#include "liobject.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_ref.h"
#include "sn_store.h"
#include "sn_texsp.h"

#include <cstdlib>
#include <cstring>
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

// The prototypes and index entries the seeds were written with.
void AddShaders()
{
    const struct
    {
        LtNat32 index;
        const char *name;
        LtNat32 type;
        double fallback;
    } layout[] = {
        {1210, "rotation", LtTypeFloat, 0}, {1211, "u scale", LtTypeFloat, 1},
        {1212, "v scale", LtTypeFloat, 1},  {1213, "u offset", LtTypeFloat, 0},
        {1214, "v offset", LtTypeFloat, 0}, {1215, "u flip", LtTypeBoolean, 0},
        {1216, "v flip", LtTypeBoolean, 0}, {1217, "swap", LtTypeBoolean, 0},
        {1224, "wrap", LtTypeEnum, 0},
    };
    std::vector<FakeParameter> parameters;
    for (const auto &a : layout) {
        parameters.push_back({a.name, a.type, Value(a.type, a.fallback, 0)});
        FakeShaderIndexArguments()[kRlStLayoutIndex].push_back({a.index, a.name, 0});
        FakeSessionViews().argumentNames[a.index] = a.name;
    }
    const LtData none = Value(LtTypeShader, 0, 0);
    FakeShaderDbAdd(0x50005, "auto axis", 1, {{"axis", LtTypeEnum, Value(LtTypeEnum, 0, 0)}});
    FakeShaderDbAdd(0x50005, "planar", 1, {{"size", LtTypeFloat, Value(LtTypeFloat, 1, 0)}});
    FakeShaderDbAdd(0x50005, "st layout", 1, parameters);
    FakeShaderDbAdd(0x50005, "concatenate", 1,
                    {{"3D to 2D", LtTypeShader, none}, {"2D to 2D", LtTypeShader, none}});
    FakeShaderIndex()[kRlStLayoutIndex] = {0x50005, "st layout"};
    FakeShaderIndex()[1300] = {0x50005, "planar"};
}

struct Input
{
    const uint8_t *data;
    size_t size, at;
};

LtStatus InputRead(void *buffer, LtNat32 length, void *handle)
{
    auto *in = static_cast<Input *>(handle);
    if (in->size - in->at < length)
        return 2;
    if (buffer)
        std::memcpy(buffer, in->data + in->at, length);
    in->at += length;
    return 0;
}

bool Start()
{
    if (LiSystemInitialise() != 0)
        return false;
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              FakeViewEntry, FakeJpegDriverEntry, LiEntrySessionManager})
        if (LiInstallModule(entry) != 0)
            return false;
    AddShaders();
    if (LiSystemStart() != 0)
        return false;
    FakeShaderIndexInstall();
    return FakeShaderDescTagRegister() == 0 && RlEntityClassFind(1) != nullptr;
}

// What a read may not leave behind.
struct Counts
{
    LtNat32 entities, references, textureSpaces;
    int shaders, descriptions;
    bool operator!=(const Counts &o) const
    {
        return entities != o.entities || references != o.references || textureSpaces != o.textureSpaces ||
               shaders != o.shaders || descriptions != o.descriptions;
    }
};

Counts Now()
{
    return {RlEntityLiveCount(), RlReferenceRecordCount(), RlTextureSpaceRecordCount(), FakeShadersLive(),
            FakeSessionViews().live};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    const LtFunc before = LiCallBackGet(0x950001);
    const Counts counts = Now();
    Input in{data, size, 0};
    if (LtEntity e = LiEntityRead(&in, InputRead, 0)) {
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
