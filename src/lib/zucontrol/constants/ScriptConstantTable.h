// ScriptConstantTable: the value of every enumeration constant of the
// automation model, and of the kernel's plug-in types, by the constant's
// name exactly as scripts spell it. The table is compiled in and never
// changes; a lookup walks it in order and answers the first equal name
// (byte by byte, case-sensitive, whole name).
//
// Beside it stands one value check per enumeration. Every check accepts
// every value: setters that store an enumeration value keep whatever they
// are given, so whoever uses a stored value range-checks it before it
// indexes a table or reaches the kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "error/LcOcomErr.h"
#include "variant/LcAuBstr.h"

struct ScriptConstant
{
    const char *name;
    std::int32_t value;
};

struct ScriptConstantGroup
{
    const char *name; // empty for the plug-in types
    std::size_t first;
    std::size_t count;
};

class ScriptConstantTable
{
public:
    // The value out of a name that is not found.
    static constexpr std::int32_t kNotFound = -999;

    // Found: true and the constant's value; else false and kNotFound.
    static bool Lookup(const char *name, std::int32_t *value);
    static bool Lookup(const char *name, std::size_t length, std::int32_t *value);
    // The value of a name a script passes (a BSTR); error 508 when no
    // constant has that name.
    static std::int32_t GetEnum(BSTR name);

    static const ScriptConstant *Constants(std::size_t *count);
    static const ScriptConstantGroup *Groups(std::size_t *count);
};

// The value checks, one per enumeration in the table's order.
inline bool IsValidFileAsType(std::int32_t)
{
    return true;
}
inline bool IsValidPublishFlags(std::int32_t)
{
    return true;
}
inline bool IsValidSearchMode(std::int32_t)
{
    return true;
}
inline bool IsValidURLDisplayType(std::int32_t)
{
    return true;
}
inline bool IsValidLinearUnits(std::int32_t)
{
    return true;
}
inline bool IsValidAngularUnits(std::int32_t)
{
    return true;
}
inline bool IsValidUtilObjType(std::int32_t)
{
    return true;
}
inline bool IsValidStdName(std::int32_t)
{
    return true;
}
inline bool IsValidFindCondition(std::int32_t)
{
    return true;
}
inline bool IsValidAnimSmoothing(std::int32_t)
{
    return true;
}
inline bool IsValidSavedViewType(std::int32_t)
{
    return true;
}
inline bool IsValidParadigm(std::int32_t)
{
    return true;
}
inline bool IsValidLighting(std::int32_t)
{
    return true;
}
inline bool IsValidRenderStyle(std::int32_t)
{
    return true;
}
inline bool IsValidObjectType(std::int32_t)
{
    return true;
}
inline bool IsValidProjection(std::int32_t)
{
    return true;
}
inline bool IsValidPluginType(std::int32_t)
{
    return true;
}
inline bool IsValidCaps(std::int32_t)
{
    return true;
}
inline bool IsValidExportStatus(std::int32_t)
{
    return true;
}
inline bool IsValidFileAction(std::int32_t)
{
    return true;
}
inline bool IsValidCollidorTestStatus(std::int32_t)
{
    return true;
}
inline bool IsValidCollidorTestToleranceType(std::int32_t)
{
    return true;
}
inline bool IsValidCollidorTestIntersectionMethod(std::int32_t)
{
    return true;
}
inline bool IsValidTestResultStatus(std::int32_t)
{
    return true;
}
inline bool IsValidClipPlaneAlignment(std::int32_t)
{
    return true;
}
inline bool IsValidNavigationMode(std::int32_t)
{
    return true;
}
inline bool IsValidSelectionBehaviour(std::int32_t)
{
    return true;
}
inline bool IsValidPickFlags(std::int32_t)
{
    return true;
}
inline bool IsValidAnimationCmd(std::int32_t)
{
    return true;
}
inline bool IsValidAnimCmdFlags(std::int32_t)
{
    return true;
}
inline bool IsValidCameraMode(std::int32_t)
{
    return true;
}
inline bool IsValidVertexProperty(std::int32_t)
{
    return true;
}
inline bool IsValidCanTake(std::int32_t)
{
    return true;
}
inline bool IsValidCollidorIgnore(std::int32_t)
{
    return true;
}
inline bool IsValidTextureSpaceMapping(std::int32_t)
{
    return true;
}
inline bool IsValidShaderClass(std::int32_t)
{
    return true;
}
inline bool IsValidApplyFlags(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeTextFormat(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeIcon(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeTop(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeBottom(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeNameMode(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeGroupMode(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeTextFormatMode(std::int32_t)
{
    return true;
}
inline bool IsValidSelTreeIconMode(std::int32_t)
{
    return true;
}
inline bool IsValidCollidorTestType(std::int32_t)
{
    return true;
}
