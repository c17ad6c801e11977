/*
 * Keeps a shader's name together with an ordered list of arguments held as raw pointers that the
 * shader owns. Arguments come in through the add methods, as deep copies on assignment, or from a
 * stream. They are deleted on clearing, on replacement by name and before a new read. Writing and
 * reading use the same order: name, count, then the arguments, each of which handles its own
 * format.
 */
#include "vistrel/LcOaShader.h"

#include <algorithm>

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"

LcOaShader &LcOaShader::operator=(const LcOaShader &other)
{
    // Without this test, Clear would delete the very arguments about to be copied.
    if (this == &other)
        return *this;
    Clear();
    m_name = other.m_name;
    for (const LcOaShaderArg *arg : other.m_args)
        m_args.push_back(new LcOaShaderArg(*arg));
    return *this;
}

void LcOaShader::Clear()
{
    m_name.clear();
    for (LcOaShaderArg *arg : m_args)
        delete arg;
    m_args.clear();
}

void LcOaShader::AddArgUnique(LcOaShaderArg *arg)
{
    for (LcOaShaderArg *&slot : m_args) {
        if (slot->m_name == arg->m_name) {
            delete slot;
            slot = arg;
            return;
        }
    }
    m_args.push_back(arg);
}

// Like the other typed add methods, this appends without looking for an equal name, so duplicates
// are possible; a null name becomes empty.
void LcOaShader::AddFloatArg(const char *name, double value)
{
    LcOaShaderArg *arg = new LcOaShaderArg;
    arg->m_name = name ? name : "";
    arg->m_kind = LcOaShaderArg::eFLOAT;
    arg->m_float = value;
    AddArg(arg);
}

void LcOaShader::AddBooleanArg(const char *name, int value)
{
    LcOaShaderArg *arg = new LcOaShaderArg;
    arg->m_name = name ? name : "";
    arg->m_kind = LcOaShaderArg::eBOOLEAN;
    arg->m_int = value;
    AddArg(arg);
}

void LcOaShader::AddStringArg(const char *name, const unsigned short *text)
{
    LcOaShaderArg *arg = new LcOaShaderArg;
    // SetString sets the kind itself.
    arg->SetString(text);
    arg->m_name = name ? name : "";
    AddArg(arg);
}

void LcOaShader::AddColorArg(const char *name, double r, double g, double b)
{
    LcOaShaderArg *arg = new LcOaShaderArg;
    arg->m_name = name ? name : "";
    arg->m_kind = LcOaShaderArg::eCOLOR;
    arg->m_triple[0] = r;
    arg->m_triple[1] = g;
    arg->m_triple[2] = b;
    AddArg(arg);
}

bool LcOaShader::operator==(const LcOaShader &other) const
{
    if (m_name != other.m_name || m_args.size() != other.m_args.size())
        return false;
    // Arguments are compared by position, so the same ones in another order make a different
    // shader.
    for (size_t i = 0; i < m_args.size(); ++i)
        if (*m_args[i] != *other.m_args[i])
            return false;
    return true;
}

void LcOaShader::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteString(m_name.c_str());
    stream->WriteInt32((int)m_args.size());
    for (const LcOaShaderArg *arg : m_args)
        arg->WriteContents(stream);
}

void LcOaShader::ReadContents(LcUReadStream *stream)
{
    LcUStringBuffer name;
    stream->ReadString(&name);
    m_name = name.GetString() ? name.GetString() : "";
    int count = stream->ReadInt32();
    // The old arguments go before the count is checked, so a failed or empty read does not leave
    // them behind.
    for (LcOaShaderArg *arg : m_args)
        delete arg;
    m_args.clear();
    if (stream->IsError() || count <= 0)
        return;
    // The count comes from the stream, so it only limits the reservation: a count of 1000000
    // reserves 50, and the list grows as arguments are read.
    m_args.reserve((size_t)std::min(count, kMaxReserveArgs));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaShaderArg *arg = new LcOaShaderArg;
        arg->ReadContents(stream);
        m_args.push_back(arg);
    }
}
