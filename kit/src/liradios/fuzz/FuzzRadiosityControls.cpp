// Every control of the radiosity module from any bytes: a control code in
// the module's range (and around it), a type tag and a value, given to
// LiControlSet and read back with LiControlGet, with executes between.
// Each step is 12 bytes: two bytes of code, a tag byte, one byte for an
// execute, then a 64-bit value. Pointer-typed values are never taken from
// the input: a scene record is one the target made, or none.
#include "liradios.h"
#include "ligeom.h"
#include "limemman.h"

#include <cstring>

LI_EXPORT LtStatus LiEntryRadiosity(LtNat32 query, LtData *answer);

namespace
{

bool Start()
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryGeometry);
    LiInstallModule(LiEntryRadiosity);
    LiSystemStart();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = Start();
    (void)started;
    RlRadiosityRefinement *mine = LiRadiosityRefinementCreate();
    for (size_t at = 0; at + 12 <= size; at += 12) {
        const LtNat32 code = 0x60000u + ((data[at] | (data[at + 1] << 8)) % 0x480);
        LtData value{};
        value.type = data[at + 2] % 64;
        std::memcpy(&value.value.d, data + at + 4, 8);
        if (value.type == LtTypeGenericPtr || value.type == LtTypeString || value.type == LtTypeFunc ||
            value.type == 13 || value.type == 14 || value.type == 17 || value.type == LtTypeShader)
            value.value.ptr = (data[at + 4] & 1) ? mine : nullptr;
        // The solution stream control takes an open stream of the
        // application's: never one made up.
        if (code == 0x60400)
            value.value.ptr = nullptr;
        LiControlSet(code, &value);
        LtData out{};
        LiControlGet(code, &out);
        if (data[at + 3] & 0x80)
            LiExecute(0x60000u + (data[at + 3] & 0xF));
    }
    LtData none = RlDataPointer(nullptr);
    LiControlSet(0x60041, &none);
    LiRadiosityRefinementDestroy(mine);
    return 0;
}
