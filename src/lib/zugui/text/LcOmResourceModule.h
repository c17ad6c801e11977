#pragma once
// LcOmResourceModule: a resource module of the desktop layer, the place its
// numbered strings and its cursor images come from.
//
// A module is a name and, optionally, a folder. Its numbered strings are the
// texts of the process-wide string tables (LcUResource) stored under
// "<name>_res_<number>", as every module's localised texts are; its other
// resources are files in its folder named "<name>_<kind>_<number>.<suffix>"
// (a cursor 181 of module "zucontrol" is "zucontrol_cursor_181.png"). The
// control passes its own module; hosts that have none pass null, and every
// look-up in a null module finds nothing.

#include <string>

class LcOmResourceModule
{
public:
    // name is the string-table prefix (copied); folder (UTF-8, copied) may be
    // null or empty when the module has no files.
    explicit LcOmResourceModule(const char *name, const char *folder = nullptr);

    const char *GetName() const { return m_name.c_str(); }
    const char *GetFolder() const { return m_folder.c_str(); }

    // The numbered string, or null when the tables have none.
    const unsigned short *FindString(unsigned number) const;
    // 1 and path = the module's file of that kind and number when it exists
    // as a regular file; 0 otherwise.
    int FindFile(const char *kind, unsigned number, const char *suffix, std::string *path) const;

private:
    std::string m_name;
    std::string m_folder;
};
