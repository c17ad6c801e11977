// Names: localisation, the stream form "LcOaRefMultiString", standard names
// and enumeration names.
#include "name/LcOaName.h"

#include <charconv>
#include <cstring>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "name/LcOaNameDict.h"
#include "object/LcOaBase.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Pairs an internal key with the text users see, and keeps the two in step with the string
// resources. Init is the centre: constructors, SetName and ReadStub pass through it, and it lets a
// localised text replace the user name. Streams store names under a class identifier that
// Initialise obtains and Terminate resets to 0, so Write and Read belong between those calls. The
// override methods feed and query the same resources, while the standard and enumeration helpers
// build and take apart keys.
LcUComponent s_component;
int s_class_id = 0;

// Indexed by StandardNameEnum, so the order must match the enumeration: eNODE is 3 and gives
// "LcOaNode". A new name needs an entry here and a higher eNUM_STANDARD_NAMES.
const char *const kStandardNames[LcOaName::eNUM_STANDARD_NAMES] = {"LcOaSceneBaseUserName",
                                                                   "LcOaSceneBaseClassUserName",
                                                                   "LcOaSceneBaseClassName",
                                                                   "LcOaNode",
                                                                   "LcOaMaterial",
                                                                   "LcOaTransform",
                                                                   "LcOaURLAttribute",
                                                                   "LcOaTextAttributeText",
                                                                   "LcOaPartitionFilename",
                                                                   "LcOaUnit",
                                                                   "LcOaURLCategoryHyperlink",
                                                                   "LcOaURLCategoryTag",
                                                                   "LcOaURLCategoryUserDefined",
                                                                   "LcOaNodeHidden",
                                                                   "LcOaNodeRequired",
                                                                   "LcOaPartitionSourceFilename",
                                                                   "LcOaNodeLayer",
                                                                   "LcOaNodeMaterial",
                                                                   "LcOaNodeSourceFile",
                                                                   "LcOaNodeIcon"};

} // namespace

LcOaName::LcOaName() = default;

LcOaName::LcOaName(const unsigned short *userName, const char *internalName) : m_user_name(userName)
{
    // The user name is already set at this point, so Init keeps it unless the resources have a
    // text for the internal name.
    Init(internalName);
}

LcOaName::LcOaName(const char *internalName, const unsigned short *userName) : m_user_name(userName)
{
    Init(internalName);
}

LcOaName::~LcOaName() = default;

void *LcOaName::operator new(std::size_t size) noexcept
{
    // Because this operator is noexcept, a null result makes the new expression yield null without
    // running the constructor; callers can test for it.
    return LcUMemory::Alloc((unsigned)size, 8);
}

void LcOaName::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, (unsigned)size, 8);
}

// The user name is chosen in this order: localised text, the user name already present, the
// internal name widened. A null internal name clears the key and leaves the user name alone.
void LcOaName::Init(const char *internalName)
{
    m_internal_name = internalName;
    if (internalName) {
        const unsigned short *text = LcUResource::FindString(internalName);
        if (text)
            m_user_name = text;
    }
    if (m_user_name.IsNull() && internalName)
        m_user_name.SetFromMultiString(internalName);
}

void LcOaName::SetUserName(const unsigned short *userName)
{
    // Without an internal name there is nothing to localise, so the given text is taken.
    if (m_internal_name.IsNull() || !LcUResource::HasString(m_internal_name.GetString()))
        m_user_name = userName;
}

void LcOaName::Unref()
{
    // Names start with a count of 0, so one Unref also destroys a name nobody has referenced. From
    // a count of 2, the first call leaves 1 and the second deletes.
    if (m_ref_count > 1)
        --m_ref_count;
    else
        delete this;
}

bool LcOaName::operator==(const LcOaName &other) const
{
    if (this == &other)
        return true;
    return LcUString::Equal(m_internal_name.GetString(), other.m_internal_name.GetString()) &&
           LcUWideString::Equal(m_user_name.GetString(), other.m_user_name.GetString());
}

