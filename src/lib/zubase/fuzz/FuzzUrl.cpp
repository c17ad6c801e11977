// URL splitting, canonicalising and combining on arbitrary texts, and the
// classification of file names: nothing may crash or overrun, results that
// are accepted must be stable (canonicalising a canonical URL changes
// nothing, a combined URL splits again) and lengths stay within their limits.
//
// Input: two texts separated by the first NUL byte: a base and a reference.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUURL.h"
#include "string/LcUStringBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int started = [] {
        LcUFileURL::Initialise();
        return 1;
    }();
    (void)started;
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t nul = input.find('\0');
    std::string base = input.substr(0, nul);
    std::string rel = nul == std::string::npos ? std::string() : input.substr(nul + 1);

    LcUURL::Parts parts;
    if (LcUURL::Split(base, &parts))
        LcUURL::Compose(parts);
    std::string canonical, again;
    if (LcUURL::Canonicalize(base, &canonical, 256)) {
        if (canonical.size() > 256)
            abort();
        if (!LcUURL::Canonicalize(canonical, &again, 256) || again != canonical)
            abort();
    }
    std::string combined;
    if (LcUURL::Combine(base, rel, &combined, 260)) {
        if (combined.size() > 260 || !LcUURL::Split(combined, &parts) || !parts.m_has_scheme)
            abort();
    }
    LcUURL::RemoveDotSegments(rel);

    // Names as UTF-16: only local and malformed names are classified here,
    // so no request leaves the process.
    std::basic_string<unsigned short> wide;
    for (unsigned char c : base)
        wide += (unsigned short)c;
    LcUFileURL::SetRemoteEnabled(0);
    LcUStringBuffer scheme, host, path;
    LcUFileURL::CrackURL(wide.c_str(), &scheme, &host, &path);
    return 0;
}
