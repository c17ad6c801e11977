// Binary attributes and the proxies that carry them through documents
// older than version 5 as hexadecimal text.
#include "attribute/LcOaBinaryAttribute.h"

#include <cstring>
#include <string>

#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaNameAttribute.h"
#include "error/LcUComponent.h"
#include "name/LcOaName.h"
#include "object/LcOaBaseStreamContext.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

// Holds a block of bytes and stores it as a length followed by the data. For documents before
// version 5 a write proxy replaces the attribute with a text attribute holding the bytes in
// hexadecimal, its category name marked by a prefix, and a read proxy recognises that prefix and
// rebuilds the bytes. GetHexText and DecodeHexText are the two halves of that exchange and must
// stay in step.
int LcOaBinaryAttribute::m_class_type = 0;

namespace
{

LcUComponent s_component;

// Before this version documents have no binary attribute.
constexpr int kVersionBinary = 5;
// Both proxies rely on this exact text; changing it would leave documents already written with it
// as plain text attributes when read.
constexpr char kProxyPrefix[] = "LcOaBinaryAttributeProxy__";
constexpr size_t kProxyPrefixLength = sizeof(kProxyPrefix) - 1;

// Accepts just the digits that GetHexText produces, with capital letters; -1 marks everything
// else.
int HexDigit(unsigned short c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

LcOaBase::ProxyStatus WriteAsText(LcUWriteStream *stream, const LcOaBase *object, LcOaBase **replacement)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context)
        return LcOaBase::ePROXY_NONE;
    const LcOaBinaryAttribute *binary = static_cast<const LcOaBinaryAttribute *>(object);
    LcUWideStringBuffer hex;
    binary->GetHexText(&hex);
    static const unsigned short kEmpty[] = {0};
    // The hex text may be null, so an empty string stands in for it.
    LcOaExTextAttribute *text = new LcOaExTextAttribute(kEmpty, hex.GetString() ? hex.GetString() : kEmpty);
    const LcOaName *category = binary->GetClassNameEx();
    std::string internal(kProxyPrefix);
    if (category && category->GetInternalName())
        internal += category->GetInternalName();
    // The user name is kept as it is and the prefix goes on the internal name alone: a category
    // "abc" becomes "LcOaBinaryAttributeProxy__abc". Without a category the name is the bare
    // prefix, which is still enough to be recognised.
    text->SetClassNameEx(context->FindName(category ? category->GetUserNameA() : nullptr, internal.c_str()));
    *replacement = text;
    return LcOaBase::ePROXY_REPLACED;
}

LcOaBase::ProxyStatus ReadFromText(LcUReadStream *stream, const LcOaBase *object, LcOaBase **replacement)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    if (!context)
        return LcOaBase::ePROXY_NONE;
    const LcOaExTextAttribute *text = static_cast<const LcOaExTextAttribute *>(object);
    const LcOaName *category = text->GetClassNameEx();
    const char *internal = category ? category->GetInternalName() : nullptr;
    // The proxy is registered for the text attribute class, so ordinary text attributes arrive
    // here too. Without the prefix they are left as they are.
    if (!internal || std::strncmp(internal, kProxyPrefix, kProxyPrefixLength) != 0)
        return LcOaBase::ePROXY_NONE;
    std::vector<unsigned char> bytes;
    // Under the prefix the text has to be whole hex pairs; an odd digit count fails the read and
    // no attribute is made.
    if (!LcOaBinaryAttribute::DecodeHexText(text->GetTextString(), &bytes)) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return LcOaBase::ePROXY_NONE;
    }
    LcOaBinaryAttribute *binary = new LcOaBinaryAttribute(bytes.data(), (int)bytes.size());
    // Cutting off the prefix gives back the internal name the category had before writing.
    binary->SetClassNameEx(context->FindName(category->GetUserNameA(), internal + kProxyPrefixLength));
    *replacement = binary;
    return LcOaBase::ePROXY_REPLACED;
}

} // namespace

LcOaBinaryAttribute::LcOaBinaryAttribute(const unsigned char *data, int length)
{
    SetData(data, length);
}

LcOaBinaryAttribute::~LcOaBinaryAttribute() = default;

int LcOaBinaryAttribute::GetType() const
{
    return m_class_type;
}

unsigned LcOaBinaryAttribute::InternalSizeOf() const
{
    return sizeof(LcOaBinaryAttribute);
}

void *LcOaBinaryAttribute::Create(LcUReadStream *, int)
{
    // The pointer leaves as void, so it is first turned into an LcOaBase pointer, the type that
    // IdToObject casts it back to.
    return static_cast<LcOaBase *>(new LcOaBinaryAttribute);
}

