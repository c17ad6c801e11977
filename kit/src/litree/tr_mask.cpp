// The "treemask" colour shader: the tree's picture from an image file,
// its black background made transparent, the whole tree darkened by a
// brightness between 0.7 and 1.0 drawn from the kit's simple random
// sequence when the shader is prepared, so neighbouring trees differ.
#include "litree.h"

#include "cl_pattern.h"
#include "sh_pipe.h"
#include "si_filtr.h"
#include "si_tex.h"
#include "st_cnstr.h"

namespace
{

// Below this in every channel a texel is background; alpha then rises
// with green towards it so that a picture's soft edge fades.
constexpr double kThreshold = 0.0039215, kThresholdReciprocal = 255.00446257809514;
constexpr LtInt32 kChannels = 3;
constexpr LtNat32 kFileName = 0;
// The file context set for the read when the kit has none.
constexpr uintptr_t kImageFileContext = 4;

RlTexture *Picture(void *data)
{
    return static_cast<RlTexture *>(RlClPointer(data, kRlTreeMaskPicture));
}

void DropPicture(void *data)
{
    if (RlTexture *t = Picture(data))
        LiTextureDestroy(t);
    RlClSetPointer(data, kRlTreeMaskPicture, nullptr);
}

// Entry 5: a new instance never shares or frees another's texture.
LtStatus SetUp(void *data)
{
    RlClSetPointer(data, kRlTreeMaskPicture, nullptr);
    return 0;
}

LtStatus CleanUp(void *data)
{
    DropPicture(data);
    return 0;
}

LtStatus Prepare(void *data)
{
    RlStSetReal(data, kRlStUniform, kRlTreeMaskThreshold, kThreshold);
    RlStSetReal(data, kRlStUniform, kRlTreeMaskThresholdReciprocal, kThresholdReciprocal);
    // The simple sequence is a table the seeding leaves alone; the
    // generator is saved and restored around it all the same.
    LiRandomPush();
    LiRandomInitialise(1);
    double brightness = LiSimpleRandomFloat();
    LiRandomPop();
    if (brightness < 0.7)
        brightness = 0.3 * brightness + 0.7;
    RlStSetReal(data, kRlStUniform, kRlTreeMaskBrightness, brightness);
    DropPicture(data);
    if (!LiFileGetContext())
        LiFileSetContext(reinterpret_cast<void *>(kImageFileContext));
    LtData name{};
    RlShaderDataGetItem(data, kRlStArgument, kFileName, &name);
    if (name.type == LtTypeString && name.value.str && *name.value.str)
        RlClSetPointer(data, kRlTreeMaskPicture, LiTextureRead(name.value.str, kChannels));
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *g, void *data)
{
    double texel[3] = {0, 0, 0};
    LiTextureSamplePoint(texel, kChannels, Picture(data));
    const double threshold = RlStUniformReal(data, kRlTreeMaskThreshold);
    if (texel[0] >= threshold || texel[1] >= threshold || texel[2] >= threshold)
        g->alpha = 1;
    else
        g->alpha = texel[1] * RlStUniformReal(data, kRlTreeMaskThresholdReciprocal);
    const double brightness = RlStUniformReal(data, kRlTreeMaskBrightness);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = brightness * texel[i];
    return 0;
}

const char *const kGlobals[] = {"Co", "s", "t", "alpha"};

} // namespace

LtStatus rls_treemask_colour(void)
{
    const RlStArgument arguments[] = {
        RlClOwn(23, "file name", RlDataText(""), nullptr),
    };
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeGenericPtr, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
        {"Unnamed", LtTypeFloat, 0x100},
    };
    return RlStConstruct({
        .shaderClass = 0x50001,
        .name = "treemask",
        .version = kRlVersion56,
        .arguments = arguments,
        .uniforms = kUniforms,
        .globals = kGlobals,
        .defaultFlags = {1, 1, 3, 0x440023, 0, 0, 0, 0},
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetUp,
        .release = CleanUp,
    });
}
