/*
 * Implements materials, light groups, their reference lists and the pipeline steps as plain
 * records, with a few process-wide settings beside them. A material owns one reference to each
 * shader in its slots: LiMaterialSetShader takes it, and replacing the shader or freeing the
 * material gives it back. Light groups and reference lists merely borrow their shaders. The
 * pipeline steps copy values from the script in FakePipeline into the globals and log their names,
 * and LiPipelineEnd checks that it is paired with the preceding LiPipelineBegin.
 */
#include "FakeMaterials.h"
#include "TestShaders.h"
#include "sn_light.h"
#include "sn_lower.h"

#include "ss_entry.h"

#include <algorithm>
#include <atomic>
#include <iterator>

std::string FakeShaderName(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0 || !name)
        return {};
    return name;
}

// Unlike FakeShaderName, this does not need the shader to have a name.
LtNat32 FakeShaderClass(LtShader shader)
{
    LtNat32 shaderClass = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (!shader || LiShaderEnquire(shader, &shaderClass, &name, &count, &names) != 0)
        return 0;
    return shaderClass;
}

LtNat32 FakeShaderPrototypeVersion(LtShaderPrototype prototype)
{
    LtData version{};
    if (!prototype || LiShaderPrototypeEnquire(prototype, 0x9B0003, nullptr, &version) != 0)
        return 0;
    return version.value.n32;
}

FakePlaceholder FakeShaderPlaceholder(LtShader shader)
{
    FakePlaceholder placeholder;
    LtNat32 count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (shader && RlShaderUnknownGetInfo(shader, &placeholder.shaderClass, &placeholder.version, &name,
                                         &count, &names) == 0)
        placeholder.name = name ? name : "";
    return placeholder;
}

namespace
{

// Threads that each make and destroy materials of their own count at once.
std::atomic<int> &MaterialsLive()
{
    static std::atomic<int> live{0};
    return live;
}

} // namespace

// Adds two separately kept counters, so a test can compare the sum before and after its work to
// find leaks.
int FakeShadersLive()
{
    return MaterialsLive() + TestShadersLive();
}

// A new material starts with one reference, which the caller gives back with LiMaterialDestroy.
LtMaterial LiMaterialCreate()
{
    ++MaterialsLive();
    return new _LtMaterial;
}

// Drops one reference and frees the material when none is left. After one
// LiMaterialIncrementReferenceCount the first call goes from 2 to 1 and answers 0, and the second
// frees it.
LtStatus LiMaterialDestroy(LtMaterial material)
{
    if (!material)
        return 0x20000012;
    if (--material->references > 0)
        return 0;
    for (LtShader s : material->shaders)
        if (s)
            LiShaderDestroy(s);
    if (material->space)
        LiShaderDestroy(material->space);
    delete material;
    --MaterialsLive();
    return 0;
}

// The copy starts with a single reference, however many the source has, and its averageStatus
// stays 0 instead of being taken over.
LtMaterial LiMaterialCopy(LtMaterial material)
{
    if (!material)
        return nullptr;
    LtMaterial copy = LiMaterialCreate();
    std::copy(std::begin(material->colour), std::end(material->colour), copy->colour);
    // A null copy is a failure only where the source has a shader; an empty slot stays empty. On
    // failure the half-filled copy can be destroyed as it is, because the slots not reached are
    // still null.
    for (int i = 0; i < 4; ++i)
        if ((copy->shaders[i] = material->shaders[i] ? LiShaderCopy(material->shaders[i]) : nullptr) ==
                nullptr &&
            material->shaders[i]) {
            LiMaterialDestroy(copy);
            return nullptr;
        }
    copy->space = material->space ? LiShaderCopy(material->space) : nullptr;
    return copy;
}