void LcOaBinaryAttribute::SetData(const unsigned char *data, int length)
{
    // Null data or a length of zero or less leaves the attribute empty.
    m_data.clear();
    if (data && length > 0)
        m_data.assign(data, data + length);
}

void LcOaBinaryAttribute::GetHexText(LcUWideStringBuffer *out) const
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::u16string text;
    // Two digits for each byte and a line break between groups of eight: 9 bytes need 18 digits
    // and 1 break, and the reserve is 18 + 1 = 19.
    text.reserve(m_data.size() * 2 + m_data.size() / 8);
    for (size_t i = 0; i < m_data.size(); ++i) {
        // The break goes before a new group, so the text never ends in one. Eight bytes stay on
        // one line.
        if (i > 0 && i % 8 == 0)
            text += u'\n';
        text += (char16_t)kDigits[m_data[i] >> 4];
        text += (char16_t)kDigits[m_data[i] & 15];
    }
    out->SetString(reinterpret_cast<const unsigned short *>(text.c_str()));
}

int LcOaBinaryAttribute::DecodeHexText(const unsigned short *text, std::vector<unsigned char> *out)
{
    out->clear();
    int high = -1;
    for (const unsigned short *c = text; c && *c; ++c) {
        int digit = HexDigit(*c);
        // Characters that are not digits are passed over, even between the two halves of a byte,
        // which is how the line breaks drop out.
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            // The first digit waits in high until its partner comes: for "4F" that is 4 * 16 + 15
            // = 79.
            out->push_back((unsigned char)(high * 16 + digit));
            high = -1;
        }
    }
    // A digit still waiting means an odd count and gives 0. Null or empty text gives no bytes and
    // counts as success.
    return high < 0;
}

void LcOaBinaryAttribute::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names, WhichProps) const
{
    LcUWideStringBuffer hex;
    GetHexText(&hex);
    out->Clear();
    out->AddWideString(PropertyName(names, "LcOaTextAttributeText"), hex.GetString());
}

LcOaSceneBase *LcOaBinaryAttribute::MakeExplicit(LcOaExplicitDict *dict)
{
    // Every binary attribute stores itself; a subclass keeps the base's
    // conversion.
    return LcOaPassiveAttribute::MakeExplicit(dict);
}

void LcOaBinaryAttribute::WriteContents(LcUWriteStream *stream) const
{
    LcOaPassiveAttribute::WriteContents(stream);
    // The names for old versions sit between the base contents and the length; ReadContents takes
    // the parts in the same order.
    WriteAnonExplicitNamesIfOldVersion(stream);
    // The length is written even when it is 0, and then no array follows.
    stream->WriteInt32((int)m_data.size());
    if (!m_data.empty())
        stream->WriteNat8Array(m_data.data(), (long)m_data.size());
}

void LcOaBinaryAttribute::ReadContents(LcUReadStream *stream)
{
    LcOaPassiveAttribute::ReadContents(stream);
    if (stream->IsError())
        return;
    ReadAnonExplicitNamesIfOldVersion(stream);
    if (stream->IsError())
        return;
    int length = stream->ReadInt32();
    if (stream->IsError())
        return;
    // The length comes from the document, so it is checked before memory is allocated for it.
    if (length < 0 || length > kMaxLength) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    std::vector<unsigned char> data((size_t)length);
    if (length > 0 && !stream->ReadNat8Array(data.data(), length))
        return;
    if (stream->IsError())
        return;
    // The bytes were read into a local buffer, so a read that fails earlier leaves the attribute's
    // old data in place.
    m_data.swap(data);
}

int LcOaBinaryAttribute::Initialise()
{
    if (s_component.Initialise("LcOaBinaryAttribute", "LcOaBinaryAttribute.cpp")) {
        // The proxies turn binary attributes into text attributes and back.
        LcOaNameAttribute::Initialise();
        // The class is registered before its proxies, because the write proxy is entered under the
        // type number assigned here.
        RegisterSubClass(&m_class_type, "LcOaBinaryAttribute", LcOaPassiveAttribute::GetClassType(), &Create);
        RegisterWriteProxy(m_class_type, &WriteAsText, kVersionBinary);
        RegisterReadProxy(LcOaExTextAttribute::GetClassType(), &ReadFromText, kVersionBinary);
    }
    return 1;
}

int LcOaBinaryAttribute::Terminate()
{
    if (s_component.Terminate()) {
        // The class is unregistered while the name attributes it builds on are still up, the
        // reverse of Initialise.
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaNameAttribute::Terminate();
    }
    return 1;
}

int LcOaBinaryAttribute::IsInitialised()
{
    return s_component.IsInitialised();
}
