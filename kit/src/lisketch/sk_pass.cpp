// The sketch pass around every engine render: the screen buffer the
// engine draws into (made for the pass when there is none, given an alpha
// plane when it lacks one), the standard renderer's output mode, the
// screen buffers' display suppression, the geometry context and the NPR
// edge settings the engines start from; and the finish that shows the
// picture once and puts back everything the pass changed.
#include "sk_state.h"

#include "ligeom.h"
#include "lishader.h"
#include "liscrbuf.h"
#include "liview.h"

namespace
{

constexpr LtNat32 kOutputModeControl = 0xc000f, kSketchOutputMode = 0xc0005;
constexpr LtNat32 kDisplaySuppression = 0x450064;
constexpr LtNat32 kResolutionControl = 0x450013;
constexpr LtNat32 kResolutionType = 13;
constexpr LtNat32 kSketchContext = 4;
constexpr LtNat32 kColourPlane = 1, kAlphaPlane = 2;
constexpr LtNat32 kEdgeMaterialControl = 0x600004;
constexpr LtNat32 kEdgeShaderClasses[kRlSketchEdgeShaderCount] = {0x50001, 0x50002, 0x50003};

// The NPR edge controls and the values every engine render starts from.
const struct
{
    LtNat32 code;
    LtNat32 type;
    double value;
} kNprDefaults[kRlSketchNprControlCount] = {
    {0x600008, LtTypeFloat, 0.002}, {0x600006, LtTypeFloat, 0.002}, {0x60000A, LtTypeBoolean, 0},
    {0x60000B, LtTypeFloat, 1.0},   {0x60000C, LtTypeBoolean, 0},   {0x60000D, LtTypeFloat, 1.0},
    {0x60000E, LtTypeFloat, 1.0},   {0x600010, LtTypeFloat, 10.0},  {0x60000F, LtTypeFloat, 1.0},
    {0x600011, LtTypeFloat, 10.0},  {0x600012, LtTypeFloat, 0.0},   {0x600019, LtTypeDouble, 1.0},
    {0x600015, LtTypeFloat, 0.0},
};

// Keeps the NPR edge controls and the edge material's shaders as the host
// had them, so that the pass end can put back what the engines change.
void SaveNprSettings(RlSketchState *s)
{
    for (size_t i = 0; i < kRlSketchNprControlCount; ++i) {
        s->savedNpr[i] = LtData{};
        s->nprSaved[i] = LiControlGet(kNprDefaults[i].code, &s->savedNpr[i]) == 0;
    }
    for (LtShader &shader : s->savedEdgeShaders)
        if (shader) {
            LiShaderDecrementReferenceCount(shader);
            shader = nullptr;
        }
    s->savedNprMaterial = LtData{};
    s->nprMaterialSaved = LiControlGet(kEdgeMaterialControl, &s->savedNprMaterial) == 0;
    if (!s->nprMaterialSaved)
        return;
    auto material = static_cast<LtMaterial>(s->savedNprMaterial.value.ptr);
    if (!material)
        return;
    for (size_t i = 0; i < kRlSketchEdgeShaderCount; ++i)
        if (LtShader shader = LiMaterialGetShader(material, kEdgeShaderClasses[i])) {
            LiShaderIncrementReferenceCount(shader);
            s->savedEdgeShaders[i] = shader;
        }
}

void RestoreNprSettings(RlSketchState *s)
{
    for (size_t i = 0; i < kRlSketchNprControlCount; ++i)
        if (s->nprSaved[i]) {
            LiControlSet(kNprDefaults[i].code, &s->savedNpr[i]);
            s->nprSaved[i] = false;
        }
    if (!s->nprMaterialSaved)
        return;
    s->nprMaterialSaved = false;
    LiControlSet(kEdgeMaterialControl, &s->savedNprMaterial);
    auto material = static_cast<LtMaterial>(s->savedNprMaterial.value.ptr);
    for (size_t i = 0; i < kRlSketchEdgeShaderCount; ++i) {
        LtShader shader = s->savedEdgeShaders[i];
        if (!shader)
            continue;
        if (material && LiMaterialGetShader(material, kEdgeShaderClasses[i]) != shader)
            LiMaterialSetShader(material, shader);
        LiShaderDecrementReferenceCount(shader);
        s->savedEdgeShaders[i] = nullptr;
    }
}

void SetNprDefaults()
{
    for (const auto &d : kNprDefaults) {
        const LtData value =
            d.type == LtTypeBoolean ? RlDataNat32(d.value != 0, LtTypeBoolean) : RlDataReal(d.value, d.type);
        LiControlSet(d.code, &value);
    }
}

// The current screen buffer checked for the pass, or one made for it.
LtStatus PrepareBuffer(RlSketchState *s)
{
    LtStatus status = 0;
    s->screenBuffer = LiScreenBufferGet();
    if (LtScreenBuffer buffer = s->screenBuffer) {
        LtNat32 layers = 0;
        status |= LiScreenBufferCheckContents(buffer, &layers);
        if (status || !(layers & kColourPlane))
            return kRlSketchRefused;
        if (!(layers & kAlphaPlane)) {
            status |= LiScreenBufferAllocateData(buffer, kAlphaPlane);
            s->alphaAdded = 1;
        }
        return status;
    }
    LtScreenBuffer buffer = LiScreenBufferCreate();
    if (!buffer)
        return kRlSketchNoMemory;
    s->screenBuffer = buffer;
    LtNat32 rectangle[4] = {};
    status |= LiViewGetSubImage(nullptr, rectangle);
    if (status == 0) {
        LtNat32 size[2] = {rectangle[1] + 1, rectangle[3] + 1};
        LtData resolution{};
        resolution.type = kResolutionType;
        resolution.value.ptr = size;
        status |= LiScreenBufferSetControl(buffer, kResolutionControl, &resolution);
        status |= LiScreenBufferSetSubImage(buffer, rectangle);
        status |= LiScreenBufferAllocateData(buffer, kColourPlane | kAlphaPlane);
    }
    status |= LiScreenBufferSet(buffer);
    s->bufferCreated = 1;
    return status;
}

} // namespace

