// Units: conversion, transform rescaling, printing and parsing of lengths and
// angles, and the localised names of units and notations.
#include "unit/LcOaUnit.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "error/LcUComponent.h"
#include "matrix/LcLMatrix3f.h"
#include "name/LcOaName.h"
#include "object/LcOaBase.h"
#include "string/LcUCLocale.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "transform/LcLTransform3f.h"
#include "unit/LcOaUnitProps.h"
#include "value/LcOaData.h"

namespace
{

// Converts, prints and parses lengths and angles, and maps units and formats to localised names
// and back. Length conversion divides two entries of kMetres. PrettyPrint splits a value into
// whole units and a fraction; the one-argument ParseInput looks for the same abbreviations to pick
// a parser, while the other ParseInput reads C-locale numbers with fixed unit words. The name
// functions share s_names, which SetupNames fills on first use and Terminate frees, so Terminate
// must not run while one of them is at work.
LcUComponent s_component;

// The length of each linear unit in metres; every conversion derives from it.
const double kMetres[LcOaUnit::eNUM_LINEAR] = {1.0,    0.01,     0.001,    0.3048,    0.0254,      0.9144,
                                               1000.0, 1609.344, 0.000001, 0.0000254, 0.0000000254};

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Indexed by LcOaUnit::Linear like kMetres, so a new unit needs an entry at the same position in
// both tables.
const char *const kLinearAbbrevKeys[LcOaUnit::eNUM_LINEAR] = {
    "LcOaUnitMetresAbbrev",     "LcOaUnitCentimetresAbbrev", "LcOaUnitMillimetresAbbrev",
    "LcOaUnitFeetAbbrev",       "LcOaUnitInchesAbbrev",      "LcOaUnitYardsAbbrev",
    "LcOaUnitKilometresAbbrev", "LcOaUnitMilesAbbrev",       "LcOaUnitMicrometresAbbrev",
    "LcOaUnitMilsAbbrev",       "LcOaUnitMicroInchesAbbrev"};
const char *const kDegreesAbbrevKey = "LcOaUnitDegreesAbbrev";
const char *const kRadiansAbbrevKey = "LcOaUnitRadiansAbbrev";
const char *const kMinutesAbbrevKey = "LcOaUnitMinutesAbbrev";

// The cached names, in this order.
enum NameIndex
{
    // The eleven plain linear names come first and in the order of LcOaUnit::Linear, because
    // UnitFormatToStr uses the number of a decimal unit directly as an index. Inserting a name
    // among them would shift the names of the units after it.
    eNAME_METRES,
    eNAME_CENTIMETRES,
    eNAME_MILLIMETRES,
    eNAME_FEET,
    eNAME_INCHES,
    eNAME_YARDS,
    eNAME_KILOMETRES,
    eNAME_MILES,
    eNAME_MICROMETRES,
    eNAME_MILS,
    eNAME_MICRO_INCHES,
    eNAME_FEET_INCHES,
    eNAME_FEET_INCHES_FRACTIONS,
    eNAME_INCHES_FRACTIONS,
    eNAME_YARDS_FEET_INCHES_FRACTIONS,
    eNAME_MILES_YARDS_FEET_INCHES_FRACTIONS,
    eNAME_DEGREES,
    eNAME_RADIANS,
    eNAME_DEGREES_MINUTES_SECONDS,
    eNUM_NAMES
};

// Indexed by NameIndex, so both lists must keep the same order. A key also supplies the name
// itself when LcOaName has no override for it.
const char *const kNameKeys[eNUM_NAMES] = {"LcOaUnitMetres",
                                           "LcOaUnitCentimetres",
                                           "LcOaUnitMillimetres",
                                           "LcOaUnitFeet",
                                           "LcOaUnitInches",
                                           "LcOaUnitYards",
                                           "LcOaUnitKilometres",
                                           "LcOaUnitMiles",
                                           "LcOaUnitMicrometres",
                                           "LcOaUnitMils",
                                           "LcOaUnitMicroInches",
                                           "LcOaUnitFeetInches",
                                           "LcOaUnitFeetInchesFractions",
                                           "LcOaUnitInchesFractions",
                                           "LcOaUnitYardsFeetInchesFractions",
                                           "LcOaUnitMilesYardsFeetInchesFractions",
                                           "LcOaUnitDegrees",
                                           "LcOaUnitRadians",
                                           "LcOaUnitDegreesMinutesSeconds"};

// Held while s_names is created or deleted. The name functions read the array after SetupNames has
// released the lock.
std::mutex s_names_lock;
LcUWideStringBuffer *s_names = nullptr;

// The order in which StrToUnitFormat compares the linear names.
struct LinearNameEntry
{
    NameIndex m_name;
    LcOaUnit::Linear m_unit;
    LcOaUnit::LinearDisplayFormat m_format;
};
// If two localised names happen to be the same text, the earlier entry decides the unit and
// format.
const LinearNameEntry kLinearNameOrder[] = {
    {eNAME_METRES, LcOaUnit::eMETRES, LcOaUnit::eDECIMAL},
    {eNAME_CENTIMETRES, LcOaUnit::eCENTIMETRES, LcOaUnit::eDECIMAL},
    {eNAME_MILLIMETRES, LcOaUnit::eMILLIMETRES, LcOaUnit::eDECIMAL},
    {eNAME_FEET, LcOaUnit::eFEET, LcOaUnit::eDECIMAL},
    {eNAME_FEET_INCHES, LcOaUnit::eFEET, LcOaUnit::eFEET_DECIMAL_INCHES},
    {eNAME_FEET_INCHES_FRACTIONS, LcOaUnit::eFEET, LcOaUnit::eFEET_INCHES_FRACTIONS},
    {eNAME_INCHES, LcOaUnit::eINCHES, LcOaUnit::eDECIMAL},
    {eNAME_INCHES_FRACTIONS, LcOaUnit::eINCHES, LcOaUnit::eINCHES_FRACTIONS},
    {eNAME_YARDS, LcOaUnit::eYARDS, LcOaUnit::eDECIMAL},
    {eNAME_YARDS_FEET_INCHES_FRACTIONS, LcOaUnit::eYARDS, LcOaUnit::eYARDS_FEET_INCHES_FRACTIONS},
    {eNAME_MILES, LcOaUnit::eMILES, LcOaUnit::eDECIMAL},
    {eNAME_MILES_YARDS_FEET_INCHES_FRACTIONS, LcOaUnit::eMILES, LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS},
    {eNAME_KILOMETRES, LcOaUnit::eKILOMETRES, LcOaUnit::eDECIMAL},
    {eNAME_MICROMETRES, LcOaUnit::eMICROMETRES, LcOaUnit::eDECIMAL},
    {eNAME_MILS, LcOaUnit::eMILS, LcOaUnit::eDECIMAL},
    {eNAME_MICRO_INCHES, LcOaUnit::eMICRO_INCHES, LcOaUnit::eDECIMAL},
};

// Typed unit words, first match wins.
struct InputUnit
{
    const char *m_text;
    LcOaUnit::Linear m_unit;
};
// ParseInputUnit accepts a prefix, so "mm" has to stand before "m": otherwise "5mm" would be read
// as 5 metres with an "m" left over.
const InputUnit kInputUnits[] = {{"cm", LcOaUnit::eCENTIMETRES}, {"mm", LcOaUnit::eMILLIMETRES},
                                 {"ft", LcOaUnit::eFEET},        {"in", LcOaUnit::eINCHES},
                                 {"'", LcOaUnit::eFEET},         {"m", LcOaUnit::eMETRES},
                                 {"\"", LcOaUnit::eINCHES}};

int IsLinear(int unit)
{
    // Takes an int so that a decoded number can be tested before it is cast to the enum and used
    // as a table index.
    return unit >= 0 && unit < LcOaUnit::eNUM_LINEAR;
}

// Truncation toward zero as an int; NaN gives 0 and values beyond the int
// range saturate, so absurd input prints absurd numbers instead of
// converting out of range.
int TruncInt(double x)
{
    // NaN is the only value that differs from itself. It is handled here because casting it, or a
    // value outside the int range, is undefined in C++.
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would not give an int constant.
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(x);
}

// The numerator trunc((x − trunc(x)) × p) of the fraction of x.
int FractionNumerator(double x, int p)
{
    // The result is cut, not rounded: 9.6 with p = 16 gives 0.6 × 16 = 9.6 and so 9. A negative x
    // gives a negative or zero numerator, so callers pass the absolute value.
    return TruncInt((x - std::trunc(x)) * p);
}

// " num/den", reduced by halving while the numerator is even.
void AppendFraction(int num, int p, LcUWideStringBuffer *out)
{
    int c = 1;
    // For 12 with p = 16 the loop halves twice, leaving num = 3 and c = 4, and the denominator
    // becomes 16 / 4, which prints " 3/4". The precision is expected to be a power of two, since c
    // is divided out of it as an integer. The limit on c keeps the doubling within an int.
    while (num != 0 && num % 2 == 0 && c < (1 << 29)) {
        num /= 2;
        c *= 2;
    }
    int den = c < 2 ? p : p / c;
    LcUWideStringBuffer text;
    text.Format(LcUWideLiteral(u" %d/%d"), num, den);
    out->Append(text.GetString());
}

void AppendInt(int value, const LcUWideStringBuffer &abbrev, int space, LcUWideStringBuffer *out)
{
    LcUWideStringBuffer text;
    // A buffer without a string is printed as empty text, so %s does not get a null pointer.
    text.Format(space ? LcUWideLiteral(u" %d%s").Get() : LcUWideLiteral(u"%d%s").Get(), value,
                abbrev.GetString() ? abbrev.GetString() : LcUWideLiteral(u"").Get());
    out->Append(text.GetString());
}

void LinearAbbrev(LcOaUnit::Linear unit, LcUWideStringBuffer *out)
{
    // Emptied first because GetUnitAbbreviation leaves the buffer as it was for a unit outside the
    // table.
    out->SetString(LcUWideLiteral(u"").Get());
    LcOaUnit::GetUnitAbbreviation(unit, LcOaUnit::eDECIMAL, out);
}

void Abbrev(const char *key, LcUWideStringBuffer *out)
{
    // Abbreviations have no built-in text. Without an override the result is empty, so printing
    // adds no suffix and FindAbbrev does not find the unit in typed text.
    if (!LcOaName::GetOverride(key, out))
        out->SetString(LcUWideLiteral(u"").Get());
}

// Where a non-empty abbreviation first occurs in text, or null.
const unsigned short *FindAbbrev(const unsigned short *text, const LcUWideStringBuffer &abbrev)
{
    // An abbreviation that is not set must not count as found, since ParseInput chooses its parser
    // by what is found here.
    if (abbrev.IsNull() || abbrev.IsEmpty())
        return nullptr;
    return LcUWideString::Find(text, abbrev.GetString());
}

// A float from the start of text as the user text parser reads it; 0 when
// none.
double ReadFloat(const unsigned short *text)
{
    LcOaData data;
    if (!data.FromString(text, LcOaData::eTYPE_FLOAT))
        return 0.0;
    return data.GetFloat();
}

// An integer as _wtoi reads it: blanks, a sign, digits; 0 when none;
// saturated to the int range.
int ReadInt(const unsigned short *text)
{
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    int negative = 0;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long long v = 0;
    // Once v reaches 2^40 further digits are passed over without being added. That is far outside
    // the int range, so the clamp below still gives the limit, and the long long cannot overflow
    // however many digits follow.
    for (; *text >= '0' && *text <= '9'; ++text)
        if (v < 1LL << 40)
            v = v * 10 + (*text - '0');
    if (negative)
        v = -v;
    return v > 2147483647LL ? 2147483647 : v < -2147483648LL ? -2147483647 - 1 : static_cast<int>(v);
}

// A C-locale number from the start of text: its value and the number of
// units it took (0 when there is none).
int ReadCNumber(const unsigned short *text, double *value)
{
    // The copy has one char for each unit of the source and stops at the first non-ASCII one, so
    // the distance strtod_l covers is also the count in the original text: "2.5m" gives 2.5 and 3.
    // The C locale keeps the point as decimal separator whatever the user's locale.
    std::string narrow;
    for (const unsigned short *p = text; *p != 0 && *p < 0x80; ++p)
        narrow.push_back(static_cast<char>(*p));
    char *end = nullptr;
    *value = strtod_l(narrow.c_str(), &end, LcUCLocale::Get());
    return static_cast<int>(end - narrow.c_str());
}

} // namespace

