// Session strings against outside oracles: UTF-8 validity as Python's
// strict codec decides it, conversions as iconv makes them (UTF-8, Latin-1
// and EUC-JP into UTF-16LE or UTF-8), and the operations' tables of cases:
// comparisons, fixed strings, rotating buffers, bounded copies and
// formatting, and string objects in object streams.
#include "../../licrypto/tests/CryptoTestSupport.h"
#include "../../lirlaio/tests/CallerStore.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_strng.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

class SessionStrings : public ::testing::Test
{
protected:
    // ASSERT_EQ in SetUp stops a test before its body when the strings could not be initialised,
    // since each body calls straight into the conversions and operation tables.
    void SetUp() override { ASSERT_EQ(RlSessionStringsInitialise(), 0u); }
    void TearDown() override
    {
        // The EUC-JP test leaves its locale in place when it ends, so the multibyte locale is
        // named again here, before the strings are terminated. Without it a later test's multibyte
        // results could depend on the order in which tests run.
        RlSessionSetMultiByteLocale("C.UTF-8");
        EXPECT_EQ(RlSessionStringsTerminate(), 0u);
    }
};

// Takes two bytes at a time and stops at the first pair that is zero in both, leaving that pair
// out, so the result compares directly with what iconv prints. Stopping at a single zero byte
// would cut "a" (61 00) after its first byte. The text must not be null.
std::string Bytes16(const char *wide)
{
    std::string out;
    for (size_t i = 0; wide[i] || wide[i + 1]; i += 2)
        out.append(wide + i, 2);
    return out;
}

// Builds code units with memcpy because a char pointer need not be aligned for char16_t.
// Surrogates stay as two units, so results compare with u"" literals. The argument must not be
// null and must end in a two-byte zero, or the loop runs on.
std::u16string U16(const char *wide)
{
    std::u16string out;
    for (size_t i = 0;; i += 2) {
        char16_t u;
        std::memcpy(&u, wide + i, 2);
        if (!u)
            return out;
        out += u;
    }
}

std::string WideText(const std::u16string &s)
{
    std::string bytes(reinterpret_cast<const char *>(s.c_str()), 2 * (s.size() + 1));
    return bytes;
}

