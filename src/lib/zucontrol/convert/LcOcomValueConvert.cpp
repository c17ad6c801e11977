// Conversions of dates, property values, index paths, numeric arrays and
// matrices between automation and the kernel.
#include "convert/LcOcomValueConvert.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "container/LcUInt32Vector.h"
#include "matrix/LcLMatrix4f.h"
#include "name/LcOaName.h"
#include "state/LcOpState.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"
#include "variant/LcAuVariant.h"

namespace
{
// ApplyArrayBaseCommand is the one writer and the array builders read it through GetArrayBase, so
// a change shows only in arrays created afterwards. Being atomic, it needs no lock.
std::atomic<int> s_array_base{1};

// Years a DOS date can hold.
constexpr int kFirstDosYear = 1980;
// The packed year has seven bits, so 1980 + 127 is the last one.
constexpr int kLastDosYear = 2107;
constexpr long long kSecondsPerDay = 86400;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is taken to begin in March. January and February belong to the year before, which
    // puts a leap day at the very end and keeps it out of the month arithmetic.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted by 399 first to get the floor.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March counts as month 0 and February as 11. For 30 December the month is 9: (153 * 9 + 2) /
    // 5 = 275 days before the month, plus 29, gives day 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The subtraction makes 1970-01-01 day 0. That date has era 4, year 369 of the era and day
    // 306, so doe is 135080, and 4 * 146097 + 135080 = 719468.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Day 0 of a DATE (30 December 1899) in days from 1970-01-01.
const long long kDateEpoch = DaysFromCivil(1899, 12, 30);

// The packed form. In date, bits 0 to 4 hold the day, 5 to 8 the month and 9 to 15 the years since
// 1980. In time, bits 0 to 4 hold the seconds halved, 5 to 10 the minutes and 11 to 15 the hours.
struct DosDateTime
{
    unsigned date;
    unsigned time;
};

bool DosFromFields(const std::tm &t, DosDateTime *out)
{
    int year = t.tm_year + 1900;
    if (year < kFirstDosYear || year > kLastDosYear)
        return false;
    // tm_mon counts from 0 and the packed month from 1. 15 March 2024 becomes 15 + (3 << 5) + (44
    // << 9) = 22639.
    out->date = unsigned(t.tm_mday) | (unsigned(t.tm_mon + 1) << 5) | (unsigned(year - kFirstDosYear) << 9);
    // Halving drops the odd second: 59 is stored as 29 and read back as 58.
    out->time = unsigned(t.tm_sec / 2) | (unsigned(t.tm_min) << 5) | (unsigned(t.tm_hour) << 11);
    return true;
}

// The UTC time of a DOS date and time; false for fields out of range.
bool TimeFromDos(const DosDateTime &dos, std::time_t *out)
{
    unsigned sec = 2 * (dos.time & 0x1F), min = (dos.time >> 5) & 0x3F, hour = (dos.time >> 11) & 0x1F;
    unsigned day = dos.date & 0x1F, month = (dos.date >> 5) & 0x0F,
             year = ((dos.date >> 9) & 0x7F) + kFirstDosYear;
    // The bit fields can hold more than a clock or calendar allows (62 seconds, 63 minutes, hour
    // 31, month 15). The month must be checked here, before it indexes kDays.
    if (sec > 58 || min > 59 || hour > 23 || day < 1 || month < 1 || month > 12)
        return false;
    static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return false;
    *out = static_cast<std::time_t>(DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 +
                                    min * 60 + sec);
    return true;
}

// Reads element i of a VT_R4, VT_R8 or VT_VARIANT array as a double.
bool ElementAsDouble(VARTYPE vt, const void *data, std::size_t i, double *out)
{
    // vt must be the array's real element type, since it decides how data is cast; the callers
    // compare it with the array's own vt first.
    switch (vt) {
    case VT_R4:
        *out = static_cast<const float *>(data)[i];
        return true;
    case VT_R8:
        *out = static_cast<const double *>(data)[i];
        return true;
    case VT_VARIANT: {
        LcAuVariant d;
        // The element is converted into a temporary, so the caller's array keeps its own type and
        // value. One element that has no numeric form fails the whole conversion.
        if (FAILED(VariantChangeType(&d, static_cast<const VARIANT *>(data) + i, 0, VT_R8)))
            return false;
        *out = d.dblVal;
        return true;
    }
    default:
        return false;
    }
}

// A one-dimensional array's element count; false without readable bounds.
bool VectorCount(SAFEARRAY *array, std::int64_t *count)
{
    // The count is worked out in 64 bits because the distance between two 32-bit bounds can
    // overflow 32 bits. An empty array has its upper bound one below the lower, which gives 0 and
    // is accepted.
    std::int32_t lo = 0, hi = 0;
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lo)) ||
        FAILED(SafeArrayGetUBound(array, 1, &hi)))
        return false;
    *count = std::int64_t(hi) - lo + 1;
    return *count >= 0;
}