// ---------------------------------------------------------------------------
// Component and names

int LcOaUnit::Initialise()
{
    if (s_component.Initialise("LcOaUnit", "zumodel unit/LcOaUnit.cpp")) {
        LcOaBase::Initialise();
        LcOaData::Initialise();
        LcOaName::Initialise();
    }
    return 1;
}

int LcOaUnit::Terminate()
{
    if (s_component.Terminate()) {
        {
            // The inner block releases the lock before the other components are stopped.
            std::lock_guard<std::mutex> hold(s_names_lock);
            delete[] s_names;
            // Back to null so that SetupNames builds the names afresh after a restart.
            s_names = nullptr;
        }
        // Stopped in the reverse of the order in which Initialise started them.
        LcOaName::Terminate();
        LcOaData::Terminate();
        LcOaBase::Terminate();
    }
    return 1;
}

int LcOaUnit::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOaUnit::SetupNames()
{
    // The test for existing names is made under the lock, so of several threads arriving together
    // one builds the array and the others wait and then find it.
    std::lock_guard<std::mutex> hold(s_names_lock);
    if (s_names != nullptr)
        return;
    s_names = new LcUWideStringBuffer[eNUM_NAMES];
    for (int i = 0; i < eNUM_NAMES; ++i)
        if (!LcOaName::GetOverride(kNameKeys[i], &s_names[i]))
            s_names[i].SetFromMultiString(kNameKeys[i]);
}

