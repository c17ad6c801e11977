#pragma once
// LcOaUnit: the one place that knows the linear and angular units. It
// converts between them, rescales transforms from one unit to another, prints
// a length or an angle in a chosen notation (decimal, feet-inches with
// fractions, degrees-minutes-seconds), parses what a user typed, and gives
// each unit and notation its localised name and abbreviation.
//
// The unit numbers are stored in documents and preferences, so they never
// change. Names and abbreviations come from the localised string resources;
// the abbreviations drive both printing and parsing, so a text printed here
// reads back to the same value. An abbreviation the resources lack is empty
// and is never taken as found in a text.

class LcLTransform3f;
class LcOaUnitProps;
class LcUStringBuffer;
class LcUWideStringBuffer;

class LcOaUnit
{
public:
    enum Linear
    {
        eMETRES = 0,
        eCENTIMETRES = 1,
        eMILLIMETRES = 2,
        eFEET = 3,
        eINCHES = 4,
        eYARDS = 5,
        eKILOMETRES = 6,
        eMILES = 7,
        eMICROMETRES = 8,
        eMILS = 9,
        eMICRO_INCHES = 10,
        eNUM_LINEAR = 11
    };
    enum LinearDisplayFormat
    {
        eDECIMAL = 0,
        eFEET_DECIMAL_INCHES = 1,
        eFEET_INCHES_FRACTIONS = 2,
        eINCHES_FRACTIONS = 3,
        eYARDS_FEET_INCHES_FRACTIONS = 4,
        eMILES_YARDS_FEET_INCHES_FRACTIONS = 5
    };
    enum Angular
    {
        eDEGREES = 0,
        eRADIANS = 1
    };
    enum AngularDisplayFormat
    {
        eANGULAR_DECIMAL = 0,
        eDEGREES_MINUTES_SECONDS = 1
    };
    enum ParseStatus
    {
        ParseFailed = 0,
        ParseNumber = 1,    // a number without unit
        ParseNumberUnit = 2 // a number with a unit
    };

    // Counted component "LcOaUnit": starts LcOaBase, LcOaData and LcOaName;
    // the last Terminate also empties the cache of unit names.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // The number of `to` units in one `from` unit; 1 for equal units and
    // for units outside the tables.
    static double ScaleFactor(Linear from, Linear to);
    static double ScaleFactor(Angular from, Angular to);
    static double Convert(double value, Linear from, Linear to) { return value * ScaleFactor(from, to); }
    static double Convert(double value, Angular from, Angular to) { return value * ScaleFactor(from, to); }

    // Multiplies t on the right by a uniform scale of
    // ScaleFactor(c, a) × ScaleFactor(b, d), translation included.
    static void ChangeTransformUnits(LcLTransform3f *t, Linear a, Linear b, Linear c, Linear d);
    static void ChangeTransformLocalUnits(LcLTransform3f *t, Linear a, Linear b, Linear c)
    {
        ChangeTransformUnits(t, b, c, a, a);
    }
    static void ChangeTransformWorldUnits(LcLTransform3f *t, Linear a, Linear b, Linear c)
    {
        ChangeTransformUnits(t, a, a, b, c);
    }

    static void GetUnitAbbreviation(Linear unit, LinearDisplayFormat format, LcUWideStringBuffer *out);
    static void GetUnitAbbreviation(Angular unit, AngularDisplayFormat format, LcUWideStringBuffer *out);

    // Prints value in the props' display format. The compound formats take
    // the value in their leading unit (feet, inches, yards or miles); the
    // decimal format appends the abbreviation of `unit` when appendUnit is
    // set. A format outside the table leaves out unchanged.
    static void PrettyPrint(double value, Linear unit, const LcOaUnitProps &props, LcUWideStringBuffer *out,
                            int appendUnit);
    static void PrettyPrint(double value, Angular unit, const LcOaUnitProps &props, LcUWideStringBuffer *out,
                            int appendUnit);

    // A number with optional unit words ("3ft6in"); the whole is expressed in
    // the first unit. rest, when given, points where reading stopped.
    static ParseStatus ParseInput(const unsigned short *text, double *value, Linear *unit,
                                  const unsigned short **rest);
    // The typed unit word at the start of text ("cm", "mm", "ft", "in", "'",
    // "m", '"'); 1 when one was found.
    static int ParseInputUnit(const unsigned short *text, Linear *unit, const unsigned short **rest);
    // A value in the notation its abbreviations show: degrees-minutes-seconds,
    // miles-yards-feet-inches, or a decimal with an optional fraction.
    static double ParseInput(const unsigned short *text);

    // "LcOaUnitLinearEnum:<unit>", and back (units 0 to 10 only).
    static void EncodeLinearNameEnum(Linear unit, LcUStringBuffer *out);
    static int DecodeLinearNameEnum(const char *name, Linear *unit);

    // The localised name of a unit with its notation, and back (exact match).
    static void UnitFormatToStr(Linear unit, LinearDisplayFormat format, LcUWideStringBuffer *out);
    static void UnitFormatToStr(Angular unit, AngularDisplayFormat format, LcUWideStringBuffer *out);
    static int StrToUnitFormat(const unsigned short *text, Linear *unit, LinearDisplayFormat *format);
    static int StrToUnitFormat(const unsigned short *text, Angular *unit, AngularDisplayFormat *format);

    static int GetFractionalPrecisionPref() { return m_max_frac_prec; }

private:
    LcOaUnit() = delete;

    static double ParseFeetInches(const unsigned short *text);
    static double ParseDecimalOrFraction(const unsigned short *text);
    static double ParseDegreesMinutesSeconds(const unsigned short *text);
    static void SetupNames();

    static constexpr int m_max_frac_prec = 256;
};
