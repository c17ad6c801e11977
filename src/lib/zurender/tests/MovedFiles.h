#pragma once
// A file resolver for tests: files moved from "old/" to "new/". Each name
// asked is noted with its file type, as "type:name ".
#include "ZurenderTestSupport.h"

#include "material/LcOwFileResolver.h"
#include "string/LcUWideStringBuffer.h"

#include <string>

class MovedFiles : public LcOwFileResolver
{
public:
    void SetReadContext(LcOpElementReadContext *) override {}
    int ResolveFileName(const unsigned short *name, FileType type, LcUWideStringBuffer *resolved,
                        LcUWideStringBuffer *) override
    {
        asked += std::to_string(type) + ":" + Utf8(name) + " ";
        const std::string text = Utf8(name);
        if (text.rfind("old/", 0) != 0)
            return 0;
        resolved->SetFromUTF8String(("new/" + text.substr(4)).c_str());
        return 1;
    }
    std::string asked;
};