// ---------------------------------------------------------------------------
// Conversion

double LcOaUnit::ScaleFactor(Linear from, Linear to)
{
    // An unknown unit gives 1, which leaves a value unchanged and keeps the index inside kMetres.
    if (from == to || !IsLinear(from) || !IsLinear(to))
        return 1.0;
    // Multiplying by this converts a value: feet to inches is 0.3048 / 0.0254, or 12.
    return kMetres[from] / kMetres[to];
}

double LcOaUnit::ScaleFactor(Angular from, Angular to)
{
    if (from == eDEGREES && to == eRADIANS)
        return kDegreesToRadians;
    if (from == eRADIANS && to == eDEGREES)
        return kRadiansToDegrees;
    return 1.0;
}

void LcOaUnit::ChangeTransformUnits(LcLTransform3f *t, Linear a, Linear b, Linear c, Linear d)
{
    // The factor from c to a is multiplied by the one from b to d. With a and c both metres, b
    // feet and d inches, s is 1 × 12 = 12. If a equals b and c equals d, the two factors cancel
    // and the scale is 1 apart from rounding.
    double s = ScaleFactor(c, a) * ScaleFactor(b, d);
    LcLMatrix3f scale;
    scale.MakeScale(LcLVec3f(s, s, s));
    // The trait can be given as uniform because the same s is used on all three axes.
    t->MultRightMat3(scale, LcLTransform3f::eUNIFORM_SCALE);
}