// Uses the same two strings as operator==, so equal names hash alike. User name "AB" gives 65 * 5
// + 66 = 391; internal name "a" then gives 391 * 5 + 97 = 2052. A null string adds nothing, just
// like an empty one.
unsigned LcOaName::Hash() const
{
    unsigned h = 0;
    if (const unsigned short *u = m_user_name.GetString())
        for (; *u; ++u)
            h = h * 5u + *u;
    if (const char *c = m_internal_name.GetString())
        for (; *c; ++c)
            h = h * 5u + (unsigned)(int)(signed char)*c;
    return h;
}

// ---------------------------------------------------------------------------
// Stream form

int LcOaName::GetClassId()
{
    return s_class_id;
}

void LcOaName::Write(LcUWriteStream *stream, const LcOaName *name)
{
    stream->WriteObjectExt(name, s_class_id, nullptr);
}

LcOaName *LcOaName::Read(LcUReadStream *stream)
{
    int classId = -1;
    void *object = stream->ReadObjectExt(&classId, nullptr);
    if (!object)
        return nullptr;
    // The class must be checked before the cast from void pointer. The test for 0 refuses
    // everything while the component is not started, when a class identifier of 0 would otherwise
    // match.
    if (classId != s_class_id || s_class_id == 0) {
        stream->SetError(LcUStream::eWRONG_ENTRY);
        LcOaBase::ReleaseRefusedObject(stream, classId, object);
        return nullptr;
    }
    LcOaName *name = static_cast<LcOaName *>(object);
    if (stream->IsError()) {
        // Drops the name only if nobody holds it: a count of 0 goes to 1 and is then deleted,
        // while a count of 1 goes to 2 and back. Unref alone would destroy a name that another
        // holder still uses.
        name->Ref();
        name->Unref();
        return nullptr;
    }
    return name;
}

int LcOaName::WriteStub(LcUWriteStream *stream, int, const void *object)
{
    const LcOaName *name = static_cast<const LcOaName *>(object);
    stream->WriteWideString(name->m_user_name.GetString());
    // Older formats carry the user name only; ReadStub tests the read version against the same
    // limit.
    if (stream->GetFormatVersion() >= LcOaBase::eVERSION_NAME_INTERNAL)
        stream->WriteString(name->m_internal_name.GetString());
    return 1;
}

int LcOaName::ReadStub(LcUReadStream *stream, int, void *object)
{
    LcOaName *name = static_cast<LcOaName *>(object);
    LcUWideStringBuffer user;
    if (!stream->ReadWideString(&user))
        return 0;
    name->m_user_name = user.GetString();
    // Cleared first, so that an older stream without an internal name reaches the fallback below.
    name->m_internal_name = (const char *)nullptr;
    if (stream->GetCurrentReadVersion() >= LcOaBase::eVERSION_NAME_INTERNAL) {
        LcUStringBuffer internal;
        if (!stream->ReadString(&internal))
            return 0;
        // Init looks the key up again, so a localised text in the reading program replaces the
        // user name that was stored.
        name->Init(internal.GetString());
    }
    // With no internal name, the user text in UTF-8 serves as the key. A stored text "LcOaNode"
    // becomes the internal name "LcOaNode", and the user name changes to its localised text if
    // there is one.
    if (name->m_internal_name.IsEmpty() && !name->m_user_name.IsEmpty()) {
        LcUStringBuffer utf8;
        name->m_user_name.ExtractUTF8String(&utf8);
        name->Init(utf8.GetString());
    }
    return 1;
}

void *LcOaName::CreateStub(LcUReadStream *, int)
{
    return new LcOaName;
}

// ---------------------------------------------------------------------------
// Localisation

int LcOaName::AddOverride(const unsigned short *text, const char *source)
{
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(text, &utf8);
    // Nothing to add counts as success, and fmemopen is not asked to open a buffer of size 0.
    if (utf8.IsNull() || utf8.IsEmpty())
        return 1;
    // The stream reads directly from the buffer of utf8, so that string must outlive it. Mode "r"
    // does not write, which is why the const can be cast away.
    FILE *file = fmemopen(const_cast<char *>(utf8.GetString()), (size_t)utf8.GetLength(), "r");
    if (!file)
        return 0;
    LcUResourceParser parser;
    // The text was converted to UTF-8 above, so the parser must read it as such.
    parser.SetUTF8(1);
    int result = AddOverride(file, source, &parser);
    std::fclose(file);
    return result;
}