Bytes AsBytes(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Byte strings around every way UTF-8 goes wrong, with valid ones among.
const std::vector<std::string> &Utf8Corpus()
{
    // Entries are passed on through c_str(), so none may contain a zero byte; U+0000 appears only
    // as the overlong C0 80. Valid entries sit right beside invalid ones: ED 9F BF (U+D7FF) and EE
    // 80 80 (U+E000) enclose the refused surrogates, and F4 8F BF BF (U+10FFFF) is the last
    // character before the refused F4 90 80 80.
    static const std::vector<std::string> corpus = {"plain",
                                                    "caf\xC3\xA9",
                                                    "\xE2\x82\xAC 5",
                                                    "\xF0\x9F\x98\x80 smile",
                                                    "\xF4\x8F\xBF\xBF",
                                                    "\xEF\xBF\xBF",
                                                    "\xC0\x80",
                                                    "\xC1\xBF",
                                                    "\xE0\x80\x80",
                                                    "\xE0\x9F\xBF",
                                                    "\xF0\x8F\xBF\xBF",
                                                    "\xED\xA0\x80",
                                                    "\xED\xBF\xBF",
                                                    "\xED\x9F\xBF",
                                                    "\xEE\x80\x80",
                                                    "\xF4\x90\x80\x80",
                                                    "\xF5\x80\x80\x80",
                                                    "\xF8\x88\x80\x80\x80",
                                                    "\xFC\x84\x80\x80\x80\x80",
                                                    "\xFE",
                                                    "\xFF",
                                                    "\x80",
                                                    "\xBF",
                                                    "a\xC3",
                                                    "a\xE2\x82",
                                                    "\xF0\x9F\x98",
                                                    "\xC3\x28",
                                                    "\xE2\x28\xA1",
                                                    "\xE2\x82\x28",
                                                    "\xF0\x28\x8C\xBC",
                                                    "\xC2\xA0\xC2",
                                                    "\x7F"};
    return corpus;
}

TEST_F(SessionStrings, Utf8ValidityAgreesWithPythonsStrictCodec)
{
    // One entry goes on each line as hex digits, because the raw bytes are mostly not valid text
    // and could not be read line by line by the script.
    std::string hexLines;
    for (const std::string &s : Utf8Corpus())
        hexLines += Hex(s.data(), s.size()) + "\n";
    const std::string verdicts = RunOracle("python3 -c \"import sys\n"
                                           "for line in open(sys.argv[1]):\n"
                                           "    b = bytes.fromhex(line.strip())\n"
                                           "    try:\n"
                                           "        b.decode('utf-8', 'strict'); print(1)\n"
                                           "    except UnicodeDecodeError:\n"
                                           "        print(0)\" %s",
                                           AsBytes(hexLines));
    // Each verdict is a digit and a newline, so the 32 entries give 64 bytes and entry i has its
    // digit at 2 * i. The assertion has to come before the loop: if Python is absent or stops
    // early, the indexing below would run past the output.
    ASSERT_EQ(verdicts.size(), 2 * Utf8Corpus().size());
    for (size_t i = 0; i < Utf8Corpus().size(); ++i) {
        const std::string &s = Utf8Corpus()[i];
        const bool valid = verdicts[2 * i] == '1';
        // Validity is checked along two paths that have to agree with the oracle: the conversion
        // answers null for a malformed text, and the length operation answers a negative number.
        EXPECT_EQ(RlUtf8StringConvert(s.c_str(), RlEncodingWide) != nullptr, valid)
            << Hex(s.data(), s.size());
        EXPECT_EQ(RlSessionStringOpsFor(RlEncodingUtf8)->length(s.c_str(), nullptr) >= 0, valid)
            << Hex(s.data(), s.size());
    }
}

TEST_F(SessionStrings, ConversionsAgreeWithIconv)
{
    // UTF-8 into wide, astral characters as surrogate pairs.
    for (const std::string &s : Utf8Corpus()) {
        // Invalid entries answer null and are skipped here, their verdicts being the previous
        // test's concern. The wide result is not copied: it is used in place by one further
        // conversion, well within the ten buffers the results rotate through.
        const char *wide = RlUtf8StringConvert(s.c_str(), RlEncodingWide);
        if (!wide)
            continue;
        EXPECT_EQ(Bytes16(wide), RunOracle("iconv -f UTF-8 -t UTF-16LE %s", AsBytes(s)))
            << Hex(s.data(), s.size());
        // And back to the same bytes.
        const char *back = RlWideStringConvert(wide, RlEncodingUtf8);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(back), s);
    }
    // Every narrow byte widens as its Latin-1 character.
    std::string latin;
    // Byte 0 is left out because it would end the text. The other 255 bytes should give 510 bytes
    // of UTF-16, and an upper byte widened with its sign, such as E9 to FFE9, would differ from
    // iconv's E9 00.
    for (int b = 1; b < 256; ++b)
        latin += static_cast<char>(b);
    const char *wide = RlNarrowStringConvert(latin.c_str(), RlEncodingWide);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(Bytes16(wide), RunOracle("iconv -f LATIN1 -t UTF-16LE %s", AsBytes(latin)));
    EXPECT_EQ(U16(RlNarrowStringConvert("\xE9", RlEncodingWide)), std::u16string(u"\u00E9"));
    const std::string e9 = WideText(u"\u00E9");
    EXPECT_STREQ(RlWideStringConvert(e9.c_str(), RlEncodingNarrow), "\xE9");
}

TEST_F(SessionStrings, MultiByteFollowsTheNamedLocaleAsIconvDoes)
{
    // The whole test depends on this locale being installed. The assertion ends it at once,
    // because the conversions below would otherwise fail for a reason that has nothing to do with
    // the code under test.
    ASSERT_EQ(RlSessionSetMultiByteLocale("ja_JP.EUC-JP"), 0u) << "the locales-all package provides it";
    const std::string text = RunOracle("iconv -f UTF-8 -t EUC-JP %s",
                                       AsBytes("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text \xEF\xBD\xB1"));
    // This result is read again further down, as the source of the conversion back to EUC-JP,
    // after another conversion that fails. It therefore relies on a result staying intact while a
    // few more conversions are made.
    const char *utf8 = RlMultiByteStringConvert(text.c_str(), RlEncodingUtf8);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(std::string(utf8), RunOracle("iconv -f EUC-JP -t UTF-8 %s", AsBytes(text)));
    // Length counts characters, not bytes: three kanji, a space, the four letters of "text", a
    // space and one half-width katakana make 10, while the EUC-JP text takes 14 bytes.
    EXPECT_EQ(RlSessionStringOpsFor(RlEncodingMultiByte)->length(text.c_str(), nullptr), 10);
    // A lead byte without its second byte is no character.
    const std::string cut = text.substr(0, 1);
    EXPECT_EQ(RlMultiByteStringConvert(cut.c_str(), RlEncodingUtf8), nullptr);
    // UTF-8 into multibyte and back.
    const char *back = RlUtf8StringConvert(utf8, RlEncodingMultiByte);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), text);
    EXPECT_EQ(RlSessionSetMultiByteLocale("xx_NOWHERE.NONE"), 0x20000012u);
}