// ---------------------------------------------------------------------------
// Abbreviations and names

void LcOaUnit::GetUnitAbbreviation(Linear unit, LinearDisplayFormat, LcUWideStringBuffer *out)
{
    if (IsLinear(unit))
        Abbrev(kLinearAbbrevKeys[unit], out);
}

void LcOaUnit::GetUnitAbbreviation(Angular unit, AngularDisplayFormat format, LcUWideStringBuffer *out)
{
    if (unit == eDEGREES && (format == eANGULAR_DECIMAL || format == eDEGREES_MINUTES_SECONDS))
        Abbrev(kDegreesAbbrevKey, out);
    else if (unit == eRADIANS)
        Abbrev(kRadiansAbbrevKey, out);
}

void LcOaUnit::UnitFormatToStr(Linear unit, LinearDisplayFormat format, LcUWideStringBuffer *out)
{
    SetupNames();
    // Stays -1 for a unit outside the table, and out is then left as it was.
    int name = -1;
    switch (unit) {
    case eFEET:
        // A format that does not belong to the unit falls back to the plain name, as when feet
        // come with eINCHES_FRACTIONS. The same holds for inches, yards and miles below.
        name = format == eFEET_DECIMAL_INCHES     ? eNAME_FEET_INCHES
               : format == eFEET_INCHES_FRACTIONS ? eNAME_FEET_INCHES_FRACTIONS
                                                  : eNAME_FEET;
        break;
    case eINCHES:
        name = format == eINCHES_FRACTIONS ? eNAME_INCHES_FRACTIONS : eNAME_INCHES;
        break;
    case eYARDS:
        name = format == eYARDS_FEET_INCHES_FRACTIONS ? eNAME_YARDS_FEET_INCHES_FRACTIONS : eNAME_YARDS;
        break;
    case eMILES:
        name = format == eMILES_YARDS_FEET_INCHES_FRACTIONS ? eNAME_MILES_YARDS_FEET_INCHES_FRACTIONS
                                                            : eNAME_MILES;
        break;
    default:
        if (IsLinear(unit))
            name = unit; // the decimal units' names share their numbers
        break;
    }
    if (name >= 0)
        out->SetString(s_names[name].GetString());
}

