/*
 * Builds section paths for the options store, leaving the joining of parent and child to
 * MakeSubSection.
 */
#include "options/LcOpOptionsSection.h"

#include <string>

#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

void LcOpOptionsSection::Make(LcUStringBuffer *out, const char *group)
{
    LcUSysRegistry::MakeSubSection(out, "Options", group);
}

void LcOpOptionsSection::MakeSub(LcUStringBuffer *out, const char *section, const char *name)
{
    std::string safe = name ? name : "";
    // Separators go first, then the whole name is checked: "../x" becomes ".._x", while a bare
    // ".." becomes "_..".
    for (char &c : safe)
        if (c == '\\' || c == '/')
            c = '_';
    if (safe.empty() || safe == "." || safe == "..")
        safe = "_" + safe;
    LcUSysRegistry::MakeSubSection(out, section, safe.c_str());
}
