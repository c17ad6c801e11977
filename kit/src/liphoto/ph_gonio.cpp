// The goniometric calls the module once carried: withdrawn, each reports
// the call that replaces it on every call and answers without reading its
// arguments.
#include "liphoto.h"

namespace
{

// Keeps the withdrawn calls linkable while steering callers elsewhere. Each public function first
// goes through Withdrawn, which posts diagnostic 945 with two strings, the old name and then its
// replacement, between begin and end. It then returns 258, or 0.0 where the result is a double,
// and getters with an output array also zero it through Clear.
void Withdrawn(const char *name, const char *replacement)
{
    LiDiagnosticBegin(256, 945, kRlPhotometryModule);
    LiDiagnosticString(name);
    LiDiagnosticString(replacement);
    LiDiagnosticEnd();
}

// Writes three doubles, so the array must hold that many. Null is accepted, which lets a caller
// omit the output and still get the report and the status.
void Clear(double *v)
{
    if (v)
        v[0] = v[1] = v[2] = 0;
}

} // namespace

double LiPhotoGetGonioIntensity(void *, const double *)
{
    Withdrawn("LiPhotoGetGonioIntensity", "LiGonioRadiantIntensity");
    return 0.0;
}

LtStatus LiPhotoGetGonioRadIntensity(void *, const double *, double *colour)
{
    Withdrawn("LiPhotoGetGonioRadIntensity", "LiGonioRadiantIntensity");
    Clear(colour);
    return 258;
}

double LiPhotoGetGonioTemperature(void *)
{
    Withdrawn("LiPhotoGetGonioTemperature", "LiGonioGetArg");
    return 0.0;
}

LtStatus LiPhotoGetGonioDirection(void *, double *direction)
{
    Withdrawn("LiPhotoGetGonioDirection", "LiGonioGetArg");
    Clear(direction);
    return 258;
}

LtStatus LiPhotoGetGonioEquator(void *, double *equator)
{
    Withdrawn("LiPhotoGetGonioEquator", "LiGonioGetArg");
    Clear(equator);
    return 258;
}

LtStatus LiPhotoSetGonioTemperature(void *, double)
{
    Withdrawn("LiPhotoSetGonioTemperature", "LiGonioSetArg");
    return 258;
}

LtStatus LiPhotoSetGonioDirection(void *, const double *)
{
    Withdrawn("LiPhotoSetGonioDirection", "LiGonioSetArg");
    return 258;
}

LtStatus LiPhotoSetGonioEquator(void *, const double *)
{
    Withdrawn("LiPhotoSetGonioEquator", "LiGonioSetArg");
    return 258;
}
