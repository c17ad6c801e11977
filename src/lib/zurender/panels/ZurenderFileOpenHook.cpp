// The kit's file opens through the runtime's file search.
#include "panels/ZurenderFileOpenHook.h"

#include "lisystem.h"

#include "element/LcOwVistrelElement.h"
#include "material/LcOwFileResolver.h"
#include "runtime/ZurenderRuntime.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include <cstdint>
#include <cstring>
#include <strings.h>

namespace
{

// Puts a file search in front of the kit's reads. Install registers Open as the callback; Open
// passes writes straight on, and for a read asks FileCategory for the file type, has the runtime
// resolve the name and opens the result with the element's own callback. A name that cannot be
// resolved yields null instead of a try with the original name.
bool EndsWith(const char *name, const char *tail)
{
    const size_t n = std::strlen(name), t = std::strlen(tail);
    // The length test comes first, since a name shorter than the tail would put the pointer before
    // its start. Case is ignored, so "A.TXT" ends with ".txt".
    return n >= t && strcasecmp(name + n - t, tail) == 0;
}

} // namespace

void ZurenderFileOpenHook::Install()
{
    LtData off = RlDataNat32(0, LtTypeBitfield);
    LiControlSet(kHookControl, &off);
    LiCallBackSet(kFileOpenSlot, reinterpret_cast<LtFunc>(&ZurenderFileOpenHook::Open));
    LtData on = RlDataNat32(kHookControlValue, LtTypeBitfield);
    LiControlSet(kHookControl, &on);
}

int ZurenderFileOpenHook::FileCategory(const char *name, unsigned long kind)
{
    // Kinds 0 and 5 say too little about the content, so the extension decides; 1 to 4 are images
    // whatever their name, and 6 and above get no type.
    if (kind == 0 || kind == 5) {
        if (EndsWith(name, ".txt") || EndsWith(name, ".rla"))
            return LcOwFileResolver::eFILE_NO_PLACEHOLDER;
        for (const char *photometric : {".ies", ".cie", ".cib", ".ldt"})
            if (EndsWith(name, photometric))
                return LcOwFileResolver::eFILE_PHOTOMETRIC;
        return LcOwFileResolver::eFILE_NONE;
    }
    return kind <= 4 ? LcOwFileResolver::eFILE_IMAGE : LcOwFileResolver::eFILE_NONE;
}

FILE *ZurenderFileOpenHook::Open(const char *name, unsigned mode, void *kind)
{
    LcOwVistrelElement::FileOpenCallback open = LcOwVistrelElement::GetFileOpenCallback();
    if (!open || !name)
        return nullptr;
    // Modes 2 and 3 both carry this bit, mode 1 does not, so an append is passed on like a write.
    if (mode & kWriteBit)
        return open(name, mode, kind);
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    // Without the runtime there is no search: the kit opens as it would.
    if (!runtime)
        return open(name, mode, kind);
    LcUWideStringBuffer wide, resolved, reference;
    wide.SetFromUTF8String(name);
    const int category = FileCategory(name, (unsigned long)reinterpret_cast<uintptr_t>(kind));
    if (!runtime->ResolveFileName(wide.GetString(), static_cast<LcOwFileResolver::FileType>(category),
                                  &resolved, &reference) ||
        LcUWideString::IsEmpty(resolved.GetString()))
        return nullptr;
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(resolved.GetString(), &narrow);
    if (narrow.IsNull() || !narrow.GetString()[0])
        return nullptr;
    return open(narrow.GetString(), mode, kind);
}
