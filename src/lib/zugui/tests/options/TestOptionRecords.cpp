// Option records through the settings store: round trips, the C-locale
// float text, fallbacks written back and the records' starting values.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "OptionsTestSupport.h"
#include "TkTestRunProgram.h"
#include "cache/LcOpAutoCache.h"
#include "options/LcOmCachingProps.h"
#include "options/LcOmFileFormatCachingProps.h"
#include "registry/LcUSysRegistry.h"

namespace
{

using Props = LcOmFileFormatCachingProps;

class OptionRecords : public optionstest::OptionsFixture
{};

// Every settings file under folder, concatenated.
std::string SettingsText(const std::string &folder)
{
    std::string all;
    // The iterator visits files in no fixed order, so the joined text is fit for searching but not
    // for comparing as a whole.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path());
            // A new stream for each file matters: inserting an empty file's buffer sets the fail
            // bit, which would block the insertion of later files if the stream were shared.
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
    return all;
}

} // namespace

TEST_F(OptionRecords, WrittenAndReadBackCompareEqual)
{
    LcOmCachingProps written;
    written.m_read_enable = 0;
    written.m_write_enable = 1;
    written.m_compress_enable = 0;
    written.m_file_format.m_compress_flags = 5;
    written.m_file_format.m_normal_bits = 12;
    written.m_file_format.m_colour_bits = 3;
    written.m_file_format.m_tex_coord_bits = 7;
    written.m_file_format.m_precision = 0.25;
    written.RegisterValues();

    // The switches start as the opposite of what was written, 1, 0, 1 against 0, 1, 0.
    // RestoreValues falls back to the record's current values, so a switch that was never stored
    // would stay wrong here and fail the comparison.
    LcOmCachingProps read;
    read.m_read_enable = 1;
    read.m_write_enable = 0;
    read.m_compress_enable = 1;
    read.RestoreValues();
    EXPECT_EQ(read, written);

    // Zero flags and zero colour bits differ from a fresh document record's 63 and 8. They must be
    // stored as real values and not be read back as missing ones.
    Props document(Props::eDOCUMENT);
    document.m_compress_flags = 0;
    document.m_colour_bits = 0;
    document.RegisterValues();
    Props back(Props::eDOCUMENT);
    back.RestoreValues();
    EXPECT_EQ(back, document);
    // The two kinds keep their own sections.
    Props cache(Props::eCACHE);
    cache.RestoreValues();
    // The document record was written last with flags 0. If both kinds shared a section, the cache
    // record would now read 0 instead of its own 5.
    EXPECT_EQ(cache, written.m_file_format);
}

TEST_F(OptionRecords, MissingValuesReadTheirFallbackAndStoreIt)
{
    Props cache(Props::eCACHE);
    // Neither value is what a fresh cache record holds (63 and 0), so the comparison can tell the
    // fallback from a value that was merely left in place.
    cache.m_compress_flags = 1;
    cache.m_normal_bits = 4;
    cache.RestoreValues();
    // A fresh cache record's values, not the ones the record held.
    EXPECT_EQ(cache, Props(Props::eCACHE));
    // The fallbacks are in the user's copy now: a read that may not write
    // finds them rather than its own default.
    EXPECT_EQ(LcUSysRegistry::GetInt32(Props::kCacheSection, "compress_flags", -7, LcUSysRegistry::eUser),
              63);
    // The default of -7 is unlike any fallback in use, so reading 0 proves that a 0 is stored and
    // not that the entry is absent.
    EXPECT_EQ(LcUSysRegistry::GetInt32(Props::kCacheSection, "normal_bits", -7, LcUSysRegistry::eUser), 0);
    EXPECT_EQ(LcUSysRegistry::GetFloat(Props::kCacheSection, "precision", -7.0, LcUSysRegistry::eUser), 0.0);

    // The caching switches fall back to the record's current values.
    LcOmCachingProps caching;
    // This is the opposite rule to the file format record above, which ignores what it held. Here
    // the values 0, 1, 0 must survive the read unchanged.
    caching.m_read_enable = 0;
    caching.m_write_enable = 1;
    caching.m_compress_enable = 0;
    caching.RestoreValues();
    EXPECT_EQ(caching.m_read_enable, 0);
    EXPECT_EQ(caching.m_write_enable, 1);
    EXPECT_EQ(caching.m_compress_enable, 0);
    // The default passed is 0, so a 1 can come only from the store: the switch's fallback was
    // written back too.
    EXPECT_EQ(LcUSysRegistry::GetBoolean("Options\\Caching", "Write Enable", 0, LcUSysRegistry::eUser), 1);
}

