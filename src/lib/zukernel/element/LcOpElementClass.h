// LcOpElementClass: the registry record of one kind of review element: its
// internal name (the name of its chunk in documents and the key of element
// records), the name shown to users, its flags, its slot in the process's
// registry, its creator, the part its data counts as and how it is locked.
#pragma once

#include "state/LcOpPluginEnum.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOpElement;
class LcOpElementCopy;

class LcOpElementClass
{
public:
    typedef LcOpElement *(*Creator)();

    LcOpElementClass(const char *name, const unsigned short *userName, unsigned flags, Creator creator,
                     LcOpPluginEnum::Part part, LcOpPluginEnum::LockType lockType)
        : m_name(name), m_user_name(userName), m_flags(flags), m_creator(creator), m_part(part),
          m_lock_type(lockType)
    {}
    LcOpElementClass(const LcOpElementClass &other) = default;
    LcOpElementClass &operator=(const LcOpElementClass &other) = default;

    const char *GetName() const { return m_name.GetString(); }
    const unsigned short *GetUserNameA() const { return m_user_name.GetString(); }
    unsigned GetFlags() const { return m_flags; }
    int GetIndex() const { return m_index; }
    Creator GetCreator() const { return m_creator; }
    LcOpPluginEnum::Part GetShadowedPart() const { return m_part; }
    LcOpPluginEnum::LockType GetShadowedType() const { return m_lock_type; }
    int HasFlags(unsigned flags) const { return (m_flags & flags) == flags; }

    // None unless the class makes copies; otherwise an empty copy made by a
    // throw-away element of the class.
    LcOpElementCopy *CreateElementCopy() const;

private:
    friend class LcOpElement;

    LcUString m_name;
    LcUWideString m_user_name;
    unsigned m_flags;
    int m_index = -1;
    Creator m_creator;
    LcOpPluginEnum::Part m_part;
    LcOpPluginEnum::LockType m_lock_type;
};