void LcOaUnit::UnitFormatToStr(Angular unit, AngularDisplayFormat format, LcUWideStringBuffer *out)
{
    SetupNames();
    if (unit == eRADIANS)
        out->SetString(s_names[eNAME_RADIANS].GetString());
    else if (unit == eDEGREES)
        out->SetString(
            s_names[format == eDEGREES_MINUTES_SECONDS ? eNAME_DEGREES_MINUTES_SECONDS : eNAME_DEGREES]
                .GetString());
}

// Reverses UnitFormatToStr by comparing text with the same cached names. When nothing matches it
// returns 0 with *format already set to eDECIMAL and *unit untouched.
int LcOaUnit::StrToUnitFormat(const unsigned short *text, Linear *unit, LinearDisplayFormat *format)
{
    SetupNames();
    *format = eDECIMAL;
    for (const LinearNameEntry &entry : kLinearNameOrder) {
        if (LcUWideString::Equal(text, s_names[entry.m_name].GetString())) {
            *unit = entry.m_unit;
            *format = entry.m_format;
            return 1;
        }
    }
    return 0;
}

int LcOaUnit::StrToUnitFormat(const unsigned short *text, Angular *unit, AngularDisplayFormat *format)
{
    SetupNames();
    *format = eANGULAR_DECIMAL;
    if (LcUWideString::Equal(text, s_names[eNAME_RADIANS].GetString())) {
        *unit = eRADIANS;
        return 1;
    }
    if (LcUWideString::Equal(text, s_names[eNAME_DEGREES].GetString())) {
        *unit = eDEGREES;
        return 1;
    }
    if (LcUWideString::Equal(text, s_names[eNAME_DEGREES_MINUTES_SECONDS].GetString())) {
        *unit = eDEGREES;
        *format = eDEGREES_MINUTES_SECONDS;
        return 1;
    }
    return 0;
}

void LcOaUnit::EncodeLinearNameEnum(Linear unit, LcUStringBuffer *out)
{
    LcOaName::MakeEnumName("LcOaUnitLinearEnum", unit, out);
}

int LcOaUnit::DecodeLinearNameEnum(const char *name, Linear *unit)
{
    int value = -1;
    LcUStringBuffer prefix;
    // The name must decode, carry the prefix that EncodeLinearNameEnum writes, and hold a number
    // within the tables, because the unit will be used to index them. Otherwise *unit is not
    // written.
    if (!LcOaName::DecodeEnumName(name, &value, &prefix) || !prefix.Equal("LcOaUnitLinearEnum") ||
        !IsLinear(value))
        return 0;
    *unit = static_cast<Linear>(value);
    return 1;
}

// ---------------------------------------------------------------------------
// Printing

