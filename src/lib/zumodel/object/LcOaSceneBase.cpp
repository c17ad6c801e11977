// Named scene objects: the user name and the shared class name, stored in
// the object's own contents from version 22 on.
#include "object/LcOaSceneBase.h"

#include <atomic>

#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

// Gives scene objects their own user name and a class name shared through a counted LcOaName, and
// carries both through streams and into explicit copies. Stream reads and explicit copies set the
// user name through SetUserName, so they move the shared stamp as well. The contents methods and
// the IfOldVersion helpers test opposite sides of eVERSION_SCENE_NAMES, so for a given version
// only one of the two handles the names.
int LcOaSceneBase::m_class_type = 0;

namespace
{

// The user names stamp; shared by every scene object on every thread.
std::atomic<std::uint64_t> s_user_names_stamp{1};

} // namespace

std::uint64_t LcOaSceneBase::GetUserNamesStamp()
{
    return s_user_names_stamp.load(std::memory_order_relaxed);
}

void LcOaSceneBase::SetUserName(const unsigned short *name)
{
    m_user_name = name;
    // The stamp moves even when the new name equals the old one, so a changed stamp does not prove
    // a changed name.
    s_user_names_stamp.fetch_add(1, std::memory_order_relaxed);
}

LcOaSceneBase::~LcOaSceneBase()
{
    if (m_class_name)
        m_class_name->Unref();
}

int LcOaSceneBase::GetType() const
{
    return m_class_type;
}

unsigned LcOaSceneBase::InternalSizeOf() const
{
    return sizeof(LcOaSceneBase);
}

void LcOaSceneBase::GetUserNameA(LcUWideStringBuffer *out) const
{
    out->SetString(m_user_name.GetString());
}

void LcOaSceneBase::GetClassUserName(LcUWideStringBuffer *out) const
{
    if (m_class_name) {
        out->SetString(m_class_name->GetUserNameA());
        return;
    }
    out->SetFromMultiString(GetClassNameA());
}

void LcOaSceneBase::GetClassDisplayName(LcUWideStringBuffer *out) const
{
    // An object's own class name wins; the override lookup runs only without one.
    if (m_class_name)
        out->SetString(m_class_name->GetUserNameA());
    else if (!LcOaName::GetOverride(GetClassNameA(), out))
        GetClassUserName(out);
}

const char *LcOaSceneBase::GetClassNameA() const
{
    if (m_class_name)
        return m_class_name->GetInternalName();
    return GetTypeName(GetType());
}

void LcOaSceneBase::Notify(unsigned int) {}

LcOaSceneBase *LcOaSceneBase::MakeExplicit(LcOaExplicitDict *dict)
{
    // Source and target are the same object here, so the call returns at its first test.
    MakeContentsExplicit(dict, this);
    return this;
}

void LcOaSceneBase::MakeContentsExplicit(LcOaExplicitDict *dict, LcOaSceneBase *target) const
{
    if (target == this)
        return;
    LcUWideStringBuffer user;
    GetUserNameA(&user);
    target->SetUserName(user.GetString());
    const char *className = GetClassNameA();
    LcUWideStringBuffer classUser;
    GetClassUserName(&classUser);
    // GetClassNameA falls back to the registry's type name, so the copy of an object without a
    // class name can still gain one.
    if (className && classUser.GetString())
        target->SetClassNameEx(dict->FindName(classUser.GetString(), className));
}

void LcOaSceneBase::SetClassNameEx(LcOaName *name)
{
    if (name == m_class_name)
        return;
    if (name)
        name->Ref();
    if (m_class_name)
        m_class_name->Unref();
    m_class_name = name;
}

void LcOaSceneBase::UpdateClassNameInternal(const char *internalName)
{
    // The shared name object is changed, so every holder of it sees the new text; SetClassNameEx
    // changes one object alone.
    if (m_class_name)
        m_class_name->Init(internalName);
}

void LcOaSceneBase::UpdateClassUserNameInternal(const unsigned short *userName)
{
    if (m_class_name)
        m_class_name->SetUserName(userName);
}

void LcOaSceneBase::WriteNames(LcUWriteStream *stream, int withUserName) const
{
    if (withUserName)
        stream->WriteWideString(m_user_name.GetString());
    LcOaName::Write(stream, m_class_name);
}

void LcOaSceneBase::ReadNames(LcUReadStream *stream, int withUserName)
{
    if (withUserName) {
        LcUWideStringBuffer user;
        if (!stream->ReadWideString(&user))
            return;
        SetUserName(user.GetString());
    }
    LcOaName *name = LcOaName::Read(stream);
    // The user name may already be replaced here: an error in the class name leaves the new user
    // name beside the old class name.
    if (!stream->IsError())
        SetClassNameEx(name);
}

void LcOaSceneBase::WriteContents(LcUWriteStream *stream) const
{
    LcOaBase::WriteContents(stream);
    // A version 22 stream gets the names here, straight after the base contents; for version 21
    // this writes none and the helpers below do.
    if (stream->GetFormatVersion() >= eVERSION_SCENE_NAMES)
        WriteNames(stream, 1);
}

void LcOaSceneBase::ReadContents(LcUReadStream *stream)
{
    LcOaBase::ReadContents(stream);
    if (stream->GetCurrentReadVersion() >= eVERSION_SCENE_NAMES)
        ReadNames(stream, 1);
}

void LcOaSceneBase::WriteExplicitNamesIfOldVersion(LcUWriteStream *stream) const
{
    if (stream->GetFormatVersion() < eVERSION_SCENE_NAMES)
        WriteNames(stream, 1);
}

void LcOaSceneBase::ReadExplicitNamesIfOldVersion(LcUReadStream *stream)
{
    if (stream->GetCurrentReadVersion() < eVERSION_SCENE_NAMES)
        ReadNames(stream, 1);
}

void LcOaSceneBase::WriteAnonExplicitNamesIfOldVersion(LcUWriteStream *stream) const
{
    // No marker records that the user name was left out, so this layout must be read back with the
    // matching Anon reader.
    if (stream->GetFormatVersion() < eVERSION_SCENE_NAMES)
        WriteNames(stream, 0);
}

void LcOaSceneBase::ReadAnonExplicitNamesIfOldVersion(LcUReadStream *stream)
{
    if (stream->GetCurrentReadVersion() < eVERSION_SCENE_NAMES)
        ReadNames(stream, 0);
}

int LcOaSceneBase::Initialise()
{
    LcOaBase::Initialise();
    LcOaName::Initialise();
    RegisterSubClass(&m_class_type, "LcOaSceneBase", LcOaBase::GetClassType(), nullptr);
    return 1;
}

int LcOaSceneBase::Terminate()
{
    // Without a registration the call ends here, so LcOaName and LcOaBase are not terminated
    // either.
    if (!m_class_type)
        return 0;
    int type = m_class_type;
    UnregisterSubClass(&type);
    if (!IsTypeValid(m_class_type))
        m_class_type = 0;
    LcOaName::Terminate();
    LcOaBase::Terminate();
    return 1;
}

int LcOaSceneBase::IsInitialised()
{
    return m_class_type != 0;
}
