#include "LcAmCommandLineInfo.h"

#include <strings.h>

void LcAmCommandLineInfo::Parse(const std::vector<std::string> &parameters)
{
    for (const std::string &p : parameters)
        ParseParam(p);
}

void LcAmCommandLineInfo::ParseParam(const std::string &parameter)
{
    if (parameter.size() > 1 && (parameter[0] == '/' || parameter[0] == '-')) {
        const char *name = parameter.c_str() + 1;
        if (!strcasecmp(name, "regserver")) {
            m_reg_server = true;
            return;
        }
        if (!strcasecmp(name, "unregserver")) {
            m_unreg_server = true;
            return;
        }
        if (!strcasecmp(name, "embedding") || !strcasecmp(name, "automation")) {
            m_automation = true;
            return;
        }
        // Other '-' switches (the splash-suppressing one among them) change
        // nothing. A '/' that begins no known switch begins an absolute
        // path here.
        if (parameter[0] == '-')
            return;
    }
    // The first name is the document; later ones are ignored, as one
    // document is open at a time.
    if (m_file.empty())
        m_file = parameter;
}
