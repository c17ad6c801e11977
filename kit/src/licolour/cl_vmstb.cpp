// Interpreter stubs of the colour utilities: interpreted programs call the
// module's functions by name. Each stub reads its parameters from
// consecutive typed-data records (colours as pointers to the caller's
// storage, the temperature as a double) and leaves the result in the
// result record, whose first word is 0 for a status and 1 for none.
#include "licolour.h"

#include <cstdint>

LtStatus RlColourRegisterInterpreter();

namespace
{

typedef void (*LtStub)(LtData *arguments, void *unused, LtData *result);
typedef LtStatus (*LtRegisterStub)(const char *name, LtStub stub);

template <typename T>
T *P(const LtData &d)
{
    return static_cast<T *>(d.value.ptr);
}

void Status(LtData *result, LtStatus value)
{
    result->type = 0;
    result->value.n32 = value;
}

void Nothing(LtData *result)
{
    result->type = 1;
}

const struct
{
    const char *name;
    LtStub stub;
} kStubs[] = {
    {"LiColourClip", [](LtData *a, void *, LtData *r) { LiColourClip(P<double>(a[0])), Nothing(r); }},
    {"LiColourClipNonNegative",
     [](LtData *a, void *, LtData *r) { LiColourClipNonNegative(P<double>(a[0])), Nothing(r); }},
    {"LiColourHLSToRGBFloat",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourHLSToRGBFloat(P<double>(a[0]), P<double>(a[1])));
     }},
    {"LiColourHSVToRGBFloat",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourHSVToRGBFloat(P<double>(a[0]), P<double>(a[1])));
     }},
    {"LiColourRGBEInt32ToRGBFloat",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBEInt32ToRGBFloat(a[0].value.n32, P<double>(a[1])));
     }},
    {"LiColourRGBEInt32ToRGBNat8",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBEInt32ToRGBNat8(a[0].value.n32, P<uint8_t>(a[1])));
     }},
    {"LiColourRGBFloatToHLS",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBFloatToHLS(P<double>(a[0]), P<double>(a[1])));
     }},
    {"LiColourRGBFloatToHSV",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBFloatToHSV(P<double>(a[0]), P<double>(a[1])));
     }},
    {"LiColourRGBFloatToRGBEInt32",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBFloatToRGBEInt32(P<double>(a[0]), P<LtNat32>(a[1])));
     }},
    {"LiColourRGBNat8ToRGBEInt32",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiColourRGBNat8ToRGBEInt32(P<uint8_t>(a[0]), P<LtNat32>(a[1])));
     }},
    {"LiColourTemperatureToXYZ",
     [](LtData *a, void *, LtData *r) {
         LiColourTemperatureToXYZ(a[0].value.d, P<double>(a[1])), Nothing(r);
     }},
    {"LiEntryColourUtilities",
     [](LtData *a, void *, LtData *r) {
         Status(r, LiEntryColourUtilities(a[0].value.n32, P<LtData>(a[1])));
     }},
};

} // namespace

// Registers every stub with the interpreter, unless there is none or it
// already knows the colour functions; the statuses of the registrations
// are ORed together.
LtStatus RlColourRegisterInterpreter()
{
    auto reg = reinterpret_cast<LtRegisterStub>(LiCallBackGet(0x9A0014));
    if (!reg)
        return 0;
    auto find = reinterpret_cast<LtStub (*)(const char *)>(LiCallBackGet(0x9A0016));
    if (find && find("LiColourClip"))
        return 0;
    LtStatus status = 0;
    for (const auto &row : kStubs)
        status |= reg(row.name, row.stub);
    return status;
}