TEST_F(SessionStrings, MultiByteCompareCountsPositions)
{
    ASSERT_EQ(RlSessionSetMultiByteLocale("C.UTF-8"), 0u);
    const struct
    {
        // An n of -1 compares the whole texts, otherwise at most n characters. The answer is the
        // one-based character position of the first difference, negative when a sorts first. "ab"
        // against "abc" gives -3, as the end of "ab" is met at position 3. The accented pair gives
        // 2 although its third byte is the first to differ. Null sorts before a text and equals
        // null.
        const char *a, *b;
        int n, expected;
    } cases[] = {{"abc", "abd", -1, -3}, {"ab", "abc", -1, -3},
                 {"abc", "abc", -1, 0},  {"abc", "abd", 2, 0},
                 {"abd", "abc", -1, 3},  {"abc", "ab", -1, 3},
                 {nullptr, "a", -1, -1}, {nullptr, nullptr, -1, 0},
                 {"a", nullptr, -1, 1},  {"\xC3\xA9z", "\xC3\xA9y", -1, 2}};
    for (int e : {int(RlEncodingMultiByte), int(RlEncodingUtf8)}) {
        for (const auto &c : cases) {
            EXPECT_EQ(RlSessionStringOpsFor(e)->compare(c.a, c.b, c.n), c.expected)
                << e << " " << (c.a ? c.a : "none") << " " << (c.b ? c.b : "none") << " " << c.n;
        }
    }
    // The narrow comparison gives -1 where the multibyte one gives -3 for the same pair, so code
    // that works in several encodings may rely on the sign but not on the size of the answer.
    EXPECT_EQ(RlSessionStringOpsFor(RlEncodingNarrow)->compare("abc", "abd", -1), -1);
    EXPECT_EQ(RlSessionStringOpsFor(RlEncodingNarrow)->compare("abc", "abd", 2), 0);
}

TEST_F(SessionStrings, ConversionsReuseTenBuffersAndSameSidesGiveTheText)
{
    const char *same = "same";
    // EXPECT_EQ on two char pointers compares addresses: when both sides are the same encoding the
    // caller's own pointer comes back, and no buffer is taken.
    EXPECT_EQ(RlSessionStringConvert(same, RlEncodingCurrent, RlEncodingCurrent), same);
    EXPECT_EQ(RlSessionStringConvert(same, RlEncodingCurrent, RlEncodingNarrow), same);
    EXPECT_EQ(RlSessionStringConvert(nullptr, RlEncodingNarrow, RlEncodingWide), nullptr);
    EXPECT_EQ(RlSessionStringConvert(same, RlEncodingNarrow, 5), nullptr);
    // Shows how long a result may be held. This call takes one buffer and the nine in the loop
    // take the other nine, so "a" is still readable after them. The next call comes round to the
    // same address and overwrites it; a caller who needs the text longer has to copy it.
    const char *first = RlUtf8StringConvert("a", RlEncodingWide);
    std::vector<const char *> next;
    for (int i = 0; i < 9; ++i)
        next.push_back(RlUtf8StringConvert("b", RlEncodingWide));
    for (const char *p : next) {
        EXPECT_NE(p, first);
    }
    EXPECT_EQ(U16(first), std::u16string(u"a")) << "still intact after nine more";
    EXPECT_EQ(RlUtf8StringConvert("c", RlEncodingWide), first) << "the eleventh reuses the first";
}

