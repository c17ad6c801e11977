// Base64 against RFC 4648's vectors and against coreutils' base64.
#include "../../lisystem/tests/KitTestFixture.h"
#include "licrypto.h"

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace
{

using Base64 = KitTest;

// The encoder allocates the text, so it is copied and then released with LiDeallocate. A null
// result turns into "<null>", which no expected value matches.
std::string Encode(const std::string &bytes)
{
    char *text = nullptr;
    EXPECT_EQ(RlBase64Encode(static_cast<LtNat32>(bytes.size()), bytes.data(), &text), 0u);
    std::string out = text ? text : "<null>";
    LiDeallocate(text);
    return out;
}

std::string Decode(const char *text)
{
    // Both outputs start with junk, so a decoder that leaves them unset for empty input fails the
    // check below that bytes is null exactly when count is 0.
    LtNat32 count = 12345;
    void *bytes = reinterpret_cast<void *>(1);
    EXPECT_EQ(RlBase64Decode(text, &count, &bytes), 0u);
    std::string out(static_cast<const char *>(bytes), count);
    EXPECT_EQ(bytes == nullptr, count == 0);
    LiDeallocate(bytes);
    return out;
}

// What coreutils writes for the bytes at 72 columns.
std::string CoreutilsBase64(const std::string &bytes)
{
    // A writable array, because mkstemp replaces the X's in place.
    char path[] = "/tmp/zurtkit-b64-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    std::string command = std::string("base64 -w 72 ") + path;
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    // Reads to end of file before pclose, so the command is never stopped by a full or closed
    // pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    unlink(path);
    return out;
}

// coreutils ends lines with LF alone, the encoder with CR LF.
std::string WithoutCR(std::string s)
{
    std::erase(s, '\r');
    return s;
}

TEST_F(Base64, Rfc4648Vectors)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto &[plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        // Even a short last line gets CR LF, while empty input produces no line at all.
        EXPECT_EQ(Encode(plain), encoded.empty() ? "" : encoded + "\r\n");
        EXPECT_EQ(Decode(encoded.c_str()), plain);
    }
}

TEST_F(Base64, LinesHoldSeventyTwoCharacters)
{
    // 54 bytes are 18 groups of three, giving 72 characters plus CR LF, 74 in all. The 55th byte,
    // A5, splits into 101001 and 010000, values 41 and 16, hence "pQ==" and CR LF on a second
    // line.
    std::string bytes(55, '\xA5');
    std::string one = Encode(bytes.substr(0, 54));
    ASSERT_EQ(one.size(), 74u);
    EXPECT_EQ(one.substr(72), "\r\n");
    std::string two = Encode(bytes);
    ASSERT_EQ(two.size(), 74u + 6u);
    EXPECT_EQ(two.substr(0, 74), one);
    EXPECT_EQ(two.substr(74), "pQ==\r\n");
}

TEST_F(Base64, ReaderSkipsWhatIsOutsideTheAlphabet)
{
    // Padding is optional: "Zg" holds 12 bits, enough for one byte. A single leftover character
    // holds only 6, so "Z" gives nothing and the last Y of "Zm9vY" is dropped.
    const std::pair<const char *, std::string> cases[] = {
        {"Zm9v", "foo"},
        {"Zm9v\r\n", "foo"},
        {" Z m\t9\nv ", "foo"},
        {"Zg==", "f"},
        {"Zg", "f"},
        {"Z", ""},
        {"====\r\n", ""},
        {"Zm9vY", "foo"},
        {"Zm9vYmE", "foob"
                    "a"},
        {"Z!m@9#v$", "foo"},
    };
    for (const auto &[text, plain] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Decode(text), plain);
    }
}

TEST_F(Base64, RandomLengthsEqualCoreutils)
{
    std::mt19937 random(52);
    // Fixed lengths sit on either side of the line ends at 54 and 108 bytes; the constant seed
    // makes each run repeat the same data.
    std::vector<size_t> lengths = {0, 1, 2, 3, 53, 54, 55, 107, 108, 109, 10000};
    for (int i = 0; i < 30; ++i)
        lengths.push_back(random() % 10001);
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string bytes(length, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        std::string ours = Encode(bytes);
        EXPECT_EQ(WithoutCR(ours), CoreutilsBase64(bytes));
        EXPECT_EQ(Decode(ours.c_str()), bytes);
    }
}

TEST_F(Base64, MissingArgumentsAreRefused)
{
    char *text = nullptr;
    EXPECT_EQ(RlBase64Encode(3, nullptr, &text), 0x40000012u);
    // The missing output pointer is refused even when there are no bytes to encode.
    EXPECT_EQ(RlBase64Encode(0, nullptr, nullptr), 0x40000012u);
    LtNat32 count;
    void *bytes;
    EXPECT_EQ(RlBase64Decode(nullptr, &count, &bytes), 0x40000012u);
}

} // namespace
