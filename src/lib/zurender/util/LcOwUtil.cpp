// Conversions and comparisons of materials and shaders between the scene
// model, the OpenGL drawing layer and the rendering kit.
#include "util/LcOwUtil.h"

#include "lishaddb.h"
#include "lishader.h"
#include "lisesman.h"

#include "appearance/ZuglMaterial.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "state/LcOpState.h"
#include "unit/LcOaUnit.h"
#include "vector/LcLVecTypes.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaShaderArg.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Builds and updates the kit's shaders and materials from two sources, the drawing layer's
// ZuglMaterial and the scene model's descriptions, and moves vectors and points in and out of
// LtData. MakeMaterial runs MakeShader for the described classes, and MakeShader turns arguments
// into typed values with ArgData and falls back on Clamped when the kit refuses one.
// UpdateMaterial compares two materials class by class, mostly through UpdateShader, and answers
// with a bit mask of what differed. Shaders made on the way are destroyed here once set, while
// returned shaders and materials are left to the caller. The component is the only state shared
// between calls.
LcUComponent s_component;

// The kit's parameter enquiries of a shader argument: whether it has a
// range, its base type, its (minimum, maximum) flags and its limits.
constexpr LtNat32 kEnquireRangeKind = 0x9B0001, kEnquireBaseType = 0x9B0002, kEnquireFlags = 0x9B0004,
                  kEnquireLimits = 0x9B0005;
// The range kind of a one-component range.
constexpr LtNat32 kSingleRange = 1;
// A light entity's switch word: bit 1 set means off.
constexpr LtNat32 kLightSwitch = 0x70C001, kLightOffBit = 1;

// Used for message texts only. A class not listed gives an empty string, never null, so it can go
// straight into a %s.
const char *ClassName(unsigned shaderClass)
{
    switch (shaderClass) {
    case kRlColourClass:
        return "colour";
    case kRlReflectanceClass:
        return "reflectance";
    case kRlTransparencyClass:
        return "transparency";
    case kRlDisplacementClass:
        return "displacement";
    case kRlTextureSpaceClass:
        return "texture space";
    case 0x50007:
        return "background";
    default:
        return "";
    }
}

const char *TypeName(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
        return "int32";
    case LtTypeNat32:
        return "nat32";
    case LtTypeFloat:
        return "float";
    case LtTypeEnum:
        return "enum";
    case LtTypeBoolean:
        return "boolean";
    case LtTypeColour:
        return "colour";
    case LtTypeVector:
        return "vector";
    case LtTypePoint:
        return "point";
    case LtTypeString:
        return "string";
    default:
        return "unknown";
    }
}

const char *ShaderName(LtShader shader)
{
    // Stays null when there is no shader or the kit reports no name; the empty string returned
    // then keeps the strcmp calls of UpdateShader and UpdateMaterial valid.
    const char *name = nullptr;
    if (shader)
        LiShaderEnquire(shader, nullptr, &name, nullptr, nullptr);
    return name ? name : "";
}

// The scene model's argument as the kit's typed value.
LtData ArgData(const LcOaShaderArg &arg)
{
    LtData d{};
    // The scene model's kind is used unchanged as the kit's type code, so the two enumerations
    // must keep equal values. A kind not listed below keeps its type and a zeroed value.
    d.type = arg.m_kind;
    switch (arg.m_kind) {
    case LcOaShaderArg::eINT:
        d.value.i32 = arg.m_int;
        break;
    case LcOaShaderArg::eNAT:
    case LcOaShaderArg::eENUM:
    case LcOaShaderArg::eBOOLEAN:
        d.value.n32 = arg.m_nat;
        break;
    case LcOaShaderArg::eFLOAT:
        d.value.d = arg.m_float;
        break;
    case LcOaShaderArg::eCOLOR:
    case LcOaShaderArg::eVECTOR:
    case LcOaShaderArg::ePOINT:
        std::memcpy(d.value.v, arg.m_triple, sizeof arg.m_triple);
        break;
    case LcOaShaderArg::eSTRING:
        // Borrowed, not copied: the value may be used only while arg lives and its string is
        // unchanged.
        d.value.str = arg.m_string.c_str();
        break;
    default:
        break;
    }
    return d;
}

