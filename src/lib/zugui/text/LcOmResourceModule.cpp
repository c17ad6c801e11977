// A resource module: numbered strings from the string tables, other
// resources from files in the module's folder.
#include "text/LcOmResourceModule.h"

#include <sys/stat.h>

#include "resource/LcUResource.h"

LcOmResourceModule::LcOmResourceModule(const char *name, const char *folder)
    : m_name(name ? name : ""), m_folder(folder ? folder : "")
{}

const unsigned short *LcOmResourceModule::FindString(unsigned number) const
{
    // Without a name the key would start with "_res_" and belong to no module.
    if (m_name.empty())
        return nullptr;
    std::string key = m_name + "_res_" + std::to_string(number);
    return LcUResource::FindString(key.c_str());
}

int LcOmResourceModule::FindFile(const char *kind, unsigned number, const char *suffix,
                                 std::string *path) const
{
    if (m_folder.empty() || m_name.empty() || !kind || !suffix || !path)
        return 0;
    std::string candidate =
        m_folder + "/" + m_name + "_" + kind + "_" + std::to_string(number) + "." + suffix;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a folder of that name
    // does not. On every failure path keeps its old content, so callers must test the result
    // before using it.
    if (stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    *path = candidate;
    return 1;
}
