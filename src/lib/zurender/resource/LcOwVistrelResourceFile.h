#pragma once
// LcOwVistrelResourceFile: the user-visible texts of the materials-lighting
// module.
//
// Texts are the plug-ins' name overrides keyed "lcowvistrel_res_" and a
// number; when the string tables give a branding text
// ("branding_zurender_name_replace_Vistrel"), every "Vistrel" in a looked-up
// text becomes that text, so a rebranded product names itself everywhere.

#include "string/LcUWideStringBuffer.h"

class LcOwVistrelResourceFile
{
public:
    // The numbers of the texts the module looks up.
    enum StringId
    {
        // The Vistrel element's user name.
        eVISTREL_ELEMENT_NAME = 0,
        // The lights element's user name.
        eLIGHTS_ELEMENT_NAME = 57,
        // The undo steps of the scenery page: a foreground set and removed,
        // a background set and removed.
        eSET_FOREGROUND = 66,
        eREMOVE_FOREGROUND = 67,
        eSET_BACKGROUND = 68,
        eREMOVE_BACKGROUND = 69,
        // The undo step of a light moved in the view.
        eMOVE_LIGHT = 70
    };

    // The text of id, branded; empty when the tables have none (callers
    // give their own default).
    static LcUWideStringBuffer GetString(StringId id);

private:
    LcOwVistrelResourceFile() = delete;
};