// value brought into the argument's one-component range of the kit, when
// it has one and the value lies outside it; false otherwise.
bool Clamped(LtShader shader, const char *name, const LtData &value, LtData *out)
{
    LtData kind{}, base{}, flags{}, limits{};
    // A failed enquiry, a range of another kind or a missing flag or limit array means there is
    // nothing to clamp to, and the caller then reports the original refusal.
    if (LiShaderParameterEnquire(shader, name, kEnquireRangeKind, &kind) != 0 ||
        kind.value.n32 != kSingleRange ||
        LiShaderParameterEnquire(shader, name, kEnquireBaseType, &base) != 0 ||
        LiShaderParameterEnquire(shader, name, kEnquireFlags, &flags) != 0 ||
        LiShaderParameterEnquire(shader, name, kEnquireLimits, &limits) != 0 || !flags.value.ptr ||
        !limits.value.ptr)
        return false;
    const auto *has = static_cast<const LtBoolean *>(flags.value.ptr);
    // The range's base type and the value's type must both be float, because the limits are read
    // as an array of that type; a mixed pair falls through to false.
    if (base.value.n32 == LtTypeFloat && value.type == LtTypeFloat) {
        const auto *bound = static_cast<const double *>(limits.value.ptr);
        *out = value;
        // With limits 0 and 1 and both flags set, 1.5 becomes 1 and -2 becomes 0, while 0.5 gives
        // false. A limit whose flag is clear is ignored, so without the maximum flag 1.5 also
        // gives false.
        if (has[0] && value.value.d < bound[0])
            out->value.d = bound[0];
        else if (has[1] && value.value.d > bound[1])
            out->value.d = bound[1];
        else
            return false;
        return true;
    }
    if (base.value.n32 == LtTypeInt32 && value.type == LtTypeInt32) {
        const auto *bound = static_cast<const LtInt32 *>(limits.value.ptr);
        *out = value;
        // The integer form of the same test; a value equal to a limit counts as inside and gives
        // false.
        if (has[0] && value.value.i32 < bound[0])
            out->value.i32 = bound[0];
        else if (has[1] && value.value.i32 > bound[1])
            out->value.i32 = bound[1];
        else
            return false;
        return true;
    }
    return false;
}

// The material's shader of a class (its texture space for that class).
LtShader MaterialShader(LtMaterial material, LtNat32 shaderClass)
{
    return shaderClass == kRlTextureSpaceClass ? LiMaterialGetTextureSpace(material)
                                               : LiMaterialGetShader(material, shaderClass);
}

// Texture spaces have their own pair of kit calls, so the class has to be passed even though the
// other call takes only the shader. A result of 0 means success, as MakeMaterial tests it.
LtStatus SetMaterialShader(LtMaterial material, LtNat32 shaderClass, LtShader shader)
{
    return shaderClass == kRlTextureSpaceClass ? LiMaterialSetTextureSpace(material, shader)
                                               : LiMaterialSetShader(material, shader);
}

void SetReal(LtShader shader, const char *name, double value)
{
    const LtData d = RlDataReal(value, LtTypeFloat);
    LiShaderSetArg(shader, name, &d);
}

void SetTriple(LtShader shader, const char *name, LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    // v must point to three doubles; type alone tells the kit whether they are a colour, a vector
    // or a point.
    std::memcpy(d.value.v, v, 3 * sizeof(double));
    LiShaderSetArg(shader, name, &d);
}

} // namespace

int LcOwUtil::Initialise()
{
    if (s_component.Initialise("LcOwMaterialDict", nullptr))
        LcUError::Initialise();
    return s_component.IsInitialised();
}

int LcOwUtil::Terminate()
{
    // The result is the state after the call, so 0 means the component is down; this differs from
    // LcOwTextureSpaceDict::Terminate(), where 1 reports the shutdown.
    s_component.Terminate();
    return s_component.IsInitialised();
}

