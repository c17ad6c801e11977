// LcAmCommandLineInfo: what the viewer's command line asks for. A parameter
// that begins with '/' or '-' is a switch named without that prefix:
// "regserver" and "unregserver" (any letter case) register and unregister
// the document type, "embedding" and "automation" start the program as an
// automation server (no splash, no window until a client asks), "script"
// takes the next parameter as a Lua script to run against the document once
// it is open; anything else is the name of a document or address to open
// at start. As paths
// here begin with '/', a '/' that begins none of those switch names begins
// a path; an unknown '-' switch is ignored.
#pragma once

#include <string>
#include <vector>

struct LcAmCommandLineInfo
{
    bool m_reg_server = false;
    bool m_unreg_server = false;
    bool m_automation = false;
    std::string m_file;
    // The script of "-Script PATH"; m_script_missing when the switch came
    // last, without a path.
    std::string m_script;
    bool m_script_missing = false;

    // Parameters without the program name.
    void Parse(const std::vector<std::string> &parameters);
    void ParseParam(const std::string &parameter);

private:
    bool m_want_script = false;
};