LtStatus LiMaterialSetShaderByPrototype(LtMaterial material, LtNat32 shaderClass, const char *name)
{
    LtShader shader = LiShaderCreate(shaderClass, name);
    // The shader is created before the material is checked, so it has to be released here when the
    // material is null.
    if (!material || !shader) {
        if (shader)
            LiShaderDestroy(shader);
        return 0x20000012;
    }
    LtStatus status = LiMaterialSetShader(material, shader);
    // LiMaterialSetShader took a reference of its own, so the creator's is given back whether or
    // not the shader was accepted. After a success the material's reference remains; after a
    // refusal the shader goes.
    LiShaderDestroy(shader);
    return status;
}

// Stores the colour in the material and, when slot 0 holds a shader, in its "colour" argument too,
// since LiMaterialGetAverageColour prefers that one. The status then comes from the second step,
// and the material keeps the new colour even if that step fails.
LtStatus LiMaterialSetColour(LtMaterial material, const double *colour)
{
    if (!material || !colour)
        return 0x20000012;
    std::copy(colour, colour + 3, material->colour);
    LtShader plain = material->shaders[0];
    if (!plain)
        return 0;
    LtData d{};
    d.type = LtTypeColour;
    std::copy(colour, colour + 3, d.value.v);
    return LiShaderSetArg(plain, "colour", &d);
}

LtStatus LiMaterialSetTextureSpace(LtMaterial material, LtShader space)
{
    if (!material)
        return 0x20000012;
    // A null space empties the slot and gives back its reference. A given one goes through
    // LiMaterialSetShader, which picks the slot by the shader's class.
    if (!space) {
        if (material->space)
            LiShaderDestroy(material->space);
        material->space = nullptr;
        return 0;
    }
    return LiMaterialSetShader(material, space);
}

// Each call must be matched by one LiMaterialDestroy or LiMaterialDecrementReferenceCount.
LtStatus LiMaterialIncrementReferenceCount(LtMaterial material)
{
    if (!material)
        return 0x20000012;
    ++material->references;
    return 0;
}

// The last reference to go frees the material.
LtStatus LiMaterialDecrementReferenceCount(LtMaterial material)
{
    return LiMaterialDestroy(material);
}

LtStatus LiMaterialSetShader(LtMaterial material, LtShader shader)
{
    if (!material || !shader)
        return 0x20000012;
    LtNat32 c = 0, count = 0;
    const char *name = nullptr;
    const char *const *names = nullptr;
    if (LiShaderEnquire(shader, &c, &name, &count, &names) != 0)
        return 0x20000012;
    // The class selects the slot: 0x50001 to 0x50004 map to shaders[0] to shaders[3], so 0x50003
    // is shaders[2], and 0x50005 is the texture space. Other classes answer 2, apart from the
    // status for bad arguments.
    LtShader *slot = c >= 0x50001 && c <= 0x50004 ? &material->shaders[c - 0x50001]
                     : c == 0x50005               ? &material->space
                                                  : nullptr;
    if (!slot)
        return 2;
    // Takes the new reference before dropping the old one. If the same shader is set again and the
    // slot holds its last reference, the other order would destroy it before it is stored.
    LiShaderIncrementReferenceCount(shader);
    if (*slot)
        LiShaderDestroy(*slot);
    *slot = shader;
    return 0;
}

// Adds no reference, so the answer is borrowed from the material. The texture space class 0x50005
// answers null here; LiMaterialGetTextureSpace reads that slot.
LtShader LiMaterialGetShader(LtMaterial material, LtNat32 shaderClass)
{
    return material && shaderClass >= 0x50001 && shaderClass <= 0x50004
               ? material->shaders[shaderClass - 0x50001]
               : nullptr;
}

LtShader LiMaterialGetTextureSpace(LtMaterial material)
{
    return material ? material->space : nullptr;
}

// Takes no reference to the shader. The node's next stays null until LiShaderReferenceAppend links
// it into a ring.
LtShaderReference *LiShaderReferenceCreate(LtShader shader)
{
    return new LtShaderReference{nullptr, shader};
}