int LcOwUtil::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOwUtil::GetComponent()
{
    return &s_component;
}

unsigned LcOwUtil::ConvertMaterial(const ZuglMaterial *material, _LtMaterial *target, int vertexColours)
{
    if (!material || !target)
        return 0;
    // With vertex colours the "base" shader is used and the diffuse colour is not passed on;
    // otherwise "plain" carries the diffuse colour.
    LtShader colour = LiShaderCreate(kRlColourClass, vertexColours ? "base" : "plain");
    if (colour) {
        if (!vertexColours) {
            const ZuglVec3f &d = material->GetDiffuse();
            const double rgb[3] = {d.x, d.y, d.z};
            LiShaderSetColour(colour, rgb);
        }
        LiMaterialSetShader(target, colour);
        // The material has been given the shader, so this method's own handle is released; the
        // same pairing is repeated for the reflectance and coverage shaders.
        LiShaderDestroy(colour);
    }
    if (LtShader plastic = LiShaderCreate(kRlReflectanceClass, "plastic")) {
        const ZuglVec3f &s = material->GetSpecular();
        const double rgb[3] = {s.x, s.y, s.z};
        SetTriple(plastic, "specular colour", LtTypeColour, rgb);
        SetReal(plastic, "specular factor", material->GetShininess());
        SetReal(plastic, "diffuse factor", 1.0);
        SetReal(plastic, "ambient factor", 1.0);
        LiMaterialSetShader(target, plastic);
        LiShaderDestroy(plastic);
    }
    const double transparency = material->GetTransparency();
    // At exactly 0 no coverage shader is made. Coverage is the complement of transparency, so 0.25
    // becomes a coverage of 0.75.
    if (transparency != 0) {
        if (LtShader coverage = LiShaderCreate(kRlTransparencyClass, "plain coverage")) {
            SetReal(coverage, "coverage", 1.0 - transparency);
            LiMaterialSetShader(target, coverage);
            LiShaderDestroy(coverage);
        }
    }
    return 0;
}

_LtMaterial *LcOwUtil::ConvertMaterial(const ZuglMaterial *material, int vertexColours)
{
    LtMaterial out = LiMaterialCreate();
    // A null source still yields a new material, just without converted shaders, since the other
    // overload returns at once. Null comes back only when the kit could not create one.
    if (out)
        ConvertMaterial(material, out, vertexColours);
    return out;
}

unsigned LcOwUtil::UpdateShader(_LtShader *source, _LtShader *destination, int scaleAware, int testOnly)
{
    // Two null shaders also count as the same, which lets UpdateMaterial pass classes that neither
    // material uses.
    if (source == destination)
        return eSAME;
    if (!source || !destination)
        return eSHADER;
    // Arguments are comparable only between shaders of one name, so a different name is reported
    // as a different shader and destination is left untouched.
    if (std::strcmp(ShaderName(source), ShaderName(destination)) != 0)
        return eSHADER;
    LtNat32 count = 0;
    const char *const *names = nullptr;
    // Bit 2 of the comparison's result is treated as a difference that copying arguments cannot
    // settle, so it ends the update before the names are looked at.
    if (LiShaderCompare(source, destination, &count, &names) & 2)
        return eSHADER;
    if (count == 0 || !names)
        return eSAME;
    // A change of scale alone is told apart from other changes. If only "scale" differs and
    // scaleAware is set, the result is eSCALE; if "scale" and a second argument differ, it is
    // eARGUMENTS.
    const unsigned result = count == 1 && scaleAware && std::strcmp(names[0], "scale") == 0
                                ? unsigned(eSCALE)
                                : unsigned(eARGUMENTS);
    // The result is already fixed at this point, so a test run gives the same answer as a real one
    // and merely skips the copying.
    if (!testOnly) {
        // The kit's list is overwritten by the next comparison: copy the
        // names first.
        const std::vector<std::string> differing(names, names + count);
        for (const std::string &name : differing) {
            LtData value{};
            // An argument that cannot be read from source is skipped, and destination keeps its
            // own value for it.
            if (LiShaderGetArg(source, name.c_str(), &value) == 0)
                LiShaderSetArg(destination, name.c_str(), &value);
        }
    }
    return result;
}