void LcOaUnit::PrettyPrint(double value, Linear unit, const LcOaUnitProps &props, LcUWideStringBuffer *out,
                           int appendUnit)
{
    const int p = props.m_fractional_precision;
    const int n = props.m_decimal_places;
    LcUWideStringBuffer feet, inches, yards, miles;
    LinearAbbrev(eFEET, &feet);
    LinearAbbrev(eINCHES, &inches);
    LcUWideStringBuffer text;
    int num = 0;
    int leading = 0;
    // Only eDECIMAL looks at unit. The compound formats take value as already being in their
    // leading unit, so a caller must pass feet for the feet formats, yards for the yards format
    // and so on.
    switch (props.m_linear_display_format) {
    case eDECIMAL:
        // This case writes to out directly and returns, because the formatted number carries its
        // own sign and must not go through the sign step at the end.
        out->FormatLocalizedFloat(value, n, 1);
        if (appendUnit) {
            LcUWideStringBuffer abbrev;
            LinearAbbrev(unit, &abbrev);
            out->Append(abbrev.GetString() ? abbrev.GetString() : LcUWideLiteral(u"").Get());
        }
        return;
    case eFEET_DECIMAL_INCHES: {
        leading = TruncInt(value);
        double i = Convert(std::fabs(value - std::trunc(value)), eFEET, eINCHES);
        LcUWideStringBuffer inch;
        inch.FormatLocalizedFloat(i, n, std::fabs(value) < 1.0);
        AppendInt(leading, feet, 0, &text);
        text.Append(LcUWideLiteral(u" "));
        text.Append(inch.GetString());
        break;
    }
    case eFEET_INCHES_FRACTIONS: {
        leading = TruncInt(value);
        // The remainder is made positive before it is converted, leaving the sign to the leading
        // number. For 5.8 feet with p = 16, leading is 5, x is 0.8 × 12 = 9.6, and the fraction is
        // trunc(0.6 × 16) = 9, so 5 feet, 9 inches and 9/16 are printed.
        double x = Convert(std::fabs(value - std::trunc(value)), eFEET, eINCHES);
        AppendInt(leading, feet, 0, &text);
        AppendInt(TruncInt(x), inches, 1, &text);
        num = FractionNumerator(x, p);
        break;
    }
    case eINCHES_FRACTIONS:
        leading = TruncInt(value);
        AppendInt(leading, inches, 0, &text);
        // Without the absolute value, -2.5 would give a negative numerator and the num > 0 test
        // below would drop its fraction. With p = 8 it gives 4, printed as 1/2.
        num = FractionNumerator(std::fabs(value), p);
        break;
    case eYARDS_FEET_INCHES_FRACTIONS: {
        LinearAbbrev(eYARDS, &yards);
        leading = TruncInt(value);
        double x = Convert(std::fabs(value - std::trunc(value)), eYARDS, eFEET);
        // Each step converts just the fraction left by the one before: 2.6 yards leaves 0.6 × 3 =
        // 1.8 feet, and the 0.8 becomes 9.6 inches. The miles case below adds one more step of the
        // same kind.
        double z = Convert(x - std::trunc(x), eFEET, eINCHES);
        AppendInt(leading, yards, 0, &text);
        AppendInt(TruncInt(x), feet, 1, &text);
        AppendInt(TruncInt(z), inches, 1, &text);
        num = FractionNumerator(z, p);
        break;
    }
    case eMILES_YARDS_FEET_INCHES_FRACTIONS: {
        LinearAbbrev(eYARDS, &yards);
        LinearAbbrev(eMILES, &miles);
        leading = TruncInt(value);
        double y = Convert(std::fabs(value - std::trunc(value)), eMILES, eYARDS);
        double f = Convert(y - std::trunc(y), eYARDS, eFEET);
        double i = Convert(f - std::trunc(f), eFEET, eINCHES);
        AppendInt(leading, miles, 0, &text);
        AppendInt(TruncInt(y), yards, 1, &text);
        AppendInt(TruncInt(f), feet, 1, &text);
        AppendInt(TruncInt(i), inches, 1, &text);
        num = FractionNumerator(i, p);
        break;
    }
    default:
        // An unknown format leaves out unchanged.
        return;
    }
    // num is 0 when nothing is left over or when the precision is 0, and no fraction is printed
    // then.
    if (num > 0)
        AppendFraction(num, p, &text);
    // Only the leading number carries the sign; a leading 0 cannot show it.
    if (leading == 0 && value < 0.0)
        out->SetString(LcUWideLiteral(u"-").Get());
    else
        out->SetString(LcUWideLiteral(u"").Get());
    out->Append(text.GetString());
}

void LcOaUnit::PrettyPrint(double value, Angular unit, const LcOaUnitProps &props, LcUWideStringBuffer *out,
                           int appendUnit)
{
    const int n = props.m_decimal_places;
    switch (props.m_angular_display_format) {
    case eANGULAR_DECIMAL:
        out->FormatLocalizedFloat(value, n, 1);
        break;
    case eDEGREES_MINUTES_SECONDS: {
        int d = TruncInt(value);
        // 12.51 gives 0.51 × 60 = 30.6, so 30 minutes, and the remaining 0.6 × 60 gives 36
        // seconds. The value is taken to be in degrees here, whatever unit says.
        double m_exact = (value - std::trunc(value)) * 60.0;
        int m = TruncInt(m_exact);
        double s = std::fabs((m_exact - std::trunc(m_exact)) * 60.0);
        LcUWideStringBuffer seconds;
        seconds.FormatLocalizedFloat(s, n, d == 0 && m == 0);
        LcUWideStringBuffer text;
        text.Format(LcUWideLiteral(u"%d\u00B0%d'%s"), d, m, seconds.GetString());
        out->SetString(d == 0 && value < 0.0 ? LcUWideLiteral(u"-").Get() : LcUWideLiteral(u"").Get());
        out->Append(text.GetString());
        break;
    }
    default:
        return;
    }
    if (appendUnit) {
        LcUWideStringBuffer abbrev;
        // GetUnitAbbreviation writes nothing for a unit it does not know, so the buffer is given
        // empty text beforehand.
        abbrev.SetString(LcUWideLiteral(u"").Get());
        GetUnitAbbreviation(unit, static_cast<AngularDisplayFormat>(props.m_angular_display_format), &abbrev);
        out->Append(abbrev.GetString());
    }
}