TEST_F(SessionStrings, SwitchingEncodingRemakesWorkBuffersAndFixedStrings)
{
    // The refused values must leave the encoding as it was, which the following checks confirm by
    // reading it back as 0 and by getting a fixed string in single bytes.
    EXPECT_EQ(RlSessionSetTextEncoding(4), 0x20000012u);
    EXPECT_EQ(RlSessionSetTextEncoding(5), 0x20000012u);
    EXPECT_EQ(RlSessionGetTextEncoding(), 0);
    EXPECT_STREQ(RlSessionGetFixedString(6), "<Null>");
    // The answer is the address of a slot that holds the buffer, not the buffer itself. A change
    // of encoding can then put a new buffer in the slot while the slot's address stays valid, so
    // callers must read *slot again after a change.
    char **slot = RlSessionWorkBuffer(4, 4096);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(*slot, nullptr);
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingWide), 0u);
    EXPECT_EQ(RlSessionSetTextEncoding(RlEncodingWide), 0u);
    // Read only after both switches, because the buffer seen earlier may be gone. In the wide
    // encoding 4,096 characters need 8,192 bytes, so the write below to byte 8,190, the start of
    // the last character, lies inside only if the buffer was made anew at the larger size.
    char *rebuilt = *slot;
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(RlSessionWorkBuffer(4, 4096), slot);
    EXPECT_EQ(*slot, rebuilt) << "already 4,096 wide characters";
    rebuilt[2 * 4096 - 2] = 'x'; // the last character's room is there
    EXPECT_EQ(U16(RlSessionGetFixedString(6)), std::u16string(u"<Null>"));
    EXPECT_EQ(U16(RlSessionGetFixedString(5)), std::u16string(u"\x01"));
    EXPECT_EQ(RlSessionGetFixedString(7), nullptr);
}

TEST_F(SessionStrings, CopiesAlwaysEndAndPadAsStrncpyDoes)
{
    for (int e : {int(RlEncodingNarrow), int(RlEncodingUtf8)}) {
        const RlStringOps *ops = RlSessionStringOpsFor(e);
        char dst[16];
        // Filling the array with 'Z' makes each byte that copy_n writes visible. The destination
        // is then the one-character text "x", shorter than the n of 3, so the copy has to add the
        // terminator after "abc" itself.
        std::memset(dst, 'Z', sizeof dst);
        dst[0] = 'x';
        dst[1] = 0;
        ASSERT_EQ(ops->copy_n(dst, "abcdef", 3), 0u);
        EXPECT_STREQ(dst, "abc") << "a shorter destination still ends";
        std::memset(dst, 'Z', sizeof dst);
        ASSERT_EQ(ops->copy_n(dst, "ab", 5), 0u);
        // The comparison takes a fixed seven bytes because the zeros are part of it. With n = 5
        // and a source of two characters, bytes 2 to 5 become zero and byte 6 keeps its 'Z'. When
        // the source fills n, as in the next case, no terminator is put in and the rest of the
        // destination stays.
        EXPECT_EQ(std::string(dst, 7), std::string("ab\0\0\0\0Z", 7)) << "padded to n + 1";
        std::strcpy(dst, "wxyz12");
        ASSERT_EQ(ops->copy_n(dst, "ab", 2), 0u);
        EXPECT_STREQ(dst, "abyz12") << "a longer destination keeps its tail";
        EXPECT_EQ(ops->copy_n(nullptr, "ab", 2), 0x20000012u);
    }
    const RlStringOps *utf8 = RlSessionStringOpsFor(RlEncodingUtf8);
    // In UTF-8 n counts characters, so the tail has to move when the replaced bytes differ in
    // number. Four bytes become two and "tail" moves left; then two bytes become six and it moves
    // right, to 10 bytes and a terminator. copy_n is given no size, so the caller must have that
    // room.
    char dst[16] = "\xC3\xA9\xC3\xA9tail";
    ASSERT_EQ(utf8->copy_n(dst, "ab", 2), 0u);
    EXPECT_STREQ(dst, "abtail") << "two characters of four bytes replaced by two of two";
    ASSERT_EQ(utf8->copy_n(dst, "\xE2\x82\xAC\xE2\x82\xAC", 2), 0u);
    EXPECT_STREQ(dst, "\xE2\x82\xAC\xE2\x82\xAC"
                      "tail");
    EXPECT_EQ(utf8->copy_n(dst, "\xC3", 2), 0x20000012u);
    // Setting and stepping over characters.
    char text[16] = "a\xC3\xA9z";
    ASSERT_EQ(utf8->set_char(text + 1, 0x20AC), 0u);
    EXPECT_STREQ(text, "a\xE2\x82\xACz");
    // text + 4 is the 'z'. The call steps back over the three bytes of the euro sign, puts the
    // one-byte 'b' in their place, draws the rest up and returns where the new character starts,
    // from which a backward loop can go on.
    char *back = utf8->put_char_before(text + 4, 'b');
    EXPECT_EQ(back, text + 1);
    EXPECT_STREQ(text, "abz");
    EXPECT_EQ(utf8->skip(text, 2), text + 2);
    EXPECT_EQ(utf8->skip(text, 3), text + 3) << "onto the terminator";
    EXPECT_EQ(utf8->skip(text, 4), nullptr) << "not past it";
    EXPECT_EQ(utf8->skip(text + 2, -2), text);
    EXPECT_EQ(utf8->skip("\xC3(", 1), nullptr);
    EXPECT_EQ(utf8->get_char("\xF0\x9F\x98\x80"), 0x1F600);
    EXPECT_EQ(utf8->get_char("\xED\xA0\x80"), -1);
    int at = 0;
    // The answer is a zero-based character index: 'z' is character 2 of the text although it
    // stands at byte 3.
    EXPECT_EQ(utf8->find_char("a\xC3\xA9z", 'z', &at), 2);
    // The narrow operation returns the byte as a signed char, 0xE9 being 233 - 256 = -23, where
    // the UTF-8 operation returns a code point or -1.
    EXPECT_EQ(RlSessionStringOpsFor(RlEncodingNarrow)->get_char("\xE9"), -23) << "a signed byte";
}