// A new vector of `count` doubles with the array base, stored in out.
bool DoublesToArray(const double *values, int count, VARIANT *out)
{
    // VariantInit releases nothing, so out must not hold a string or array that still needs
    // freeing.
    VariantInit(out);
    if (count < 0 || (count && !values))
        return false;
    SAFEARRAY *a = SafeArrayCreateVector(VT_R8, GetArrayBase(), static_cast<std::uint32_t>(count));
    if (!a)
        return true; // as the caller sees it: an empty VARIANT
    // out takes ownership before the data is locked. If the lock fails, the array is still
    // reachable through out and the caller frees it by clearing the VARIANT.
    out->vt = VT_ARRAY | VT_R8;
    out->parray = a;
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data)))
        return false;
    // values may be null when count is 0, so the copy is skipped then.
    if (count)
        std::memcpy(data, values, sizeof(double) * std::size_t(count));
    SafeArrayUnaccessData(a);
    return true;
}
} // namespace

int GetArrayBase()
{
    return s_array_base.load();
}

int ApplyArrayBaseCommand(const unsigned short *command)
{
    static const unsigned short kCommand[] = {'D', 'e', 'v', '_', 'D', 'o', 't', 'N', 'e', 't', '_',
                                              'A', 'r', 'r', 'a', 'y', 'B', 'a', 's', 'e', '0', 0};
    if (!command || !LcUWideString::Equal(command, kCommand))
        return 0;
    s_array_base.store(0);
    return 1;
}

bool VariantDateToTime(const VARIANT &date, std::time_t *out)
{
    if (date.vt != VT_DATE || !out || !std::isfinite(date.date))
        return false;
    // Whole seconds of the value; a date before day 0 is before 1980 anyway.
    const double first = double(DaysFromCivil(kFirstDosYear, 1, 1) - kDateEpoch);
    // The end is exclusive: DATE values from 29221 up to, but not including, 75972 pass. This also
    // bounds the product that is rounded below.
    const double end = double(DaysFromCivil(kLastDosYear + 1, 1, 1) - kDateEpoch);
    if (!(date.date >= first && date.date < end))
        return false;
    // Rounding absorbs the binary error of a day fraction, where truncation could lose a second.
    // 29221.5 gives (29221.5 - 25569) * 86400 = 315576000, noon on 1 January 1980. A value within
    // half a second of the end can round into 2108, which DosFromFields then refuses.
    long long seconds = std::llround(date.date * double(kSecondsPerDay)) + kDateEpoch * kSecondsPerDay;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm fields;
    DosDateTime dos;
    if (!gmtime_r(&t, &fields) || !DosFromFields(fields, &dos))
        return false;
    return TimeFromDos(dos, out);
}

bool TimeToVariantDate(const std::time_t *time, VARIANT *out)
{
    VariantInit(out);
    if (!time)
        return false;
    std::tm fields;
    DosDateTime dos;
    std::time_t t;
    // Years the DOS form cannot hold are refused rather than wrapped.
    if (!gmtime_r(time, &fields) || !DosFromFields(fields, &dos) || !TimeFromDos(dos, &t))
        return false;
    // t is the time after the round trip, so the DATE has the same two-second steps. It is never
    // negative here, as years start at 1980, so division and remainder split it cleanly: 315576000
    // gives 3652 days and 43200 seconds, hence 29221.5.
    long long days = t / kSecondsPerDay - kDateEpoch, rest = t % kSecondsPerDay;
    out->vt = VT_DATE;
    out->date = double(days) + double(rest) / double(kSecondsPerDay);
    return true;
}

