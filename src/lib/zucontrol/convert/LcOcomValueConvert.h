// Conversions between automation values and the review kernel's values:
// property values (LcOaData), C times, index paths (one-based in arrays,
// zero-based in LcUInt32Vector), numeric arrays and matrices; the
// resolution of a document name against the page that holds the control;
// and the name look-up in a state's dictionary.
//
// Every routine but FindStateName answers a truth value and raises nothing;
// callers raise error 508 for an argument that does not convert. Arrays
// made here are one-dimensional with the process-wide array base as lower
// bound: 1, or 0 once the extension command "Dev_DotNet_ArrayBase0" was
// given. Values inside index arrays stay one-based whatever the base.
#pragma once

#include <ctime>

#include "base/LcAuTypes.h"

class LcOaData;
class LcOaName;
class LcOpState;
class LcLMatrix4f;
class LcUInt32Vector;
class LcUWideString;

// The lower bound of arrays handed out.
int GetArrayBase();
// 1 when `command` is "Dev_DotNet_ArrayBase0", which sets the array base to
// 0 for the rest of the process; 0 (and nothing changes) otherwise.
int ApplyArrayBaseCommand(const unsigned short *command);

// Dates go through the DOS date and time form: two-second steps (odd
// seconds go down), years 1980 to 2107, UTC.
bool VariantDateToTime(const VARIANT &date, std::time_t *out);
// False for a null time, or one outside 1980 to 2107 (the out VARIANT stays
// empty).
bool TimeToVariantDate(const std::time_t *time, VARIANT *out);

bool VariantToData(const VARIANT &value, LcOaData *out);
bool DataToVariant(const LcOaData &data, VARIANT *out);

// type is the array VARIANT's type: VT_ARRAY with VT_I2, VT_I4 or
// VT_VARIANT. Appends each element − 1 (elements must be at least 1);
// elements appended before a failure stay.
bool SafeArrayToIndexVector(VARTYPE type, SAFEARRAY *array, LcUInt32Vector *out);
// Each index + 1; false for an index that does not fit a VT_I4 + 1.
bool IndexVectorToSafeArray(const LcUInt32Vector &indices, VARIANT *out);

// A new double[count] (delete[] by the caller) from a VT_R4, VT_R8 or
// VT_VARIANT array.
bool SafeArrayToDoubles(VARTYPE type, SAFEARRAY *array, double **out, int *count);
bool DoublesToSafeArray(const double *values, int count, VARIANT *out);

// Exactly 16 elements, in the matrix's storage order.
bool VariantToMatrix(const VARIANT *value, LcLMatrix4f *out);
bool MatrixToVariant(const double *values, VARIANT *out);

// Resolves a document name against the URL of the page that holds the
// control. A relative name on a web page resolves within the page's server
// (it never climbs above the host), with '\' read as '/'; on a file page
// (a file: URL, a drive path or a network path) it becomes a plain path
// beside the page. An absolute path on a web page is refused unless
// absoluteName is set; a URL is kept as it is. False for a container
// without "//", an empty name, a name without a path (only a query or a
// fragment) and names or containers with control characters.
bool ResolveRelativeName(const unsigned short *container, const unsigned short *name, LcUWideString *out,
                         int absoluteName);

// The interned name of the state's dictionary; null when absent.
LcOaName *FindStateName(LcOpState *state, const unsigned short *userName, const char *name);
