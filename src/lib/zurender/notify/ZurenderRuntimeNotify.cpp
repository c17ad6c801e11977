#include "notify/ZurenderRuntimeNotify.h"

#include "error/LcUError.h"

namespace
{

// The notification of group 0 that carries a kit diagnostic's text.
constexpr unsigned kKitDiagnosticGroup = 0, kKitDiagnostic = 16;

} // namespace

int ZurenderRuntimeNotify::SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned code, void *data,
                                                LtData *, char *)
{
    if (kind == 6)
        return 7;
    // A kit diagnostic goes to the process's log, where the kit's own
    // messages go.
    if (kind == kKitDiagnosticGroup && code == kKitDiagnostic) {
        if (data)
            LcUError::Log("%s", static_cast<const char *>(data));
        return 0;
    }
    return code == 107 ? 0 : 7;
}