// ---------------------------------------------------------------------------
// Parsing

int LcOaUnit::ParseInputUnit(const unsigned short *text, Linear *unit, const unsigned short **rest)
{
    if (text == nullptr)
        return 0;
    for (const InputUnit &entry : kInputUnits) {
        // Compares the start of text with the word, and i ends up as the number of units matched.
        // The end of text differs from every character of a word, so the loop stops there and does
        // not read beyond it. Since a prefix is enough, "inches" matches "in" and leaves "ches" in
        // *rest.
        int i = 0;
        for (; entry.m_text[i] != 0; ++i) {
            unsigned short c = text[i];
            // Only A to Z are folded, so "CM" and "cm" are the same in every locale.
            if (c >= 'A' && c <= 'Z')
                c = static_cast<unsigned short>(c - 'A' + 'a');
            if (c != static_cast<unsigned char>(entry.m_text[i]))
                break;
        }
        if (entry.m_text[i] == 0) {
            *unit = entry.m_unit;
            if (rest != nullptr)
                *rest = text + i;
            return 1;
        }
    }
    return 0;
}

LcOaUnit::ParseStatus LcOaUnit::ParseInput(const unsigned short *text, double *value, Linear *unit,
                                           const unsigned short **rest)
{
    if (text == nullptr || *text == 0)
        return ParseFailed;
    double first = 0.0;
    // No blanks are skipped between a number and its unit, so "5 cm" counts as a number without a
    // unit.
    int used = ReadCNumber(text, &first);
    *value = first;
    if (used == 0)
        return ParseFailed;
    const unsigned short *p = text + used;
    if (*p == 0) {
        if (rest != nullptr)
            *rest = p;
        return ParseNumber;
    }
    Linear first_unit;
    // Text after the number that is not a unit word still gives ParseNumber. *unit is set only
    // when ParseNumberUnit is returned.
    if (!ParseInputUnit(p, &first_unit, &p))
        return ParseNumber;
    *unit = first_unit;
    double total = first;
    // Adds further number and unit pairs, converted to the first unit: 5'6" is 5 feet plus 6
    // inches, or 5.5 in feet. A pair has to be complete to count, so in 5'6 the loop stops with a
    // total of 5 and *rest at the 6. Each round takes at least one digit and a unit word, so the
    // loop ends.
    while (*p != 0) {
        double next = 0.0;
        int taken = ReadCNumber(p, &next);
        Linear next_unit;
        const unsigned short *after = nullptr;
        if (taken == 0 || !ParseInputUnit(p + taken, &next_unit, &after))
            break;
        total += Convert(next, next_unit, first_unit);
        p = after;
    }
    *value = total;
    if (rest != nullptr)
        *rest = p;
    return ParseNumberUnit;
}

double LcOaUnit::ParseInput(const unsigned short *text)
{
    if (text == nullptr)
        return 0.0;
    LcUWideStringBuffer degrees, feet, yards, miles;
    Abbrev(kDegreesAbbrevKey, &degrees);
    // Degrees are tested first because their printed form has a ' for minutes, which could also be
    // the abbreviation for feet.
    if (FindAbbrev(text, degrees))
        return ParseDegreesMinutesSeconds(text);
    LinearAbbrev(eFEET, &feet);
    LinearAbbrev(eYARDS, &yards);
    LinearAbbrev(eMILES, &miles);
    // Inches need no test of their own: text holding only inches is a plain number or fraction,
    // and the parser below ignores the suffix.
    if (FindAbbrev(text, feet) || FindAbbrev(text, yards) || FindAbbrev(text, miles))
        return ParseFeetInches(text);
    return ParseDecimalOrFraction(text);
}

