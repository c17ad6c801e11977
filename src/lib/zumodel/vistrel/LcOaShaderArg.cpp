/*
 * Stores, compares and streams a single shader argument, with m_kind deciding which value field
 * counts. Signed integers and booleans share m_int, naturals and enums share m_nat, and colours,
 * vectors and points share m_triple. The stream holds name, kind and value in that order, so a new
 * kind needs a matching case in the comparison, the writer and the reader.
 */
#include "vistrel/LcOaShaderArg.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

// The name stays; only the kind and the values are reset.
void LcOaShaderArg::Clear()
{
    m_kind = eNONE;
    m_int = 0;
    m_nat = 0;
    m_float = 0.0;
    m_triple[0] = m_triple[1] = m_triple[2] = 0.0;
    m_string.clear();
}

void LcOaShaderArg::SetString(const unsigned short *text)
{
    // Clearing first drops a value left from another kind.
    Clear();
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(text, &utf8);
    m_string = utf8.GetString() ? utf8.GetString() : "";
    m_kind = eSTRING;
}

bool LcOaShaderArg::operator==(const LcOaShaderArg &other) const
{
    if (m_name != other.m_name || m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case eINT:
        return m_int == other.m_int;
    case eNAT:
    case eENUM:
        return m_nat == other.m_nat;
    case eBOOLEAN:
        return m_int == other.m_int;
    case eFLOAT:
        return m_float == other.m_float;
    case eCOLOR:
    case eVECTOR:
    case ePOINT:
        return m_triple[0] == other.m_triple[0] && m_triple[1] == other.m_triple[1] &&
               m_triple[2] == other.m_triple[2];
    case eSTRING:
        return m_string == other.m_string;
    // An argument without a value equals nothing, not even itself or its copy, and so makes the
    // shaders holding it unequal too.
    default:
        return false;
    }
}

void LcOaShaderArg::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteString(m_name.c_str());
    stream->WriteEnum(m_kind);
    switch (m_kind) {
    case eINT:
        stream->WriteInt32(m_int);
        break;
    case eNAT:
        stream->WriteNat32(m_nat);
        break;
    case eFLOAT:
        stream->WriteFloat(m_float);
        break;
    case eENUM:
        stream->WriteEnum(m_nat);
        break;
    case eBOOLEAN:
        stream->WriteBoolean(m_int);
        break;
    case eCOLOR:
    case eVECTOR:
    case ePOINT:
        stream->WriteFloatArray(m_triple, 3);
        break;
    case eSTRING:
        stream->WriteString(m_string.c_str());
        break;
    // The name and kind are already in the stream when the error is set.
    default:
        stream->SetError(LcUStream::ePARSE_ERROR);
        break;
    }
}

void LcOaShaderArg::ReadContents(LcUReadStream *stream)
{
    Clear();
    LcUStringBuffer text;
    stream->ReadString(&text);
    m_name = text.GetString() ? text.GetString() : "";
    unsigned kind = stream->ReadEnum();
    // m_kind is still eNONE here, so a failure in the name or kind leaves an argument without a
    // value.
    if (stream->IsError())
        return;
    m_kind = kind;
    switch (kind) {
    case eINT:
        m_int = stream->ReadInt32();
        break;
    case eNAT:
        m_nat = stream->ReadNat32();
        break;
    case eFLOAT:
        m_float = stream->ReadFloat();
        break;
    case eENUM:
        m_nat = stream->ReadEnum();
        break;
    case eBOOLEAN:
        m_int = stream->ReadBoolean();
        break;
    case eCOLOR:
    case eVECTOR:
    case ePOINT:
        stream->ReadFloatArray(m_triple, 3);
        break;
    case eSTRING:
        // The buffer can be reused because the name has already been copied to m_name.
        stream->ReadString(&text);
        m_string = text.GetString() ? text.GetString() : "";
        break;
    // Kinds 0, 4 and 11, for example, end here.
    default:
        m_kind = eNONE;
        stream->SetError(LcUStream::ePARSE_ERROR);
        break;
    }
}
