#pragma once
// Readings and writings of a kit scenery shared by the scenery windows:
// its kind, its three-double vectors (scale, rotation, placement vector),
// bit fields, and the scenery an entity stands for.
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <cmath>
#include <cstring>

namespace LfScenery
{
// Kit entity types and the scenery's variables.
constexpr LtNat32 kSceneType = 8, kSceneryType = 9, kPartType = 10;
constexpr LtNat32 kKind = 0x908002, kScale = 0x90800C, kRotation = 0x90800D, kVector = 0x90800E,
                  kSizeMode = 0x90800B, kFlags = 0x90C001, kPartFlags = 0xA0C001, kSceneFlags = 0x80C001;
// The session's current scenery, read without an entity.
constexpr LtNat32 kCurrentScenery = 0xC08809;
constexpr LtNat32 kVectorType = 43, kEnumType = 5, kBitfieldType = 39;
// Notifications to a window's parent.
constexpr unsigned kPreviewMsg = 0xC0004, kEntityChangedMsg = 0xC0009;

inline bool IsOfType(_LtEntity *entity, LtNat32 type)
{
    return entity && LiEntityGetType(entity, nullptr) == type;
}

// A vector variable; false (v untouched) when it cannot be read or is no
// vector of three doubles.
inline bool Read3(_LtEntity *entity, LtNat32 code, double v[3])
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, code, &d) & 2) || d.type != kVectorType)
        return false;
    std::memcpy(v, d.value.v, 3 * sizeof(double));
    return true;
}

inline LtStatus Write3(_LtEntity *entity, LtNat32 code, const double v[3])
{
    LtData d{};
    d.type = kVectorType;
    std::memcpy(d.value.v, v, 3 * sizeof(double));
    return entity ? LiEntitySetVariable(entity, code, &d) : 2;
}

inline bool ReadWord(_LtEntity *entity, LtNat32 code, LtNat32 *out)
{
    LtData d{};
    if ((!entity && code != kCurrentScenery) || (LiEntityGetVariable(entity, code, &d) & 2))
        return false;
    *out = d.value.n32;
    return true;
}

inline LtStatus WriteWord(_LtEntity *entity, LtNat32 code, LtNat32 value, LtNat32 type)
{
    const LtData d = RlDataNat32(value, type);
    return entity ? LiEntitySetVariable(entity, code, &d) : 2;
}

// The session's current scenery, or none.
inline _LtEntity *CurrentScenery()
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, kCurrentScenery, &d) & 2)
        return nullptr;
    auto *scenery = static_cast<_LtEntity *>(d.value.ptr);
    return IsOfType(scenery, kSceneryType) ? scenery : nullptr;
}

// Whether an exchange's how word is one the windows follow (its low 12
// bits from 1024 to 3071).
inline bool FollowsExchange(unsigned how)
{
    const unsigned low = how & 0xFFF;
    return low >= 1024 && low <= 3071;
}
} // namespace LfScenery