unsigned LcOwUtil::UpdateMaterial(_LtMaterial *source, _LtMaterial *destination, int testOnly)
{
    struct ClassBits
    {
        LtNat32 shaderClass;
        int scaleAware;
        unsigned shader, arguments, scale;
    };
    // Ties each shader class to the mask bits it can raise. Classes with a scale bit of 0 also
    // have scaleAware 0, so eSCALE cannot arise for them and be lost.
    static constexpr ClassBits kClasses[] = {
        {kRlColourClass, 1, eCOLOUR_SHADER, eCOLOUR_ARGUMENTS, eCOLOUR_SCALE},
        {kRlReflectanceClass, 0, eREFLECTANCE_SHADER, eREFLECTANCE_ARGUMENTS, 0},
        {kRlTransparencyClass, 1, eTRANSPARENCY_SHADER, eTRANSPARENCY_ARGUMENTS, eTRANSPARENCY_SCALE},
        {kRlDisplacementClass, 0, eDISPLACEMENT_SHADER, eDISPLACEMENT_ARGUMENTS, 0},
        {kRlTextureSpaceClass, 0, eTEXTURE_SPACE_SHADER, eTEXTURE_SPACE_ARGUMENTS, 0},
    };
    // Two null materials are equal and give 0. With just one null there is nothing to compare or
    // change, so the shader bits of the five classes are reported together.
    if (!source || !destination)
        return source == destination ? 0
                                     : eCOLOUR_SHADER | eREFLECTANCE_SHADER | eTRANSPARENCY_SHADER |
                                           eDISPLACEMENT_SHADER | eTEXTURE_SPACE_SHADER;
    unsigned mask = 0;
    for (const ClassBits &c : kClasses) {
        LtShader from = MaterialShader(source, c.shaderClass),
                 to = MaterialShader(destination, c.shaderClass);
        unsigned result = eSAME;
        // UpdateShader suffices when nothing may be changed or when both shaders share a name and
        // can be brought level by arguments. A shader with another name, or none on one side, goes
        // to the replacing branch.
        if (testOnly || from == to || (from && to && std::strcmp(ShaderName(from), ShaderName(to)) == 0)) {
            result = UpdateShader(from, to, c.scaleAware, testOnly);
        } else {
            result = eSHADER;
            if (from) {
                // Destination gets a copy of its own, so later argument changes to one material's
                // shader do not reach the other's.
                if (LtShader copy = LiShaderCopy(from)) {
                    SetMaterialShader(destination, c.shaderClass, copy);
                    LiShaderDestroy(copy);
                }
            } else if (c.shaderClass == kRlTextureSpaceClass) {
                LiMaterialSetTextureSpace(destination, nullptr);
            }
        }
        if (result == eSHADER)
            mask |= c.shader;
        else if (result == eARGUMENTS)
            mask |= c.arguments;
        else if (result == eSCALE)
            mask |= c.scale;
    }
    return mask;
}

// Only a shader the kit cannot create gives null. A refused argument is reported and passed over,
// so the shader comes back with the arguments that could be set, and the caller must destroy it.
_LtShader *LcOwUtil::MakeShader(const LcOaShader &description, unsigned shaderClass)
{
    LtShader shader = LiShaderCreate(shaderClass, description.GetName());
    if (!shader) {
        LcUError::Post(LcUError::eERROR, GetComponent(), "Can't create %s shader \"%s\"",
                       ClassName(shaderClass), description.GetName());
        return nullptr;
    }
    for (const LcOaShaderArg *arg : description.GetArgs()) {
        if (!arg)
            continue;
        const LtData value = ArgData(*arg);
        // The value is tried as it stands first; the range is looked up only after a refusal.
        if (LiShaderSetArg(shader, arg->m_name.c_str(), &value) == 0)
            continue;
        LtData clamped{};
        // A clamped value counts only if the kit then accepts it, and is reported as a warning.
        // When there was no range to clamp to, or the second attempt fails too, the message is an
        // error.
        if (Clamped(shader, arg->m_name.c_str(), value, &clamped) &&
            LiShaderSetArg(shader, arg->m_name.c_str(), &clamped) == 0)
            LcUError::Post(LcUError::eWARNING, GetComponent(),
                           "Fixed out of range argument \"%s\" (%s) for %s shader \"%s\"",
                           arg->m_name.c_str(), TypeName(value.type), ClassName(shaderClass),
                           description.GetName());
        else
            LcUError::Post(LcUError::eERROR, GetComponent(),
                           "Can't set argument \"%s\" to a %s for %s shader \"%s\"", arg->m_name.c_str(),
                           TypeName(value.type), ClassName(shaderClass), description.GetName());
    }
    return shader;
}

