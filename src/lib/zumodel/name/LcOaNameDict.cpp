// Interning of names.
#include "name/LcOaNameDict.h"

#include "name/LcOaName.h"
#include "paging/LcUPageExhausted.h"
#include "resource/LcUResource.h"
#include "xml/LcUXMLStream.h"

// Interns names, so that equal pairs of user and internal name found through one dictionary share
// one LcOaName. Find fills the single key object m_key, looks it up and enters a copy on a miss,
// so calls on one dictionary must not overlap. The dictionary can also travel in a user data slot
// of an XML stream.
LcOaNameDict::LcOaNameDict() : m_key(new LcOaName)
{
    // Raises the count to 1, so that the Unref in the destructor deletes the key.
    m_key->Ref();
}

LcOaNameDict::~LcOaNameDict()
{
    Clear();
    m_key->Unref();
}

LcOaName *LcOaNameDict::Find(const unsigned short *userName, const char *internalName)
{
    const unsigned short *user = userName;
    // Localising before the lookup makes every request for a localised internal name meet the same
    // entry, whatever user name was passed.
    if (internalName) {
        const unsigned short *text = LcUResource::FindString(internalName);
        if (text)
            user = text;
    }
    // The lookup key takes the pair as given, without localising again.
    m_key->m_internal_name = internalName;
    if (user)
        m_key->m_user_name = user;
    else
        m_key->m_user_name.SetFromMultiString(internalName);
    int internalLength = m_key->m_internal_name.GetLength();
    int userLength = m_key->m_user_name.GetLength();
    if (internalLength > m_internal_capacity)
        m_internal_capacity = internalLength;
    if (userLength > m_user_capacity)
        m_user_capacity = userLength;
    if (LcOaName *found = m_names.FindKey(m_key))
        return found;
    LcOaName *name = new LcOaName;
    if (!name) {
        // Out of memory: no name, as the dictionary-less lookup answers
        // then too; nothing was entered.
        LcUPageExhausted::Report();
        return nullptr;
    }
    // Copied field by field, without Init, so that the entry equals the key just looked up.
    name->m_internal_name = m_key->m_internal_name;
    name->m_user_name = m_key->m_user_name;
    m_names.Enter(name, name);
    return name;
}

LcOaName *LcOaNameDict::Find(const unsigned short *userName, const char *internalName, LcOaNameDict *dict)
{
    if (dict)
        return dict->Find(userName, internalName);
    // Without a dictionary nothing is shared: each call returns a new name with a count of 0,
    // which the caller must reference or release.
    return new LcOaName(userName, internalName);
}

void LcOaNameDict::Clear()
{
    m_names.RemoveAll();
}

void LcOaNameDict::AttachToXMLStream(LcUXMLStream *stream)
{
    stream->SetUserData(LcUXMLStream::eSLOT_NAME_DICT, this);
}

LcOaNameDict *LcOaNameDict::GetFromXMLStream(LcUXMLStream *stream)
{
    return static_cast<LcOaNameDict *>(stream->GetUserData(LcUXMLStream::eSLOT_NAME_DICT));
}