bool VariantToData(const VARIANT &value, LcOaData *out)
{
    // The whole type is matched, so by-reference and array values reach the default case.
    switch (value.vt) {
    case VT_I2:
        out->SetInt32(value.iVal);
        return true;
    case VT_I4:
        out->SetInt32(value.lVal);
        return true;
    case VT_R4:
        out->SetFloat(value.fltVal);
        return true;
    case VT_R8:
        out->SetFloat(value.dblVal);
        return true;
    case VT_DATE: {
        std::time_t t;
        // A refused date leaves out as it was, whereas an unsupported type resets it to none.
        if (!VariantDateToTime(value, &t))
            return false;
        out->SetTime(static_cast<long>(t));
        return true;
    }
    case VT_BSTR: {
        static const unsigned short kEmpty[] = {0};
        // A null BSTR means an empty string in automation, so it is passed on as empty text.
        out->SetWideString(value.bstrVal ? value.bstrVal : kEmpty);
        return true;
    }
    case VT_BOOL:
        // Only VARIANT_TRUE (-1) counts as true; a VT_BOOL holding 1 gives 0.
        out->SetBoolean(value.boolVal == VARIANT_TRUE ? 1 : 0);
        return true;
    default:
        out->SetNone();
        return false;
    }
}

bool DataToVariant(const LcOaData &data, VARIANT *out)
{
    // Whatever out held before is overwritten without being released. For a type not listed here,
    // out is not touched at all.
    switch (data.GetType()) {
    case LcOaData::eTYPE_NONE:
        VariantInit(out);
        return true;
    case LcOaData::eTYPE_INT32:
        out->vt = VT_I4;
        out->lVal = data.GetInt32();
        return true;
    case LcOaData::eTYPE_BOOLEAN:
        out->vt = VT_BOOL;
        out->boolVal = data.GetBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    case LcOaData::eTYPE_WIDE_STRING: {
        // Missing text becomes an empty BSTR, so a null result can only mean that the allocation
        // failed. The new string belongs to the caller through out.
        BSTR b = data.GetWideString() ? SysAllocString(data.GetWideString()) : SysAllocStringLen(nullptr, 0);
        if (!b)
            return false;
        out->vt = VT_BSTR;
        out->bstrVal = b;
        return true;
    }
    case LcOaData::eTYPE_TIME: {
        std::time_t t = data.GetTime();
        return TimeToVariantDate(&t, out);
    }
    case LcOaData::eTYPE_NAME: {
        // A name goes out as its user-visible text. VariantToData has no case that makes a name,
        // so the value comes back as a plain string.
        const LcOaName *name = data.GetName();
        const unsigned short *text = name ? name->GetUserNameA() : nullptr;
        BSTR b = text ? SysAllocString(text) : SysAllocStringLen(nullptr, 0);
        if (!b)
            return false;
        out->vt = VT_BSTR;
        out->bstrVal = b;
        return true;
    }
    // The three float kinds share VT_R8, so the distinction between linear, angular and plain is
    // lost in the VARIANT.
    case LcOaData::eTYPE_FLOAT:
    case LcOaData::eTYPE_LINEAR_FLOAT:
    case LcOaData::eTYPE_ANGULAR_FLOAT:
        out->vt = VT_R8;
        out->dblVal = data.GetAnyFloat();
        return true;
    default:
        return false;
    }
}

bool SafeArrayToIndexVector(VARTYPE type, SAFEARRAY *array, LcUInt32Vector *out)
{
    if ((type != (VT_ARRAY | VT_I2) && type != (VT_ARRAY | VT_I4) && type != (VT_ARRAY | VT_VARIANT)) || !out)
        return false;
    std::int64_t count = 0;
    // The element type must be what the VARIANT says it is.
    if (!VectorCount(array, &count) || array->vt != (type & ~VT_ARRAY))
        return false;
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return false;
    bool ok = true;
    for (std::int64_t i = 0; i < count && ok; ++i) {
        std::int32_t value = 0;
        if (array->vt == VT_I2) {
            value = static_cast<const std::int16_t *>(data)[i];
        } else if (array->vt == VT_I4) {
            value = static_cast<const std::int32_t *>(data)[i];
        } else {
            LcAuVariant v;
            if (FAILED(VariantChangeType(&v, static_cast<const VARIANT *>(data) + i, 0, VT_I4))) {
                ok = false;
                break;
            }
            value = v.lVal;
        }
        // The test for 1 comes first, so a zero or negative element is never appended. {1, 3}
        // appends 0 and 2; {2, 0, 5} appends 1 and then fails.
        ok = value >= 1 && out->PushBack(value - 1);
    }
    // A failed element ends the loop instead of returning, so the array is unlocked on every path
    // from here.
    SafeArrayUnaccessData(array);
    return ok;
}

