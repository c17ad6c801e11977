// The parameter record and its locale records. Internal to the kit: other
// code reads parameters through LiParameterEnquire.
#pragma once

#include "lisystem.h"

constexpr LtNat32 kRlParameterKind = 0x1120;

inline constexpr const char kRlArgLocaleName[] = "RLD:locale name";
inline constexpr const char kRlArgEnumNames[] = "RLD:enum names";
inline constexpr const char kRlArgBitfieldNames[] = "RLD:bitfield names";

// One locale's texts: its display name and the display names of the
// enumeration or bit-field values.
struct RlParameterLocale
{
    char *locale;
    char *displayName;
    char **names;
    LtNat32 count;
};

struct RlParameter
{
    // The collectible element's header: kind, id (the uid), name, version.
    uint32_t kind;
    uint32_t uid;
    char *name;
    uint32_t version;
    LtNat32 typeBits;
    LtNat32 type;
    LtData *defaultValue;
    RlParamConstraint *constraint4;
    RlParamConstraint *constraint3;
    // Ring of RlParameterLocale records, known by the last one added.
    RlGenericReference *locales;
    void *archiveObject;
    LtNat32 flags;
};
