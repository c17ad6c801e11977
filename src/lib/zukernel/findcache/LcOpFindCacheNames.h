// LcOpFindCacheNames: how the find caches compare their names with the
// names of a change of user-defined properties.
#pragma once

#include "name/LcOaName.h"
#include "string/LcUWideStringBuffer.h"

class LcOpFindCacheNames
{
public:
    // Whether name agrees with a change's internal and user names: each
    // side is compared when the change gives it. A change without a user
    // name takes the display text of its internal name.
    static int Matches(const LcOaName *name, const char *internal, const unsigned short *user)
    {
        if (!name)
            return 0;
        if (internal && !LcUString::Equal(name->GetInternalName(), internal))
            return 0;
        if (!user && internal)
            user = LcOaName::GetOverride(internal, (const unsigned short *)nullptr);
        if (user && !LcUWideString::Equal(name->GetUserNameA(), user))
            return 0;
        return 1;
    }
};
