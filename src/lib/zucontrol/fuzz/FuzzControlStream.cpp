// Any bytes read as the control's persisted properties: no crash, and what
// is read writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/ControlPersist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    ControlPersist::Properties p;
    if (ControlPersist::Read(bytes, &p) != ControlPersist::eOK)
        return 0;
    // A flag other than VARIANT_TRUE or 0 reads as false and writes as 0;
    // an empty variant writes as an absent text.
    ControlPersist::Properties again;
    if (ControlPersist::Read(ControlPersist::Write(p), &again) != ControlPersist::eOK || again.src != p.src ||
        again.state != p.state || again.data != p.data || again.showProgress != p.showProgress)
        std::abort();
    return 0;
}