TEST_F(SessionStrings, FormattingIsBoundedInEveryEncoding)
{
    char small[8];
    // A text that does not fit leaves an empty string and a failure status, not a shortened text,
    // so the buffer can be read as a string either way.
    EXPECT_EQ(RlSessionStringFormat(small, sizeof small, "%s", "much too long"), 0x20000012u);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(RlSessionStringFormat(small, sizeof small, "%d-%s", 42, "ok"), 0u);
    EXPECT_STREQ(small, "42-ok");
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingWide), 0u);
    // In a wide format %s takes a wide argument and %hs a narrow one, which is why "n" below is a
    // plain literal. The result has nine code units, the astral character counting as two, so with
    // its terminator it needs 20 bytes and cannot fit when the size given is 8.
    const std::string format = WideText(u"%s=%d %hs");
    const std::string key = WideText(u"cl\u00E9\U0001F600");
    char wide[64];
    ASSERT_EQ(RlSessionStringFormat(wide, sizeof wide, format.c_str(), key.c_str(), 5, "n"), 0u);
    EXPECT_EQ(U16(wide), std::u16string(u"cl\u00E9\U0001F600=5 n"));
    EXPECT_EQ(RlSessionStringFormat(wide, 8, format.c_str(), key.c_str(), 5, "n"), 0x20000012u);
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingUtf8), 0u);
    // The buffer holds 16,384 bytes, far more than either text needs. The refusal at 2,049
    // characters and the success at 2,048 therefore show a limit of the formatting itself, one
    // that a larger buffer does not lift.
    std::vector<char> big(4 * 4096);
    std::string long2049(2049, 'x');
    EXPECT_EQ(RlSessionStringFormat(big.data(), big.size(), "%s", long2049.c_str()), 0x20000012u);
    std::string long2048(2048, 'x');
    EXPECT_EQ(RlSessionStringFormat(big.data(), big.size(), "%s", long2048.c_str()), 0u);
}

TEST_F(SessionStrings, ThreadsKeepTheirOwnConversionResults)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector is read only after the joins, so no
    // lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            // Thread t uses t + 1 copies of its own letter, "ccc" for t = 2, so a result that came
            // from another thread differs in both length and content. The 200 rounds go through
            // the rotating buffers many times over.
            const std::string mine(static_cast<size_t>(t + 1), static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) {
                const char *wide = RlUtf8StringConvert(mine.c_str(), RlEncodingWide);
                const char *back = wide ? RlWideStringConvert(wide, RlEncodingUtf8) : nullptr;
                if (!back || mine != back)
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

class StringObjects : public CryptoTest
{
protected:
    // Modules are installed between LiSystemInitialise and LiSystemStart, and the three callbacks
    // that lead object streams to a CallerStore are set after the start. TearDown goes the other
    // way, ending the session strings before the base class takes the system down.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIOManager), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        ASSERT_EQ(RlSessionStringsInitialise(), 0u);
    }
    void TearDown() override
    {
        RlSessionStringsTerminate();
        CryptoTest::TearDown();
    }
};