// Lists are rings whose last node points back to the head. Appending B to a lone A turns A->A into
// A->B->A. The node's own next is overwritten, so nodes are appended one at a time. The head is
// answered and must be kept, as it changes when the list was empty.
LtShaderReference *LiShaderReferenceAppend(LtShaderReference *list, LtShaderReference *node)
{
    if (!node)
        return list;
    if (!list) {
        node->next = node;
        return node;
    }
    LtShaderReference *last = list;
    while (last->next != list)
        last = last->next;
    last->next = node;
    node->next = list;
    return list;
}

void FakeShaderListDestroy(LtShaderReference *list)
{
    for (LtShaderReference *node = list; node;) {
        // Read before the node is deleted. The walk ends on coming round to the head, or at a null
        // next for a node that was never appended.
        LtShaderReference *next = node->next;
        LiShaderDestroy(node->shader);
        delete node;
        if (next == list)
            break;
        node = next;
    }
}

LtStatus LiShaderReferenceDestroy(LtShaderReference *list, LtNat32 flag)
{
    for (LtShaderReference *node = list; node;) {
        LtShaderReference *next = node->next;
        // Only the lowest bit of flag counts: with it set the shaders are destroyed along with the
        // nodes, otherwise just the nodes go.
        if (flag & 1)
            LiShaderDestroy(node->shader);
        delete node;
        if (next == list)
            break;
        node = next;
    }
    return 0;
}

// ---- Light groups ------------------------------------------------------------

struct _LtLightGroup
{
    // Borrowed shaders: the group neither takes nor gives back references, so they must outlive
    // their use here.
    std::vector<LtShader> lights;
    // The list LiLightGroupGetLights answered last. The group owns its nodes, and callers must not
    // free them.
    LtShaderReference *handed = nullptr;
    // A record of type 0 means the argument has not been set.
    LtData arguments[2] = {};
};

int &FakeLightGroupsLive()
{
    static int live = 0;
    return live;
}

LtLightGroup LiLightGroupCreate()
{
    ++FakeLightGroupsLive();
    return new _LtLightGroup;
}

LtStatus LiLightGroupDestroy(LtLightGroup group)
{
    if (!group)
        return 0x20000012;
    // Flag 0 frees the nodes of the handed list but leaves the lights alive.
    LiShaderReferenceDestroy(group->handed, 0);
    --FakeLightGroupsLive();
    delete group;
    return 0;
}

// A null list empties the group; any other is added to the lights already there, duplicates
// included. The nodes stay with the caller.
LtStatus LiLightGroupAddLights(LtLightGroup group, LtShaderReference *lights)
{
    if (!group)
        return 0x20000012;
    if (!lights)
        group->lights.clear();
    for (LtShaderReference *n = lights; n;) {
        group->lights.push_back(n->shader);
        n = n->next == lights ? nullptr : n->next;
    }
    return 0;
}

// Builds a new list on each call and frees the one before, so an earlier answer is no longer valid
// after the next call. A group without lights answers null.
LtShaderReference *LiLightGroupGetLights(LtLightGroup group)
{
    if (!group)
        return nullptr;
    LiShaderReferenceDestroy(group->handed, 0);
    // Without this the first append would walk the nodes just freed.
    group->handed = nullptr;
    for (LtShader s : group->lights)
        group->handed = LiShaderReferenceAppend(group->handed, LiShaderReferenceCreate(s));
    return group->handed;
}

LtStatus LiLightGroupSetArg(LtLightGroup group, LtNat32 argument, const LtData *value)
{
    if (!group || argument > 1 || !value)
        return 0x20000012;
    group->arguments[argument] = *value;
    return 0;
}

// Answers 2 both for bad arguments and for an argument not set yet, leaving *value unchanged.
LtStatus LiLightGroupGetArg(LtLightGroup group, LtNat32 argument, LtData *value)
{
    if (!group || argument > 1 || !value || group->arguments[argument].type == 0)
        return 2;
    *value = group->arguments[argument];
    return 0;
}

