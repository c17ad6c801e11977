// Any page and name (split at the first newline, the first byte choosing
// the absolute-name flag) resolve without a crash; a result never leaves a
// web page's server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "string/LcUWideString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::size_t cut = text.find('\n');
    if (cut == std::string::npos)
        return 0;
    std::string page = text.substr(0, cut), name = text.substr(cut + 1);
    LcAuWideText widePage = LcAuWiden(page.c_str()), wideName = LcAuWiden(name.c_str());
    LcUWideString out;
    if (!ResolveRelativeName(widePage.c_str(), wideName.c_str(), &out, data[0] & 1))
        return 0;
    // A relative name on a web page keeps the page's scheme and host.
    const std::string result = LcAuNarrow(out.GetString(), std::size_t(out.GetLength()));
    if (page.rfind("http://h/", 0) == 0 && !name.empty() && name.find(':') == std::string::npos &&
        name[0] != '/' && name[0] != '\\' && result.rfind("http://h/", 0) != 0)
        std::abort();
    return 0;
}
