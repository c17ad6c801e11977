// LcOaNameDict: interns names so that equal names are one object. A lookup
// of an existing name allocates nothing: one lookup key is reused.
#pragma once

#include "name/LcOaNameVoidPtrDict.h"

class LcOaName;
class LcUXMLStream;

class LcOaNameDict
{
public:
    LcOaNameDict();
    ~LcOaNameDict();
    LcOaNameDict(const LcOaNameDict &) = delete;
    LcOaNameDict &operator=(const LcOaNameDict &) = delete;

    // The interned name of the pair (a localised text replaces the user
    // name; no user name takes the internal name widened). The caller takes
    // its own reference. Null when out of memory.
    LcOaName *Find(const unsigned short *userName, const char *internalName);
    // With a dictionary its Find; without one a free-standing name (count 0).
    static LcOaName *Find(const unsigned short *userName, const char *internalName, LcOaNameDict *dict);
    // Releases every interned name.
    void Clear();
    int Size() const { return m_names.Size(); }
    const LcOaNameVoidPtrDict &GetNames() const { return m_names; }

    void AttachToXMLStream(LcUXMLStream *stream);
    static LcOaNameDict *GetFromXMLStream(LcUXMLStream *stream);

private:
    LcOaName *m_key;
    int m_internal_capacity = 0;
    int m_user_capacity = 0;
    LcOaNameVoidPtrDict m_names;
};