LtLightGroupReference *LiLightGroupReferenceCreate(LtLightGroup group)
{
    return new LtLightGroupReference{nullptr, group};
}

LtLightGroupReference *LiLightGroupReferenceAppend(LtLightGroupReference *list, LtLightGroupReference *node)
{
    if (!node)
        return list;
    if (!list) {
        node->next = node;
        return node;
    }
    LtLightGroupReference *last = list;
    while (last->next != list)
        last = last->next;
    last->next = node;
    node->next = list;
    return list;
}

// Always answers null, so a caller can assign the result to its list variable. Any non-zero
// destroyGroups destroys the groups as well, unlike the single bit tested for shader lists.
LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list, LtNat32 destroyGroups)
{
    for (LtLightGroupReference *node = list; node;) {
        LtLightGroupReference *next = node->next;
        if (destroyGroups)
            LiLightGroupDestroy(node->group);
        delete node;
        if (next == list)
            break;
        node = next;
    }
    return nullptr;
}

// ---- The shader module's controls, background, averages, globals --------------

namespace
{

LtShader &CurrentPipeline()
{
    static LtShader pipeline = nullptr;
    return pipeline;
}

// Accepts a record of type 0 besides a shader record, and stores its pointer as it stands. No
// reference is taken, so the caller keeps the shader alive while it is current.
LtStatus ShaderControlSet(LtNat32 code, const LtData *value)
{
    if (code != 0x50023 || !value || (value->type != LtTypeShader && value->type != 0))
        return 0x20000012;
    CurrentPipeline() = static_cast<LtShader>(value->value.ptr);
    return 0;
}

LtStatus ShaderControlGet(LtNat32 code, LtData *value)
{
    if (code != 0x50023 || !value)
        return 0x20000012;
    *value = {};
    value->type = LtTypeShader;
    value->value.ptr = CurrentPipeline();
    return 0;
}

// Forgets the pipeline shader of an earlier run; the background is left as it was.
LtStatus ShaderInitialise()
{
    CurrentPipeline() = nullptr;
    return 0;
}

LtShader &CurrentBackground()
{
    static LtShader background = nullptr;
    return background;
}

} // namespace

LtStatus FakeShaderEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ShaderControlSet,
        .controlGet = ShaderControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 5},
        .initialise = ShaderInitialise,
        .name = "lishader",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtShader LiBackgroundGet(void)
{
    return CurrentBackground();
}

// Stores the pointer without taking a reference; null leaves no background.
LtStatus LiBackgroundSet(LtShader shader)
{
    CurrentBackground() = shader;
    return 0;
}

// The colour shader's "colour" when it has one, else the material's colour.
LtStatus LiMaterialGetAverageColour(LtMaterial material, double *colour)
{
    if (!material || !colour)
        return 0x20000012;
    // A scripted failure comes before any colour is read, so the caller's colour stays untouched.
    if (material->averageStatus)
        return material->averageStatus;
    LtData c{};
    if (material->shaders[0] && LiShaderGetArg(material->shaders[0], "colour", &c) == 0)
        std::copy(c.value.v, c.value.v + 3, colour);
    else
        std::copy(std::begin(material->colour), std::end(material->colour), colour);
    return 0;
}

// ---- Pipeline steps --------------------------------------------------------------

FakePipelineScript &FakePipeline()
{
    // One script for the whole process: its settings, log and counts last until a test resets
    // them.
    static FakePipelineScript script;
    return script;
}

namespace
{

LtStatus Step(const char *name)
{
    if (FakePipeline().logSteps)
        FakePipeline().steps.emplace_back(name);
    return 0;
}

// What begin stores in each saved value, so that end can tell them apart.
double SavedMark(size_t i)
{
    // Gives 0.5, 1.5, 2.5 and so on, which a double holds exactly, so LiPipelineEnd can compare
    // with ==.
    return 0.5 + double(i);
}

} // namespace

