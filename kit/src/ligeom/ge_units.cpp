// The unit table: nine named length units with their factors to and from
// metres, kept in the collection "Rayloom Units" searched by unit code, and
// the current unit (metres) through which kit code scales lengths and areas.
#include "ge_vars.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

// A collectible named record: the collection reads the tag word, the code
// as search key 1 and the name.
struct RlUnit
{
    LtNat32 tag;
    LtNat32 code;
    char *name;
    LtNat32 unused;
    LtFloat length;
    LtFloat inverseLength;
    LtFloat area;
    LtFloat inverseArea;
};

constexpr LtNat32 kUnitTag = 0x1100;
constexpr LtNat32 kMetres = 6;
constexpr LtNat32 kCurrentUnit = 9;

// The stored factors, exactly as written: the inverse factors are rounded
// values, not exact reciprocals (miles 0.00062137).
struct UnitRow
{
    LtNat32 code;
    const char *name;
    double length, inverseLength, area, inverseArea;
};
constexpr UnitRow kUnits[] = {
    {0, "inches", 0.0254, 39.37007874, 0.00064516, 1550.0031},
    {1, "feet", 0.3048, 3.2808399, 0.09290304, 10.76391042},
    {2, "yards", 0.9144, 1.0936133, 0.83612736, 1.195990046},
    {3, "miles", 1609.344, 0.00062137, 2589988.110336, 3.861021585424e-07},
    {4, "millimetres", 0.001, 1000, 1e-06, 1000000},
    {5, "centimetres", 0.01, 100, 0.0001, 10000},
    {6, "metres", 1, 1, 1, 1},
    {7, "kilometres", 1000, 0.001, 1000000, 1e-06},
    {33, "application defined", 0, 0, 0, 0},
};

RlCollection *g_units = nullptr;
RlUnit *g_current = nullptr;
// The second unit choice of control 0x20040; none until one is chosen.
RlUnit *g_choice = nullptr;

LtStatus FreeUnit(void *element, int)
{
    auto *unit = static_cast<RlUnit *>(element);
    LiDeallocate(unit->name);
    LiDeallocate(unit);
    return 0;
}

LtStatus FindUnit(LtNat32 code, RlUnit **unit)
{
    *unit = nullptr;
    if (!g_units)
        return kRlGeomRefused;
    LtData key = RlDataNat32(code);
    LtNat32 position = 0;
    void *element = nullptr;
    LtStatus status = LiCollectionSearchBy(g_units, 1, &key, 0, &position, &element);
    *unit = static_cast<RlUnit *>(element);
    return status;
}

LtFloat *Scale(LtFloat *value, LtFloat RlUnit::*factor)
{
    if (value && g_current)
        *value *= g_current->*factor;
    return value;
}

} // namespace

LtStatus RlUnitsCreateTable()
{
    if (g_units)
        return kRlGeomRefused;
    g_units = LiCollectionCreate("Rayloom Units");
    if (!g_units)
        return kRlGeomRefused;
    for (const UnitRow &row : kUnits) {
        auto *unit = static_cast<RlUnit *>(LiAllocate(sizeof(RlUnit)));
        const size_t length = std::strlen(row.name) + 1;
        char *name = static_cast<char *>(LiAllocate(length));
        if (!unit || !name) {
            LiDeallocate(unit);
            LiDeallocate(name);
            RlUnitsDestroyTable();
            return kRlGeomNoMemory;
        }
        std::memcpy(name, row.name, length);
        *unit = RlUnit{kUnitTag, row.code, name, 0, row.length, row.inverseLength, row.area, row.inverseArea};
        LtStatus status = LiCollectionAddElement(g_units, unit);
        if (status & 2) {
            FreeUnit(unit, 0);
            RlUnitsDestroyTable();
            return status;
        }
    }
    LtStatus status = FindUnit(kMetres, &g_current);
    if (!g_current) {
        RlUnitsDestroyTable();
        return kRlGeomRefused | status;
    }
    return 0;
}

LtStatus RlUnitsDestroyTable()
{
    g_current = nullptr;
    g_choice = nullptr;
    if (!g_units)
        return 0;
    LtStatus status = LiCollectionDestroy(g_units, FreeUnit);
    g_units = nullptr;
    return status;
}

LtFloat *LiUnitsLinearScale(LtFloat *value)
{
    return Scale(value, &RlUnit::length);
}

LtFloat *LiUnitsInverseLinearScale(LtFloat *value)
{
    return Scale(value, &RlUnit::inverseLength);
}

LtFloat *LiUnitsSquareScale(LtFloat *value)
{
    return Scale(value, &RlUnit::area);
}

LtFloat *LiUnitsInverseSquareScale(LtFloat *value)
{
    return Scale(value, &RlUnit::inverseArea);
}

LtStatus LiUnitsGetArg(LtNat32 unit, LtNat32 which, LtNat32, LtData *out)
{
    if (!out)
        return kRlGeomRefused;
    RlUnit *found = nullptr;
    if (unit == kCurrentUnit) {
        found = g_current;
        if (!found)
            return kRlGeomRefused;
    } else {
        LtStatus status = FindUnit(unit, &found);
        if (!found)
            return status ? status : kRlGeomRefused;
    }
    if (which == 0 || which == 1) {
        out->type = LtTypeFloat;
        out->value.d = which == 0 ? found->length : found->inverseLength;
    }
    return 0;
}

// ---- The unit controls -------------------------------------------------------
// The scale control gives the application-defined unit its factors and makes
// it current; a scale below the smallest (or one whose square is not a
// finite number, which would give lengths or areas an infinite or empty
// factor) makes metres current
// and leaves the application-defined factors as they were.

namespace
{

constexpr LtNat32 kApplicationDefined = 33;
constexpr double kSmallestScale = 0.0001;

} // namespace

bool RlUnitsSetScale(double scale)
{
    RlUnit *unit = nullptr;
    if (scale >= kSmallestScale && std::isfinite(scale * scale))
        FindUnit(kApplicationDefined, &unit);
    if (!unit) {
        FindUnit(kMetres, &g_current);
        return false;
    }
    unit->length = scale;
    unit->inverseLength = 1 / scale;
    unit->area = scale * scale;
    unit->inverseArea = 1 / (scale * scale);
    g_current = unit;
    return true;
}

bool RlUnitsSetCurrent(LtNat32 code)
{
    RlUnit *unit = nullptr;
    FindUnit(code, &unit);
    if (!unit) {
        FindUnit(kMetres, &g_current);
        return false;
    }
    g_current = unit;
    return true;
}

LtNat32 RlUnitsCurrentCode()
{
    return g_current ? g_current->code : kMetres;
}

double RlUnitsCurrentLength()
{
    return g_current ? g_current->length : 1.0;
}

void RlUnitsSetChoice(LtNat32 code)
{
    g_choice = nullptr;
    if (code != kCurrentUnit)
        FindUnit(code, &g_choice);
}

LtNat32 RlUnitsChoiceCode()
{
    return g_choice && g_units ? g_choice->code : kCurrentUnit;
}