bool IndexVectorToSafeArray(const LcUInt32Vector &indices, VARIANT *out)
{
    VariantInit(out);
    const int n = indices.Size();
    const int *values = const_cast<LcUInt32Vector &>(indices).Begin();
    // All indices are checked before the array is created, so a refused one leaves out empty.
    for (int i = 0; i < n; ++i)
        if (values[i] < 0 || values[i] == 0x7FFFFFFF)
            return false; // no one-based VT_I4 form
    SAFEARRAY *a = SafeArrayCreateVector(VT_I4, GetArrayBase(), static_cast<std::uint32_t>(n));
    if (!a)
        return true;
    out->vt = VT_ARRAY | VT_I4;
    out->parray = a;
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data)))
        return false;
    // The data pointer starts at the first element whatever the lower bound is, so {0, 4} is
    // written as 1 and 5 under either array base.
    for (int i = 0; i < n; ++i)
        static_cast<std::int32_t *>(data)[i] = values[i] + 1;
    SafeArrayUnaccessData(a);
    return true;
}

bool SafeArrayToDoubles(VARTYPE type, SAFEARRAY *array, double **out, int *count)
{
    if (!out || !count)
        return false;
    *out = nullptr;
    // Only the array flag is removed. Another flag, such as VT_BYREF, stays in element and fails
    // the type test.
    VARTYPE element = type & ~VT_ARRAY;
    std::int64_t n = 0;
    if (!(type & VT_ARRAY) || (element != VT_R4 && element != VT_R8 && element != VT_VARIANT) ||
        !VectorCount(array, &n) || array->vt != element || n > 0x7FFFFFFF)
        return false;
    // An empty array still gets one slot, so success always hands back a pointer to delete. Until
    // release() the buffer is freed on each failing path, and *count is written only on success.
    std::unique_ptr<double[]> values(new (std::nothrow) double[std::size_t(n ? n : 1)]);
    void *data = nullptr;
    if (!values || FAILED(SafeArrayAccessData(array, &data)))
        return false;
    bool ok = true;
    for (std::int64_t i = 0; i < n && ok; ++i)
        ok = ElementAsDouble(element, data, std::size_t(i), &values[std::size_t(i)]);
    SafeArrayUnaccessData(array);
    if (!ok)
        return false;
    *out = values.release();
    *count = static_cast<int>(n);
    return true;
}

bool DoublesToSafeArray(const double *values, int count, VARIANT *out)
{
    return DoublesToArray(values, count, out);
}

bool VariantToMatrix(const VARIANT *value, LcLMatrix4f *out)
{
    // A by-reference VARIANT holds a pointer to the array pointer, so parray could not be used
    // directly.
    if (!value || !out || !(value->vt & VT_ARRAY) || (value->vt & VT_BYREF))
        return false;
    VARTYPE element = value->vt & ~VT_ARRAY;
    std::int64_t n = 0;
    // VectorCount accepts one dimension only, so a 4 by 4 two-dimensional array is refused
    // although it has 16 elements.
    if ((element != VT_R4 && element != VT_R8 && element != VT_VARIANT) || !VectorCount(value->parray, &n) ||
        value->parray->vt != element || n != 16)
        return false;
    // Elements are gathered here first, so a failure part way leaves the caller's matrix
    // unchanged.
    double m[16];
    void *data = nullptr;
    if (FAILED(SafeArrayAccessData(value->parray, &data)))
        return false;
    bool ok = true;
    for (int i = 0; i < 16 && ok; ++i)
        ok = ElementAsDouble(element, data, std::size_t(i), &m[i]);
    SafeArrayUnaccessData(value->parray);
    if (ok)
        out->SetValue(m);
    return ok;
}

// values must point to at least 16 doubles; the length cannot be checked here.
bool MatrixToVariant(const double *values, VARIANT *out)
{
    if (!values) {
        VariantInit(out);
        return false;
    }
    return DoublesToArray(values, 16, out);
}

LcOaName *FindStateName(LcOpState *state, const unsigned short *userName, const char *name)
{
    return state ? state->FindName(userName, name) : nullptr;
}