LtStatus RlSketchPassBegin(int mode, int *modeOut)
{
    RlSketchState *s = RlSketchStateGet();
    if (!s)
        return kRlSketchRefused;
    LtStatus status = 0;
    s->bufferCreated = 0;
    s->alphaAdded = 0;
    // The module's "Preview" or "Full" overrides the style's own flag.
    if (s->running && mode != s->passMode && modeOut)
        *modeOut = s->passMode;
    // An output mode that cannot be read is left alone, so nothing is put
    // back that was never there.
    s->outputModeChanged = false;
    LtData output{};
    if (LiControlGet(kOutputModeControl, &output) == 0) {
        s->savedOutputMode = output.value.n32;
        if (s->savedOutputMode != kSketchOutputMode) {
            const LtData want = RlDataNat32(kSketchOutputMode, LtTypeEnum);
            status = LiControlSet(kOutputModeControl, &want);
            s->outputModeChanged = true;
        }
    }
    status |= PrepareBuffer(s);
    if (status)
        return status;
    s->savedBufferControl = LtData{};
    status = LiControlGet(kDisplaySuppression, &s->savedBufferControl);
    s->bufferControlSaved = status == 0;
    const LtData suppress = RlDataNat32(1, LtTypeBoolean);
    status |= LiControlSet(kDisplaySuppression, &suppress);
    const LtStatus got = LiGeometryStateGetContext(nullptr, &s->savedContext);
    s->contextSaved = got == 0;
    status |= got;
    status |= LiGeometryStateSetContext(nullptr, kSketchContext);
    SaveNprSettings(s);
    SetNprDefaults();
    // The query result stays cached for the engine until the pass ends.
    LiRenderPrimitiveListGet();
    return status;
}

LtStatus RlSketchPassEnd(void)
{
    RlSketchState *s = RlSketchStateGet();
    if (!s)
        return kRlSketchRefused;
    LtStatus status = LiRenderPrimitiveListRelease();
    // Only what this pass saved is put back.
    if (s->contextSaved) {
        status |= LiGeometryStateSetContext(nullptr, s->savedContext);
        s->contextSaved = false;
    }
    if (s->outputModeChanged) {
        const LtData mode = RlDataNat32(s->savedOutputMode, LtTypeEnum);
        LiControlSet(kOutputModeControl, &mode);
        s->outputModeChanged = false;
    }
    if (s->bufferControlSaved) {
        LiControlSet(kDisplaySuppression, &s->savedBufferControl);
        s->bufferControlSaved = false;
    }
    RestoreNprSettings(s);
    if (s->screenBuffer)
        status |= LiScreenBufferDisplay(s->screenBuffer);
    if (s->bufferCreated) {
        LiScreenBufferSet(nullptr);
        status |= LiScreenBufferDestroy(s->screenBuffer);
        s->screenBuffer = nullptr;
    } else if (s->alphaAdded && s->screenBuffer) {
        status |= LiScreenBufferDeallocateData(s->screenBuffer, kAlphaPlane);
    }
    s->bufferCreated = 0;
    s->alphaAdded = 0;
    return status;
}