int LcOaName::AddOverride(FILE *file, const char *, LcUResourceParser *parser)
{
    LcUResourceParser local;
    // A caller's parser brings its own settings, such as UTF-8; without one a default parser is
    // used.
    return LcUResource::AddStrings(file, nullptr, parser ? parser : &local);
}

void LcOaName::AddOverride(const char *key, const unsigned short *text)
{
    LcUResource::AddString(key, text);
}

int LcOaName::GetOverride(const char *key, LcUWideStringBuffer *out)
{
    const unsigned short *text = key ? LcUResource::FindString(key) : nullptr;
    // On a miss the output is left untouched, so callers must look at the result.
    if (!text)
        return 0;
    out->SetString(text);
    return 1;
}

const unsigned short *LcOaName::GetOverride(const char *key, const unsigned short *fallback)
{
    return key ? LcUResource::FindString(key, fallback) : fallback;
}

// ---------------------------------------------------------------------------
// Standard and enumeration names

const char *LcOaName::StandardInternalName(StandardNameEnum which)
{
    // Rejects negative values and eNUM_STANDARD_NAMES itself, so a value cast from an integer
    // cannot index past the table.
    return which >= 0 && which < eNUM_STANDARD_NAMES ? kStandardNames[which] : nullptr;
}

void LcOaName::StandardUserName(StandardNameEnum which, LcUWideStringBuffer *out)
{
    out->SetString(nullptr);
    const char *key = StandardInternalName(which);
    // Unlike GetOverride, this leaves a null string when the name is out of range or has no
    // localised text.
    if (!key || !GetOverride(key, out))
        out->SetString(nullptr);
}

LcOaName *LcOaName::StandardName(StandardNameEnum which, LcOaNameDict *dict)
{
    const char *internal = StandardInternalName(which);
    // With a dictionary the result is its shared entry; without one each call makes a new name
    // with a count of 0.
    return internal ? LcOaNameDict::Find(nullptr, internal, dict) : nullptr;
}

void LcOaName::MakeEnumName(const char *prefix, int value, LcUStringBuffer *out)
{
    // Only a non-empty prefix and a value of 0 or more can be decoded again: DecodeEnumName
    // refuses both ":5" and "Kind:-1".
    out->Format("%s:%d", prefix ? prefix : "", value);
}

int LcOaName::DecodeEnumName(const char *name, int *value, LcUStringBuffer *prefix)
{
    int length = name ? (int)std::strlen(name) : 0;
    // Walks back over the digits to the last colon, so a prefix may contain colons itself:
    // "A:B:12" splits at index 3 into "A:B" and 12. A colon at either end, or another character
    // before the colon is reached, gives 0.
    for (int i = length - 1; i >= 0; --i) {
        char c = name[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c != ':' || i == 0 || i == length - 1)
            return 0;
        int number = 0;
        // The rest is known to be digits, so what can still fail is a number too large for int,
        // such as "A:99999999999". The outputs are then unchanged.
        auto result = std::from_chars(name + i + 1, name + length, number, 10);
        if (result.ec != std::errc())
            return 0;
        *value = number;
        if (prefix)
            LcUString::ExtractSubString(name, 0, i, prefix);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Start-up

int LcOaName::Initialise()
{
    if (s_component.Initialise("LcOaName", "LcOaName.cpp")) {
        LcUError::Initialise();
        LcUString::Initialise();
        LcUResource::Initialise();
        LcOaBase::Initialise();
        // The class registration goes through LcOaBase, so that must be started first. The
        // identifier is kept for Write and Read.
        s_class_id =
            LcOaBase::RegisterPersistentClass("LcOaRefMultiString", WriteStub, CreateStub, ReadStub, 0);
    }
    return 1;
}

int LcOaName::Terminate()
{
    if (s_component.Terminate()) {
        LcOaBase::UnregisterPersistentClass(s_class_id);
        // Back to 0, so that Read refuses objects from here on.
        s_class_id = 0;
        LcOaBase::Terminate();
        LcUResource::Terminate();
        LcUString::Terminate();
        LcUError::Terminate();
    }
    return 1;
}

int LcOaName::IsInitialised()
{
    return s_component.IsInitialised();
}