TEST_F(StringObjects, StoredAsUtf8AndReadWithinTheFixedBuffer)
{
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    // The fixed buffer has to hold the terminator too, so kRlStringObjectBufferSize - 1 characters
    // is the longest text that reads back and one more is the shortest that does not. Writing sets
    // no such limit: all four writes succeed.
    const std::string longest(kRlStringObjectBufferSize - 1, 'k'), tooLong(kRlStringObjectBufferSize, 'k');
    for (const char *s : {"nom \xE9", static_cast<const char *>(nullptr), longest.c_str(), tooLong.c_str()}) {
        ASSERT_EQ(RlSessionDataObjectWrite(s, &store), 0u);
    }
    ASSERT_EQ(LiObjectClose(&store), 0u);
    // The same store is written and then read, so its position goes back to the start before it is
    // opened for reading.
    store.at = 0;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    char *out = nullptr;
    ASSERT_EQ(RlSessionDataObjectRead(&out, &store), 0u);
    EXPECT_STREQ(out, "nom \xE9");
    // A text that was read belongs to the caller and is given back through the free of the current
    // string operations.
    RlSessionStringOps()->free(out);
    // The archive stores no text as the empty one.
    ASSERT_EQ(RlSessionDataObjectRead(&out, &store), 0u);
    EXPECT_EQ(RlSessionStringOps()->is_empty(out), 1);
    if (out)
        RlSessionStringOps()->free(out);
    ASSERT_EQ(RlSessionDataObjectRead(&out, &store), 0u);
    EXPECT_EQ(std::string(out), longest);
    RlSessionStringOps()->free(out);
    // out still holds the address freed just above, so the null check after this call shows that a
    // failed read clears it and leaves the caller nothing to free twice.
    EXPECT_EQ(RlSessionDataObjectRead(&out, &store), 0x20000012u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(LiObjectClose(&store), 0u);
}

// Texts read through the object stream module, which also stores a text
// shared: once in full, then as a reference to it.
class ObjectStreamStrings : public CryptoTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(RlSessionStringsInitialise(), 0u);
    }
    void TearDown() override
    {
        RlSessionStringsTerminate();
        CryptoTest::TearDown();
    }
};

// A text the stream stored shared (a writer other than the kit's may store
// one so) reads as the same text stored plainly, the caller's to free; a
// later mention of that text answers 2 and gives nothing, rather than the
// text the first reader may have freed.
TEST_F(ObjectStreamStrings, ATextStoredSharedReadsAsTheTextItself)
{
    const std::string longName(40, 'n');
    const char *shared = longName.c_str(), *plain = "after";
    struct Case
    {
        const char *what;
        bool mentionedAgain;
    };
    for (const Case &c : {Case{"stored once", false}, Case{"mentioned again", true}}) {
        SCOPED_TRACE(c.what);
        FILE *file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // The stream is written by hand because RlSessionDataObjectWrite gives no way to mark a
        // text as shared. The file is reopened further down through LiObjectOpen, so both paths
        // have to agree on the format.
        RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(RlObjectStreamSetFile(w, file, false), 0u);
        ASSERT_EQ(RlObjectStreamHeader(w), 0u);
        ASSERT_EQ(LiDataObjectWrite(6 | kObjectPointer, &shared, w), 0u);
        // In the second case the same pointer is written again with the shared mark, which the
        // stream stores as a reference to the first text. In the first case a different text is
        // stored plainly, to show that reading goes on properly after a shared one.
        ASSERT_EQ(LiDataObjectWrite(c.mentionedAgain ? 6 | kObjectPointer : 6,
                                    c.mentionedAgain ? &shared : &plain, w),
                  0u);
        ASSERT_EQ(RlObjectStreamWriteEnd(w), 0u);
        RlObjectStreamClose(w, false);
        std::rewind(file);
        ASSERT_EQ(LiObjectOpen(file, 1), 0u);
        char *out = nullptr;
        ASSERT_EQ(RlSessionDataObjectRead(&out, file), 0u);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), longName);
        RlSessionStringOps()->free(out);
        out = nullptr;
        if (c.mentionedAgain) {
            EXPECT_EQ(RlSessionDataObjectRead(&out, file), 2u);
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_EQ(RlSessionDataObjectRead(&out, file), 0u);
            EXPECT_STREQ(out, plain);
            RlSessionStringOps()->free(out);
        }
        LiObjectClose(file);
        std::fclose(file);
    }
}

} // namespace