TEST_F(OptionRecords, FreshRecordsOfEachKind)
{
    // The bits column stands for the normal, colour and texture coordinate counts together, as all
    // three start alike: 8 for a document and 0 for a cache.
    const struct Case
    {
        Props::Mode mode;
        const char *section;
        int bits;
    } cases[] = {{Props::eDOCUMENT, "TKD File Format", 8}, {Props::eCACHE, "TKC File Format", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        const Props fresh(c.mode);
        EXPECT_STREQ(fresh.GetSection(), c.section);
        EXPECT_EQ(fresh.m_compress_flags, 63);
        EXPECT_EQ(fresh.m_precision, 0.0);
        EXPECT_EQ(fresh.m_normal_bits, c.bits);
        EXPECT_EQ(fresh.m_colour_bits, c.bits);
        EXPECT_EQ(fresh.m_tex_coord_bits, c.bits);
    }
}

TEST_F(OptionRecords, DefaultsComeFromTheirSectionOncePerProcess)
{
    // The defaults are read once, when the first record needs them. They must therefore be set
    // before any Props is built, and the test needs a process in which no earlier test has built
    // one.
    ASSERT_TRUE(LcUSysRegistry::SetInt32(Props::kDefaultsSection, "Normal Compression Bits", 11, 9));
    // Despite the name of the entry, the whole number is used as the compress flags: a stored 9
    // comes back as 9, not as 1.
    ASSERT_TRUE(LcUSysRegistry::SetInt32(Props::kDefaultsSection, "Geometry Compression On", 9, 9));
    const Props first(Props::eDOCUMENT);
    EXPECT_EQ(first.m_normal_bits, 11);
    EXPECT_EQ(first.m_compress_flags, 9);
    // A later change of the section is not seen by this process.
    ASSERT_TRUE(LcUSysRegistry::SetInt32(Props::kDefaultsSection, "Normal Compression Bits", 2, 9));
    // The section now holds 2, yet a new record still gets 11, the value taken by the first one.
    EXPECT_EQ(Props(Props::eDOCUMENT).m_normal_bits, 11);
    // Missing defaults were written back for the user to edit.
    EXPECT_EQ(LcUSysRegistry::GetFloat(Props::kDefaultsSection, "Coordinate Tolerance (m)", -1.0,
                                       LcUSysRegistry::eUser),
              0.001);
}

TEST_F(OptionRecords, CachingSwitchesStartFromTheKernelsSwitches)
{
    // These switches are global to the process, so they are saved here and put back at the end.
    // The checks between are EXPECTs, which do not return early, so a failed one still reaches the
    // restore.
    const int read = LcOpAutoCache::IsReadAutoCache();
    const int write = LcOpAutoCache::IsWriteAutoCache();
    const int compress = LcOpAutoCache::IsCompressAutoCache();
    // Bits 0, 1 and 2 drive read, write and compress. 0b101 gives 1, 0, 1 and 0b010 gives 0, 1, 0,
    // so each switch is seen both on and off.
    for (int bits : {0b101, 0b010}) {
        LcOpAutoCache::SetReadAutoCache(bits & 1);
        LcOpAutoCache::SetWriteAutoCache((bits >> 1) & 1);
        LcOpAutoCache::SetCompressAutoCache((bits >> 2) & 1);
        const LcOmCachingProps fresh;
        EXPECT_EQ(fresh.m_read_enable, bits & 1) << bits;
        EXPECT_EQ(fresh.m_write_enable, (bits >> 1) & 1) << bits;
        EXPECT_EQ(fresh.m_compress_enable, (bits >> 2) & 1) << bits;
        EXPECT_EQ(fresh.m_file_format, Props(Props::eCACHE));
    }
    LcOpAutoCache::SetReadAutoCache(read);
    LcOpAutoCache::SetWriteAutoCache(write);
    LcOpAutoCache::SetCompressAutoCache(compress);
}

// Run only in the child, under LC_ALL=de_DE.UTF-8.
TEST_F(OptionRecords, DISABLED_FloatTextUnderTheUsersLocale)
{
    // The application object takes the user's locale for the whole process.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The precision has a fractional part, so its text must contain a decimal separator.
    // Formatting by the process locale would write "0,001" and the search for the point would find
    // nothing.
    Props cache(Props::eCACHE);
    cache.m_precision = 0.001;
    cache.RegisterValues();
    const std::string text = SettingsText(m_settings.Folder());
    EXPECT_NE(text.find("0.0010000000000000000"), std::string::npos) << text;
    Props back(Props::eCACHE);
    back.RestoreValues();
    // Exact equality is meant: the stored digits must be enough to give back the same double, and
    // the reader must take the point although the locale uses a comma.
    EXPECT_EQ(back.m_precision, 0.001);
}

TEST_F(OptionRecords, FloatsAreStoredAsCLocaleTextUnderAGermanLocale)
{
    // Made only to learn whether the locale is installed, then freed. This process's own locale is
    // not changed, and a machine without it gets a clear message instead of a failure inside the
    // child.
    locale_t available = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
    ASSERT_NE(available, locale_t(0)) << "de_DE.UTF-8 is not installed (package locales-all)";
    freelocale(available);
    std::string out;
    // The test binary runs itself again, so the locale is in the environment from the start and
    // stays out of the other tests. The filter names a DISABLED_ test, which runs only with the
    // second flag.
    const int status = TkTestRunProgram({"/proc/self/exe",
                                         "--gtest_filter=OptionRecords.DISABLED_FloatTextUnderTheUsersLocale",
                                         "--gtest_also_run_disabled_tests"},
                                        &out, {{"LC_ALL", "de_DE.UTF-8"}});
    EXPECT_EQ(status, 0) << out;
    // A zero status is not enough, since a filter that matches nothing also ends with success. The
    // summary line proves that the one test ran.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}