double LcOaUnit::ParseFeetInches(const unsigned short *text)
{
    LcUWideStringBuffer feet, yards, miles;
    LinearAbbrev(eFEET, &feet);
    LinearAbbrev(eYARDS, &yards);
    LinearAbbrev(eMILES, &miles);
    const unsigned short *mi = FindAbbrev(text, miles);
    const unsigned short *yd = FindAbbrev(text, yards);
    const unsigned short *ft = FindAbbrev(text, feet);
    const unsigned short *after_mi = mi ? mi + miles.GetLength() : nullptr;
    const unsigned short *after_yd = yd ? yd + yards.GetLength() : nullptr;
    const unsigned short *after_ft = ft ? ft + feet.GetLength() : nullptr;
    // The result is in the largest unit found, which is the unit the compound formats of
    // PrettyPrint expect. The caller is not told which one it was.
    Linear result = mi ? eMILES : yd ? eYARDS : ft ? eFEET : eINCHES;
    double sum = 0.0;
    if (mi)
        sum += Convert(ReadFloat(text), eMILES, result);
    // Each number is read from just behind the next larger unit present, or from the start of text
    // if there is none. The parts must therefore come in the order miles, yards, feet, inches.
    if (yd)
        sum += Convert(ReadFloat(after_mi ? after_mi : text), eYARDS, result);
    if (ft)
        sum += Convert(ReadFloat(after_yd ? after_yd : after_mi ? after_mi : text), eFEET, result);
    // What follows the last of the larger units is taken as inches. With "ft" and "in" as
    // abbreviations, "5ft 9in 9/16" gives 5 + 9.5625 / 12, about 5.797 feet.
    const unsigned short *inch = after_ft ? after_ft : after_yd ? after_yd : after_mi ? after_mi : text;
    sum += Convert(ParseDecimalOrFraction(inch), eINCHES, result);
    return sum;
}

double LcOaUnit::ParseDecimalOrFraction(const unsigned short *text)
{
    if (text == nullptr)
        return 0.0;
    // Leading blanks have to go, because the first space found further down is taken as the gap
    // between the whole number and its fraction.
    while (*text == ' ')
        ++text;
    LcOaData number;
    if (!number.FromString(text, LcOaData::eTYPE_FLOAT))
        return 0.0;
    double value = number.GetFloat();
    const unsigned short *space = LcUWideString::Find(text, LcUWideLiteral(u" "));
    if (space == nullptr)
        return value;
    int numerator = ReadInt(space);
    const unsigned short *slash = LcUWideString::Find(space, LcUWideLiteral(u"/"));
    // Without a slash or a positive numerator there is no fraction, and the number already read is
    // the result.
    if (slash == nullptr || numerator <= 0)
        return value;
    int denominator = ReadInt(slash + 1);
    // Also keeps a missing or zero denominator, which ReadInt gives as 0, out of the division.
    if (denominator <= 0)
        return value;
    // "5 3/4" gives 5 + 0.75 = 5.75. The cast matters, since 3 / 4 in integers would be 0.
    return value + static_cast<double>(numerator) / denominator;
}

double LcOaUnit::ParseDegreesMinutesSeconds(const unsigned short *text)
{
    double degrees = ReadFloat(text);
    LcUWideStringBuffer degree_abbrev, minute_abbrev;
    Abbrev(kDegreesAbbrevKey, &degree_abbrev);
    Abbrev(kMinutesAbbrevKey, &minute_abbrev);
    const unsigned short *q = FindAbbrev(text, degree_abbrev);
    // Without a degree sign only the leading number counts.
    if (q == nullptr)
        return degrees;
    LcOaData minutes;
    if (!minutes.FromString(q + 1, LcOaData::eTYPE_FLOAT))
        return degrees;
    double seconds = 0.0;
    // The search starts at the degree sign, so a minute mark before it is not considered. If the
    // mark is absent, seconds stay 0.
    if (const unsigned short *r = FindAbbrev(q, minute_abbrev))
        seconds = ReadFloat(r + minute_abbrev.GetLength());
    // The printed form shows the sign on the degrees only (or on a leading
    // "-0"): minutes and seconds count toward zero with them.
    double sign = std::signbit(degrees) ? -1.0 : 1.0;
    // 12 degrees, 30 minutes and 36 seconds give 12 + (30 + 0.6) / 60 = 12.51. The sign comes from
    // signbit because a minus zero is not less than 0, so a comparison would turn minus 0 degrees
    // 30 minutes into +0.5.
    return degrees + sign * (std::fabs(minutes.GetFloat()) + std::fabs(seconds) / 60.0) / 60.0;
}
