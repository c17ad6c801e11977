// The light studio's interface shader. Its arguments are the settings the
// studio's panels and variables edit; its prepare entry turns them into an
// orientation, an intensity, a shadow resolution, a usage mask and the
// studio's flag word, and gives them to the studio named by the instance's
// "interface data".
#include "sn_listu.h"

#include "sn_light.h"
#include "sn_orien.h"
#include "st_cnstr.h"

#include <iterator>

// The compiled-shader constructor and the instance data of the shader
// database are parts of the kit built apart from the session manager; a
// program without them has no light studio shader.
LtStatus RlStConstruct(const RlStDeclaration &declaration) __attribute__((weak));
LI_EXPORT LtStatus RlShaderDataGetItem(void *data, LtNat32 kind, LtNat32 number, LtData *out)
    __attribute__((weak));
LI_EXPORT LtStatus RlShaderDataSetItem(void *data, LtNat32 kind, LtNat32 number, const LtData *value)
    __attribute__((weak));

namespace
{

constexpr LtStatus kNotAvailable = 0x20000012;
constexpr LtNat32 kInterfaceShaderClass = 0x8C0001, kStudioInterfaceClass = 0x8C0007;
constexpr LtNat32 kVersion = 0x07030300;
constexpr LtNat32 kTypeDoubleVector = 43, kTypeBounds = 44;

enum : LtNat32
{
    kShadows,
    kShadowType,
    kIntensityType,
    kIntensity,
    kOverrideResolution,
    kResolution,
    kFixedInWorld,
    kShowGeometry,
    kOverrideUsage,
    kUsage,
    kActiveOnly,
    kOrientation,
    kScaleType,
    kScale,
    kRotation,
    kOffset,
    kRealTimeShadows,
    kBounds,
    kInterfaceClass,
    kInterfaceData,
};

// Bits of the studio's flag word the switches give.
constexpr LtNat32 kFlagResolution = 0x4, kFlagActiveOnly = 0x8, kFlagFixedInWorld = 0x10,
                  kFlagIntensityType = 0x10000, kFlagRealTimeShadows = 0x20000, kFlagUsage = 0x80000;

LtData Item(void *data, LtNat32 index)
{
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v;
}

LtNat32 Word(void *data, LtNat32 index)
{
    return Item(data, index).value.n32;
}

// The user adjustments of the studio's placement; the orientation derives
// which of them are in use from their values before it is used.
void SetUserAdjustments(RlOrientation &o, const LtData &scale, const LtData &rotation, const LtData &offset)
{
    for (int i = 0; i < 3; ++i) {
        o.user_scale[i] = scale.value.v[i];
        o.user_rotation[i] = rotation.value.v[i];
        o.user_offset[i] = offset.value.v[i];
    }
    o.flags |= kRlOrientDeriveScale | kRlOrientDeriveRotation | kRlOrientDeriveOffset;
}

LtStatus SetFlags(void *data)
{
    LtData v = RlDataNat32(kStudioInterfaceClass, LtTypeNat32);
    return RlShaderDataSetItem(data, kRlStArgument, kInterfaceClass, &v);
}

LtStatus Prepare(void *data)
{
    auto *studio = static_cast<RlLightStudioRecord *>(Item(data, kInterfaceData).value.ptr);
    // The instance holds the placement's kinds and user adjustments; the
    // box fitted to the studio's bounds, a fixed frame and the stored
    // element its orientation was read with stay the studio's own (the
    // studio's copy keeps its reference to that element).
    RlOrientation orientation{};
    if (studio)
        orientation = studio->orientation;
    const LtNat32 kept = orientation.flags & (kRlOrientBoundsFixed | kRlOrientFrameFixed |
                                              kRlOrientBaseAligned | kRlOrientNoFitting);
    void *const element = orientation.archive_object;
    RlOrientationInitialise(&orientation, Word(data, kOrientation), Word(data, kScaleType));
    orientation.flags |= kept;
    orientation.archive_object = element;
    SetUserAdjustments(orientation, Item(data, kScale), Item(data, kRotation), Item(data, kOffset));
    // The enumerations' allowed values are already their bits.
    LtNat32 flags = Word(data, kShadows) | Word(data, kShadowType) | Word(data, kShowGeometry);
    const struct
    {
        LtNat32 argument, bit;
    } kSwitches[] = {{kIntensityType, kFlagIntensityType}, {kOverrideResolution, kFlagResolution},
                     {kActiveOnly, kFlagActiveOnly},       {kRealTimeShadows, kFlagRealTimeShadows},
                     {kFixedInWorld, kFlagFixedInWorld},   {kOverrideUsage, kFlagUsage}};
    for (const auto &s : kSwitches)
        if (Word(data, s.argument) == 1)
            flags |= s.bit;
    return RlLightStudioSetData(nullptr, studio, &orientation, Item(data, kIntensity).value.d,
                                Word(data, kResolution), Word(data, kUsage), flags);
}

// Evaluate and release have nothing to do: the shader never shades and
// owns nothing.
LtStatus EvaluateNothing(LtShaderPrototype, RlShaderGlobals *, void *)
{
    return 0;
}

LtStatus Nothing(void *)
{
    return 0;
}

LtData Vector(double x, double y, double z)
{
    LtData d{};
    d.type = kTypeDoubleVector;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

} // namespace

LtStatus RlLightStudioShaderRegister()
{
    if (!RlStConstruct || !RlShaderDataGetItem || !RlShaderDataSetItem)
        return kNotAvailable;
    static constexpr LtNat32 kShadowValues[] = {0, 1, 2}, kShadowTypes[] = {0, 64, 128}, kOnOff[] = {0, 1},
                             kGeometryValues[] = {0, 262144, 32}, kUsageBits[] = {0x7},
                             kAxisKinds[] = {0, 1, 2, 3, 4}, kScaleModes[] = {0, 1, 2, 3};
    static constexpr RlStRange kNotNegative = RlStAtLeast(0), kResolutionLimits = RlStBetween(0, 8000),
                               kResolutionUsual = RlStBetween(50, 2048), kScaleLimits = RlStAtLeast(1e-05),
                               kRotationLimits = RlStBetween(-180, 180);
    auto own = [](LtNat32 id, const char *name, LtData fallback) {
        return RlStArgument{
            .kind = RlStKind::Own, .id = id, .name = name, .fallback = fallback, .version = kVersion};
    };
    RlStArgument arguments[] = {
        own(23, "shadows", RlDataNat32(0, LtTypeEnum)),
        own(24, "shadow type", RlDataNat32(0, LtTypeEnum)),
        own(25, "intensity type", RlDataNat32(0, LtTypeEnum)),
        own(26, "intensity", RlDataReal(0, LtTypeDouble)),
        own(27, "override shadow resolution", RlDataNat32(0, LtTypeBoolean)),
        own(28, "shadow resolution", RlDataNat32(256, LtTypeNat32)),
        own(29, "fixed in world", RlDataNat32(0, LtTypeBoolean)),
        own(30, "show light geometry", RlDataNat32(0, LtTypeEnum)),
        own(31, "override usage", RlDataNat32(0, LtTypeBoolean)),
        own(32, "usage", RlDataNat32(7, LtTypeBitfield)),
        own(33, "active lights only", RlDataNat32(0, LtTypeBoolean)),
        own(34, "orientation", RlDataNat32(3, LtTypeEnum)),
        own(35, "scale type", RlDataNat32(3, LtTypeEnum)),
        own(36, "scale", Vector(1, 1, 1)),
        own(37, "rotation", Vector(0, 0, 0)),
        own(38, "offset", Vector(0, 0, 0)),
        own(39, "real-time shadows", RlDataNat32(0, LtTypeBoolean)),
        own(40, "bounds", LtData{.type = kTypeBounds, .value = {}}),
        own(20, "interface class", RlDataNat32(0, LtTypeNat32)),
        own(22, "interface data", RlDataPointer(nullptr)),
    };
    arguments[kShadows].limitValues = kShadowValues;
    arguments[kShadowType].limitValues = kShadowTypes;
    arguments[kIntensityType].limitValues = kOnOff;
    arguments[kIntensity].limits = &kNotNegative;
    arguments[kResolution].limits = &kResolutionLimits;
    arguments[kResolution].second = &kResolutionUsual;
    arguments[kShowGeometry].limitValues = kGeometryValues;
    arguments[kUsage].limitValues = kUsageBits;
    arguments[kOrientation].limitValues = kAxisKinds;
    arguments[kScaleType].limitValues = kScaleModes;
    arguments[kScale].limits = &kScaleLimits;
    arguments[kRotation].limits = &kRotationLimits;
    arguments[kInterfaceClass].flags = arguments[kInterfaceData].flags = 0x5;
    static_assert(std::size(arguments) == kInterfaceData + 1);
    return RlStConstruct({
        .shaderClass = kInterfaceShaderClass,
        .name = "light studio",
        .version = kVersion,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = EvaluateNothing,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = Nothing,
    });
}
