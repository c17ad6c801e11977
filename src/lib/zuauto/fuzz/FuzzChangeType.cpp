// Any bytes, read as UTF-16 units, converted to every type a member takes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    LcAuVariant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(nullptr, unsigned(size / 2));
    if (!text.bstrVal)
        return 0;
    std::memcpy(text.bstrVal, data, size / 2 * 2);
    for (VARTYPE vt : {VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8, VT_BOOL, VT_DATE, VT_BSTR, VT_EMPTY}) {
        LcAuVariant out;
        if (SUCCEEDED(VariantChangeType(&out, &text, 0, vt)) && vt != VT_BSTR) {
            // And back to text.
            LcAuVariant back;
            VariantChangeType(&back, &out, VARIANT_ALPHABOOL, VT_BSTR);
        }
    }
    return 0;
}