// Picks a name by class and sets no arguments, so the shader has the kit's own argument values.
// The caller owns the result.
_LtShader *LcOwUtil::MakeDefaultShader(unsigned shaderClass)
{
    const char *name = nullptr;
    switch (shaderClass) {
    case kRlColourClass:
        name = "plain";
        break;
    case kRlReflectanceClass:
        name = "plastic";
        break;
    case kRlTextureSpaceClass:
        name = "arbitrary plane";
        break;
    case kRlTransparencyClass:
    case kRlDisplacementClass:
    case 0x50007:
        name = "none";
        break;
    default:
        break;
    }
    return LiShaderCreate(shaderClass, name);
}

_LtMaterial *LcOwUtil::MakeMaterial(const LcOaVistrelMaterial &description)
{
    LtMaterial material = LiMaterialCreate();
    if (!material)
        return nullptr;
    struct Slot
    {
        LcOaVistrelMaterial::ShaderClass slot;
        LtNat32 shaderClass;
    };
    // Pairs the scene model's slots with the kit's classes, whose values are separate; a new class
    // needs an entry here to be converted.
    static constexpr Slot kSlots[] = {{LcOaVistrelMaterial::eCOLOR, kRlColourClass},
                                      {LcOaVistrelMaterial::eDISPLACEMENT, kRlDisplacementClass},
                                      {LcOaVistrelMaterial::eREFLECTANCE, kRlReflectanceClass},
                                      {LcOaVistrelMaterial::eTEXTURE_SPACE, kRlTextureSpaceClass},
                                      {LcOaVistrelMaterial::eTRANSPARENCY, kRlTransparencyClass}};
    for (const Slot &s : kSlots) {
        const LcOaShader *d = description.GetShader(s.slot);
        if (!d)
            continue;
        LtShader shader = MakeShader(*d, s.shaderClass);
        // MakeShader has already posted the error, so the class is left out and the others still
        // go in.
        if (!shader)
            continue;
        if (SetMaterialShader(material, s.shaderClass, shader) != 0)
            LcUError::Post(LcUError::eERROR, GetComponent(), "Can't add %s shader to material entity",
                           ClassName(s.shaderClass));
        // Runs whether or not the material took the shader, so a failed add does not leak it.
        LiShaderDestroy(shader);
    }
    return material;
}

// The component largest in size picks the axis and its sign is kept; reference is a fixed axis at
// right angles to it. For (-0.9, 0.3, 0.3) the axis is (-1, 0, 0) and the reference (0, 1, 0).
void LcOwUtil::ClosestAxis(const LcLUnitVec3f &direction, LcLUnitVec3f *axis, LcLUnitVec3f *reference)
{
    const double a = std::fabs(direction[0]), b = std::fabs(direction[1]), c = std::fabs(direction[2]);
    auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    if (a > b && a > c) {
        axis->SetValue(sign(direction[0]), 0, 0);
        reference->SetValue(0, 1, 0);
    } else if (b > a && b > c) {
        axis->SetValue(0, sign(direction[1]), 0);
        reference->SetValue(1, 0, 0);
    } else {
        axis->SetValue(0, 0, sign(direction[2]));
        reference->SetValue(1, 0, 0);
    }
}

void LcOwUtil::SetVector(const LcLVec3f &v, LtData *data)
{
    data->type = LtTypeVector;
    for (int i = 0; i < 3; ++i)
        data->value.v[i] = v[i];
}

