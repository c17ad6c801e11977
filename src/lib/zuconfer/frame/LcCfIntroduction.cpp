// Writing and reading the introduction frame's payload.

#include "frame/LcCfIntroduction.h"

#include "frame/LcCfFrame.h"
#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Nonzero when the bytes are well-formed UTF-8 without a NUL, as the wide
// conversion that GetUserName makes of them needs.
int IsUtf8(const std::string &text)
{
    // The conversion below takes a C string and would stop at the first NUL, leaving any bytes
    // after it unchecked.
    if (text.find('\0') != std::string::npos)
        return 0;
    LcUWideStringBuffer wide;
    return LcUString::UTF8ToWideString(text.c_str(), &wide) == 1;
}

} // namespace

int LcCfIntroduction::IsSocketName(const std::string &name)
{
    // Refusing a leading dot also rules out "." and "..", and the set below has no slash, so a
    // name stays a single path component.
    if (name.empty() || name.size() > LcCfFrame::kMaxSocketNameBytes || name[0] == '.')
        return 0;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return 0;
    return 1;
}

int LcCfIntroduction::Write(std::vector<std::uint8_t> *out) const
{
    // Every check comes before the first insert, so a failure leaves out untouched.
    if (!IsSocketName(m_socket_name) || m_user_name.empty() ||
        m_user_name.size() > LcCfFrame::kMaxUserNameBytes || !IsUtf8(m_user_name))
        return 0;
    // Unsigned, so that a negative version shifts predictably: -2 is written as FE FF FF FF.
    std::uint32_t v = std::uint32_t(m_version);
    std::uint8_t fixed[6] = {std::uint8_t(v),
                             std::uint8_t(v >> 8),
                             std::uint8_t(v >> 16),
                             std::uint8_t(v >> 24),
                             std::uint8_t(m_socket_name.size()),
                             std::uint8_t(m_socket_name.size() >> 8)};
    out->insert(out->end(), fixed, fixed + 6);
    out->insert(out->end(), m_socket_name.begin(), m_socket_name.end());
    out->insert(out->end(), m_user_name.begin(), m_user_name.end());
    return 1;
}

LcCfIntroduction::Status LcCfIntroduction::Read(const std::uint8_t *data, std::size_t size)
{
    m_version = 0;
    m_socket_name.clear();
    m_user_name.clear();
    // Also keeps size - 6 below from wrapping around.
    if (size < 6)
        return eShort;
    m_version = int(std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
                    std::uint32_t(data[3]) << 24);
    std::size_t length = std::size_t(data[4]) | std::size_t(data[5]) << 8;
    // For the bytes 72 0 0 0 2 0 '.' '.' 'm' 'e', length 2 fits the 4 left, but the name ".." is
    // then refused.
    if (length > size - 6)
        return eBadSocketName;
    m_socket_name.assign(reinterpret_cast<const char *>(data + 6), length);
    if (!IsSocketName(m_socket_name))
        return eBadSocketName;
    // The user name has no length of its own; with nothing left it is empty and refused.
    m_user_name.assign(reinterpret_cast<const char *>(data + 6 + length), size - 6 - length);
    if (m_user_name.empty() || m_user_name.size() > LcCfFrame::kMaxUserNameBytes || !IsUtf8(m_user_name))
        return eBadUserName;
    // Read has applied the same name checks as Write, so Write reproduces an accepted payload.
    return eOk;
}