#include "LcArchiveOptions.h"
#include "LcDataSourceMemory.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"

// Declared outside the unnamed namespace so that these are the kit's own functions. Inside it they
// would declare new functions local to this file, which nothing defines.
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);

namespace
{

// A test element whose attribute 1 is a session string.
LtStatus WriteNamed(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    // The two statuses are combined with |, so the element is begun even when setting the
    // attribute fails, and the failure still reaches the caller.
    LtStatus status = RlArchiveAttributeSetString(attributes, 1, static_cast<const char *>(value));
    return status | RlArchiveWriterBeginElement(writer, 0x170072, attributes);
}

LtStatus EndNamed(LcElementFrame *element, LtStatus status)
{
    // A status with bit 2 set is handed back before any attribute is read. Otherwise the text read
    // here passes to the returned value and is freed later through FreeNamed.
    if (status & 2)
        return status;
    char *name = nullptr;
    if (LtStatus read = RlArchiveElementGetString(&name, element, 1))
        return read;
    return RlArchiveElementReturnValue(element, name);
}

void FreeNamed(RlArchiveValue *record)
{
    RlSessionStringOps()->free(static_cast<char *>(record->value));
    record->value = nullptr;
}

TEST_F(StringObjects, ArchiveAttributesAreStoredAsUtf8)
{
    LcTagIntBase *named = RlArchiveUserTagRegister(0x170072, "Named", nullptr, EndNamed, WriteNamed,
                                                   FreeNamed, nullptr, nullptr, nullptr);
    ASSERT_NE(named, nullptr);
    ASSERT_EQ(RlArchiveUserTagAddArg(named, 1, "name", LtTypeString), 0u);
    RlArchiveBinaryOptions plain;
    plain.pageFlags = 0;
    plain.exponent = 8;
    // Set before the value is written: the search for UTF-8 bytes below can find the text only if
    // the archive holds it byte for byte.
    ASSERT_EQ(RlArchiveSetBinaryOptions(&plain), 0u);
    char narrow[] = "lumi\xE8re";
    auto *source = new LcDataSourceMemory;
    RlArchiveValue value;
    value.code = 0x170072;
    value.value = narrow;
    ASSERT_EQ(RlArchiveWriteValue(source, &value), 0u);
    source->CloseWriting();
    // The bytes are copied because the source is released before they are read a second time, in
    // the wide encoding.
    const std::string bytes(reinterpret_cast<const char *>(source->Buffer()->Data()),
                            source->Buffer()->Length());
    EXPECT_NE(bytes.find("lumi\xC3\xA8re"), std::string::npos) << "stored as UTF-8";
    RlArchiveValue back;
    ASSERT_EQ(RlArchiveReadValue(source, &back), 0u);
    ASSERT_EQ(back.code, 0x170072);
    EXPECT_STREQ(static_cast<char *>(back.value), narrow);
    LcValueRing::FreeValue(back);
    source->Release();
    // In the wide encoding the same bytes read back as UTF-16.
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingWide), 0u);
    auto *again = new LcDataSourceMemory;
    again->Buffer()->Write(bytes.data(), static_cast<LtNat32>(bytes.size()));
    ASSERT_EQ(RlArchiveReadValue(again, &back), 0u);
    EXPECT_EQ(U16(static_cast<char *>(back.value)), std::u16string(u"lumi\u00E8re"));
    LcValueRing::FreeValue(back);
    again->Release();
    // Starting from a pointer that is not null shows that reading from no element succeeds and
    // also sets the result to null.
    char *none = reinterpret_cast<char *>(1);
    EXPECT_EQ(RlArchiveElementGetString(&none, nullptr, 1), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(RlArchiveAttributeSetString(nullptr, 1, nullptr), 0u);
}

} // namespace
