// LcOpOptionsSection: where the global options live in the settings store:
// "Options" and a backslash before each group's section. Names that come
// from data (link categories) become one sub-section each, with every
// separator replaced, so that no name can reach outside its parent section.
#pragma once

class LcUStringBuffer;

class LcOpOptionsSection
{
public:
    // The store's access mode of every options read.
    static constexpr int kReadMode = 11;

    // out = "Options\\" group.
    static void Make(LcUStringBuffer *out, const char *group);
    // out = section "\\" name, with "\\" and "/" in name replaced by "_", and
    // a name that is empty, "." or ".." prefixed with "_".
    static void MakeSub(LcUStringBuffer *out, const char *section, const char *name);

private:
    LcOpOptionsSection() = delete;
};
