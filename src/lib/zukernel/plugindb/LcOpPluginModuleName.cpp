#include "plugindb/LcOpPluginModuleName.h"

namespace
{

const std::string kPrefix = "lib";
const std::string kExtension = ".so";

std::string Lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The base of a lower-cased file name lib<base>.so; empty when it has not
// that form.
std::string Base(const std::string &name)
{
    if (name.size() <= kPrefix.size() + kExtension.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        !EndsWith(name, kExtension))
        return std::string();
    return name.substr(kPrefix.size(), name.size() - kPrefix.size() - kExtension.size());
}

} // namespace

int LcOpPluginModuleName::IsPluginModule(const std::string &fileName)
{
    std::string base = Base(Lower(fileName));
    if (base.empty())
        return 0;
    if (base.compare(0, 3, "zup") != 0 && base.compare(0, 8, "zurender") != 0)
        return 0;
    if (EndsWith(base, "res"))
        return 0;
    // "res_" and a language code of three characters.
    if (base.size() >= 7 && base.compare(base.size() - 7, 4, "res_") == 0)
        return 0;
    return 1;
}

std::string LcOpPluginModuleName::GetEntryBase(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string base = Base(Lower(name));
    if (base.empty()) {
        // Not of the lib<base>.so form: the name without its extension.
        size_t dot = name.find_last_of('.');
        base = Lower(dot == std::string::npos ? name : name.substr(0, dot));
    }
    if (base.size() > 4 && base[base.size() - 4] == '_')
        base.resize(base.size() - 4);
    return base;
}