void LcOwUtil::GetVector(const LtData &data, LcLVec3f *v)
{
    // The type is not checked, so data must already hold three doubles in value.v.
    v->SetValue(data.value.v[0], data.value.v[1], data.value.v[2]);
}

void LcOwUtil::GetUnitVector(const LtData &data, LcLUnitVec3f *v)
{
    // Stored vectors need not have length 1, so the components are normalised on the way out.
    v->SetAndNormalize(data.value.v[0], data.value.v[1], data.value.v[2]);
}

void LcOwUtil::SetPoint(const LcLPos3f &p, LtData *data)
{
    data->type = LtTypePoint;
    for (int i = 0; i < 3; ++i)
        data->value.v[i] = p[i];
}

void LcOwUtil::GetPoint(const LtData &data, LcLPos3f *p)
{
    p->SetValue(data.value.v[0], data.value.v[1], data.value.v[2]);
}

void LcOwUtil::SetDoublePoint(const LcLPos3f &p, LtData *data)
{
    // The kit's double-precision point (type 42).
    data->type = 42;
    for (int i = 0; i < 3; ++i)
        data->value.v[i] = p[i];
}

void LcOwUtil::GetDoublePoint(const LtData &data, LcLPos3f *p)
{
    // Both kinds of point keep their coordinates in value.v and GetPoint ignores the type, so one
    // reader serves both.
    GetPoint(data, p);
}

void LcOwUtil::SetShaderVector(_LtShader *shader, const char *argument, const LcLVec3f &v)
{
    LtData d{};
    SetVector(v, &d);
    LiShaderSetArg(shader, argument, &d);
}

void LcOwUtil::GetShaderVector(_LtShader *shader, const char *argument, LcLVec3f *v)
{
    LtData d{};
    // The status is not looked at; d starts zeroed, so if the kit writes nothing the caller
    // receives a zero vector.
    LiShaderGetArg(shader, argument, &d);
    GetVector(d, v);
}

void LcOwUtil::GetShaderUnitVector(_LtShader *shader, const char *argument, LcLUnitVec3f *v)
{
    LtData d{};
    LiShaderGetArg(shader, argument, &d);
    GetUnitVector(d, v);
}

void LcOwUtil::SetShaderPoint(_LtShader *shader, const char *argument, const LcLPos3f &p)
{
    LtData d{};
    SetPoint(p, &d);
    LiShaderSetArg(shader, argument, &d);
}

void LcOwUtil::GetShaderPoint(_LtShader *shader, const char *argument, LcLPos3f *p)
{
    LtData d{};
    LiShaderGetArg(shader, argument, &d);
    GetPoint(d, p);
}

double LcOwUtil::UnitScale(LcOpState *state, const LcOaPathLink *link)
{
    // A null state, or a path without a unit partition, gives a scale of 1.0 and so leaves lengths
    // as they are. Otherwise the factor leads from the partition's linear units to metres.
    const LcOaPartition *partition = state ? state->PathToUnitPartition(link) : nullptr;
    if (!partition)
        return 1.0;
    return LcOaUnit::ScaleFactor(static_cast<LcOaUnit::Linear>(partition->GetLinearUnits()),
                                 LcOaUnit::eMETRES);
}

int LcOwUtil::IsLightOn(_LtEntity *light)
{
    LtData word{};
    // Bit 2 in the result makes the light count as off whatever the word holds. Otherwise only the
    // lowest bit matters: a word of 0 or 2 is on, 1 or 3 is off.
    if (LiEntityGetVariable(light, kLightSwitch, &word) & 2)
        return 0;
    return (word.value.n32 & kLightOffBit) ? 0 : 1;
}

_LtEntity *LcOwUtil::CopyEntity(_LtEntity *entity, void *name)
{
    // A null entity gives null without calling the kit. name arrives untyped and is passed on as a
    // C string, so it must point to one if it is not null.
    return entity ? LiEntityCopy(entity, static_cast<const char *>(name)) : nullptr;
}