LtStatus LiPipelineBegin(RlShaderGlobals *globals, double *state)
{
    FakePipeline().begun = globals;
    // The caller's state must have room for kRlPipelineSavedCount values.
    for (size_t i = 0; i < kRlPipelineSavedCount; ++i)
        state[i] = SavedMark(i);
    return Step("begin");
}

LtStatus LiPipelineEnd(RlShaderGlobals *globals, const double *state)
{
    Step("end");
    bool matched = globals == FakePipeline().begun;
    for (size_t i = 0; i < kRlPipelineSavedCount; ++i)
        matched = matched && state[i] == SavedMark(i);
    // Counts once per call, however many values differ. A mismatch does not show in the status, so
    // a test has to look at unmatchedEnds.
    if (!matched)
        ++FakePipeline().unmatchedEnds;
    // With the globals forgotten, a second end without a new begin counts as unmatched.
    FakePipeline().begun = nullptr;
    return FakePipeline().endStatus;
}

LtStatus LiPipelineExecuteTextureSpace(RlShaderGlobals *)
{
    return Step("texture space");
}

LtStatus LiPipelineExecuteMaterialTextureSpace(RlShaderGlobals *)
{
    return Step("material texture space");
}

LtStatus LiPipelineExecuteDisplacement(RlShaderGlobals *globals)
{
    std::copy(FakePipeline().displaced, FakePipeline().displaced + 3, globals->N);
    return Step("displacement");
}

LtStatus LiPipelineInitialiseTransparency(RlShaderGlobals *)
{
    return Step("initialise transparency");
}

// An enquiry rather than a step, so it is not logged.
LtNat32 LiPipelineHasTransparency(RlShaderGlobals *)
{
    return FakePipeline().hasTransparency;
}

LtStatus LiPipelineExecuteTransparency(RlShaderGlobals *globals)
{
    globals->alpha = FakePipeline().coverage;
    return Step("transparency");
}

// Overwrites "Co", so it has to run before the foreground step: colour 1, 1, 1 and then foreground
// 0.25, 0, 0 gives 1.25, 1, 1, while in the other order the foreground would be lost.
LtStatus LiPipelineExecuteColour(RlShaderGlobals *globals)
{
    std::copy(FakePipeline().colour, FakePipeline().colour + 3, globals->Co);
    return Step("colour");
}

LtStatus LiPipelineExecuteReflectance(RlShaderGlobals *)
{
    return Step("reflectance");
}

LtStatus LiPipelineExecuteForeground(RlShaderGlobals *globals)
{
    for (int i = 0; i < 3; ++i)
        globals->Co[i] += FakePipeline().foreground[i];
    return Step("foreground");
}

// Nothing to prepare: the stand-in's shaders are evaluated as they are.
LtStatus LiMaterialReset(LtMaterial material)
{
    return material ? 0 : 0x40000012;
}

// The "reflectance kd" argument of the material's reflectance shader (class
// 0x50002), 0 without one.
double LiMaterialDiffuseReflectance(LtMaterial material)
{
    LtShader reflectance = material ? material->shaders[1] : nullptr;
    LtData kd{};
    if (!reflectance || LiShaderGetArg(reflectance, "reflectance kd", &kd) != 0)
        return 0;
    // Both number types are read through the double member; an argument of another type counts as
    // 0.
    return kd.type == LtTypeFloat || kd.type == LtTypeDouble ? kd.value.d : 0;
}

LtStatus LiShadingEvalPatchColour(LtMaterial material, void *, LtInt32 count, void **vertices, double *,
                                  double *colour)
{
    // The vertices must be there, but neither their contents nor the normal affects the answer.
    if (!material || !colour || count <= 0 || !vertices)
        return 0x40000012;
    for (int i = 0; i < 3; ++i)
        colour[i] = material->colour[i];
    return 0;
}
