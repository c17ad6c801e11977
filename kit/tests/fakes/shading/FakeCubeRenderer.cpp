#include "FakeCubeRenderer.h"
#include "ss_entry.h"

#include <vector>

namespace
{

constexpr LtNat32 kOutputControl = 0xC000F, kScanline = 0xC0001, kRender = 0x200002;

LtStatus Initialise()
{
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (code != kOutputControl || !value)
        return 0x20000012;
    FakeCubeRenderer().output = value->value.i32;
    return 0;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (code != kOutputControl || !value)
        return 0x20000012;
    *value = RlDataNat32(LtNat32(FakeCubeRenderer().output), LtTypeInt32);
    return 0;
}

LtStatus CallBacks(int install, LtNat32 code, LtFunc *slot)
{
    if (code != kScanline || !slot)
        return 0x20000012;
    if (install)
        FakeCubeRenderer().scanline = *slot;
    else
        *slot = FakeCubeRenderer().scanline;
    return 0;
}

typedef LtStatus (*ScanlineFunc)(void *, const void *);

LtStatus Render(LtNat32 code)
{
    FakeCubeRendererRecord &r = FakeCubeRenderer();
    if (code != kRender)
        return 0x20000012;
    if (++r.renders == r.failAt)
        return 2;
    // What a render does to the shader globals, which the caller restores.
    if (RlShadingContext *c = RlShadingContextGet())
        if (c->shaderGlobals)
            c->shaderGlobals->s = 99;
    auto deliver = reinterpret_cast<ScanlineFunc>(r.scanline);
    if (r.output != LtInt32(kScanline) || !deliver || r.cameras.empty())
        return 0;
    const int face = FakeCubeFace(r.cameras.back());
    std::vector<unsigned char> row(size_t(r.width) * 3);
    for (LtNat32 y = 0; y < r.height + r.extraRows; ++y) {
        for (LtNat32 x = 0; x < r.width; ++x) {
            row[x * 3] = static_cast<unsigned char>(40 * face + 1);
            row[x * 3 + 1] = static_cast<unsigned char>(y);
            row[x * 3 + 2] = static_cast<unsigned char>(x);
        }
        deliver(nullptr, row.data());
        ++r.rowsDelivered;
    }
    return 0;
}

} // namespace

FakeCubeRendererRecord &FakeCubeRenderer()
{
    static FakeCubeRendererRecord record;
    return record;
}

int FakeCubeFace(const FakeCubeCamera &camera)
{
    const double d[3] = {camera.at[0] - camera.eye[0], camera.at[1] - camera.eye[1],
                         camera.at[2] - camera.eye[2]};
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        if (d[a] == 0 && d[b] == 0 && d[axis] != 0)
            return 2 * axis + (d[axis] < 0 ? 1 : 0);
    }
    return -1;
}

LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 12},
        .initialise = Initialise,
        .name = "fake standard renderer",
        .callBacks = CallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 32},
        .initialise = Initialise,
        .name = "fake advanced renderer",
        .execute = Render,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus LiViewPush(void)
{
    ++FakeCubeRenderer().pushDepth;
    return 0;
}

LtStatus LiViewPop(void)
{
    --FakeCubeRenderer().pushDepth;
    return 0;
}

LtStatus LiViewSetResolution(_LtView *, LtNat32 width, LtNat32 height, double aspect)
{
    FakeCubeRendererRecord &r = FakeCubeRenderer();
    r.width = width, r.height = height, r.aspect = aspect;
    return 0;
}

LtStatus LiViewSetPinhole(_LtView *, const double *eye, const double *at, const double *up,
                          LtNat32 projection, double fieldOfView)
{
    FakeCubeRenderer().cameras.push_back(
        {{eye[0], eye[1], eye[2]}, {at[0], at[1], at[2]}, {up[0], up[1], up[2]}, projection, fieldOfView});
    return 0;
}

LtStatus LiViewGetClipping(_LtView *, double *nearDistance, double *farDistance)
{
    FakeCubeRendererRecord &r = FakeCubeRenderer();
    const int face = r.cameras.empty() ? -1 : FakeCubeFace(r.cameras.back());
    *nearDistance = 0.1;
    *farDistance = face >= 0 ? r.farByFace[face] : 1;
    return 0;
}
