#include "FakeKitModules.h"

#include "FakeDriver.h"
#include "FakeImage.h"
#include "FakeMaterials.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "sn_lower.h"
#include "sn_prim.h"
#include "ss_entry.h"

#include <algorithm>
#include <cmath>

namespace
{

LtStatus Ready()
{
    return 0;
}

LtMaterial FirstMaterial()
{
    LtReference *list = LiPrimitiveListGet();
    return list && list->object ? LiPrimitiveGetMaterial(static_cast<LtPrimitive>(list->object)) : nullptr;
}

LtStatus FillImage()
{
    // Without an image there is nothing to fill.
    auto *image = static_cast<LtImage>(FakeDriverImage());
    if (!image)
        return 0;
    if (!image->hasData || image->bitsPerPixel != 24)
        return 2;
    double colour[3] = {1, 1, 1};
    LtMaterial material = FirstMaterial();
    LtData c{};
    if (material && material->shaders[0] && LiShaderGetArg(material->shaders[0], "colour", &c) == 0)
        std::copy(c.value.v, c.value.v + 3, colour);
    unsigned char rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<unsigned char>(std::lround(std::clamp(colour[i], 0.0, 1.0) * 255));
    for (size_t p = 0; p + 2 < image->pixels.size(); p += 3)
        std::copy(rgb, rgb + 3, image->pixels.begin() + static_cast<std::ptrdiff_t>(p));
    return 0;
}

LtStatus Render(LtNat32 code)
{
    FakeRenderActions().push_back(code);
    if (code != 0x200002)
        return 0;
    LtStatus status = FakeAdvancedRenderHook() ? FakeAdvancedRenderHook()() : 0;
    return status | FillImage();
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

std::function<LtStatus()> &FakeAdvancedRenderHook()
{
    static std::function<LtStatus()> hook;
    return hook;
}

std::vector<LtNat32> &FakeRenderActions()
{
    static std::vector<LtNat32> actions;
    return actions;
}

LtStatus FakeJpegDriverEntry(LtNat32 query, LtData *answer)
{
    return Answer(79, "lidrvjpg", false, query, answer);
}

LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer)
{
    return Answer(32, "lirenadv", true, query, answer);
}

// The modules with controls the render styles override.

std::map<LtNat32, LtData> &FakeKitControls()
{
    static std::map<LtNat32, LtData> controls;
    return controls;
}

std::function<LtStatus(LtNat32)> &FakeKitPassHook()
{
    static std::function<LtStatus(LtNat32)> hook;
    return hook;
}

namespace
{

LtStatus HeldControlGet(LtNat32 code, LtData *value)
{
    auto it = FakeKitControls().find(code);
    if (it == FakeKitControls().end() || !value)
        return 2;
    *value = it->second;
    return 0;
}

LtStatus HeldControlSet(LtNat32 code, const LtData *value)
{
    auto it = FakeKitControls().find(code);
    if (it == FakeKitControls().end() || !value)
        return 2;
    it->second = *value;
    return 0;
}

LtStatus RecordPass(LtNat32 code)
{
    FakeRenderActions().push_back(code);
    return FakeKitPassHook() ? FakeKitPassHook()(code) : 0;
}

LtStatus AnswerWithControls(LtNat32 number, const char *name, bool renders, LtNat32 query, LtData *answer)
{
    RlModuleEntry entry{};
    entry.controlSet = HeldControlSet;
    entry.controlGet = HeldControlGet;
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    entry.execute = renders ? RecordPass : nullptr;
    return RlModuleEntryAnswer(entry, query, answer);
}

} // namespace

LtStatus FakeGeometryControlsEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(2, "ligeom", false, query, answer);
}

LtStatus FakeWireframeEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(10, "lirenwir", true, query, answer);
}

LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(12, "lirenstd", true, query, answer);
}

LtStatus FakeHiddenLineEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(25, "lirenhid", true, query, answer);
}

LtStatus FakeMultiThreadEntry(LtNat32 query, LtData *answer)
{
    return AnswerWithControls(82, "limthred", false, query, answer);
}
