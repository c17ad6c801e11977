#include "LcAmCommandLineInfo.h"

#include <strings.h>

void LcAmCommandLineInfo::Parse(const std::vector<std::string> &parameters)
{
    for (const std::string &p : parameters)
        ParseParam(p);
    m_script_missing = m_want_script;
}

void LcAmCommandLineInfo::ParseParam(const std::string &parameter)
{
    // The parameter after "-Script" is its path, whatever it looks like.
    if (m_want_script) {
        m_want_script = false;
        m_script = parameter;
        return;
    }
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
        if (!strcasecmp(name, "script")) {
            m_want_script = true;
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
