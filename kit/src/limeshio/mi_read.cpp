// Reading integers, data blocks and names in the form of the file being
// read, reversing bytes when the binary file has the other byte order.
#include "mi_vars.h"

#include <charconv>
#include <cstring>

namespace meshio
{

LtStatus Reader::Raw(void *bytes, LtNat32 length)
{
    if (length == 0)
        return 0;
    LtNat32 n = length;
    const LtStatus status = st_.read ? st_.read(&n, bytes) : 0x20000012;
    // A source that comes up short and says so only in the length it
    // hands back (as fread does at the end of a file) has ended the data:
    // the bytes past what it gave are not the file's.
    if (status == 0 && n != length)
        return 2;
    if (status == 0)
        st_.handed += length;
    return status;
}

LtStatus Reader::Token(std::string *token)
{
    char buffer[kMeshTokenMax];
    LtNat32 n = 0;
    LtStatus status = st_.read ? st_.read(&n, buffer) : 0x20000012;
    if (status != 0)
        return status;
    if (n >= kMeshTokenMax)
        return 2;
    // A token and the blank that ends it.
    st_.handed += n + 1;
    token->assign(buffer, n);
    return 0;
}

LtStatus Reader::Int(int32_t *value)
{
    if (st_.form == kBinary) {
        unsigned char b[4];
        if (LtStatus status = Raw(b, 4))
            return status;
        if (st_.swap)
            std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        *value = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                      uint32_t{b[3]} << 24);
        return 0;
    }
    std::string token;
    if (LtStatus status = Token(&token))
        return status;
    const char *first = token.data(), *last = first + token.size();
    auto [end, ec] = std::from_chars(first, last, *value);
    return ec == std::errc() && end == last ? 0 : 2;
}

LtStatus Reader::Data(void *bytes, LtNat32 length)
{
    if (st_.form == kBinary)
        return Raw(bytes, length);
    std::string text(2 * size_t{length}, '\0');
    if (LtStatus status = Raw(text.data(), static_cast<LtNat32>(text.size())))
        return status;
    auto digit = [](char c) -> unsigned {
        if (c >= '0' && c <= '9')
            return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<unsigned>(c - 'A' + 10);
        return 0;
    };
    auto *b = static_cast<unsigned char *>(bytes);
    for (LtNat32 i = 0; i < length; ++i)
        b[i] = static_cast<unsigned char>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
    return 0;
}

LtStatus Reader::Name(std::string *name)
{
    if (st_.form == kText) {
        if (LtStatus status = Token(name))
            return status;
        return name->size() > kMaxName ? 2 : 0;
    }
    name->clear();
    for (;;) {
        char c;
        if (LtStatus status = Raw(&c, 1))
            return status;
        if (c == 0 || c == ' ' || c == '\n')
            return 0;
        if (name->size() >= kMaxName)
            return 2;
        name->push_back(c);
    }
}

} // namespace meshio
