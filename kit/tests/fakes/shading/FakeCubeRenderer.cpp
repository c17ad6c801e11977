/*
 * Two module entries share one static record: the number 12 entry stores the output control and
 * the scan-line callback, and the number 32 entry reads both when it renders. A caller therefore
 * sets the control and installs the callback before it renders. Without them a render still counts
 * and still changes the shader globals, but it records no camera and delivers no row.
 */
#include "FakeCubeRenderer.h"
#include "liview.h"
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
    // The count goes up before the comparison, so failAt 1 fails the first render and 0 matches
    // none. A failing render leaves the globals, the cameras and the callback alone.
    if (++r.renders == r.failAt)
        return 2;
    // What a render does to the shader globals, which the caller restores.
    if (RlShadingContext *c = RlShadingContextGet())
        if (c->shaderGlobals)
            c->shaderGlobals->s = 99;
    auto deliver = reinterpret_cast<ScanlineFunc>(r.scanline);
    if (r.output != LtInt32(kScanline) || !deliver)
        return 0;
    // The camera the render sees is the current view's, as the view
    // module answers it.
    FakeCubeCamera camera{};
    if (LiViewGetPinhole(nullptr, camera.eye.data(), camera.at.data(), camera.up.data(), &camera.projection,
                         &camera.fieldOfView) != 0 ||
        LiViewGetResolution(nullptr, &camera.width, &camera.height, &camera.aspect) != 0 ||
        LiViewGetClipping(nullptr, &camera.nearClip, &camera.farClip) != 0)
        return 2;
    camera.view = LiViewGet();
    r.cameras.push_back(camera);
    const int face = FakeCubeFace(r.cameras.back());
    const LtNat32 width = camera.width, height = camera.height;
    std::vector<unsigned char> row(size_t(width) * 3);
    // Height 4 with extraRows 2 delivers six rows, y running from 0 to 5.
    for (LtNat32 y = 0; y < height + r.extraRows; ++y) {
        for (LtNat32 x = 0; x < width; ++x) {
            // Face 0 gives 1 and face 5 gives 201, so all six values fit a byte. Face -1 gives
            // -39, which wraps to 217; rows and columns from 256 on wrap as well.
            row[x * 3] = static_cast<unsigned char>(40 * face + 1);
            row[x * 3 + 1] = static_cast<unsigned char>(y);
            row[x * 3 + 2] = static_cast<unsigned char>(x);
        }
        // The same buffer serves every row, so a callback must copy what it wants to keep. Its
        // status is ignored.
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
    // The axis counts only when the other two components are exactly zero. Looking from the origin
    // to (0, -1, 0) matches axis 1 with a negative sign and gives face 3; a slightly tilted view,
    // or an eye equal to its target, gives -1.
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
