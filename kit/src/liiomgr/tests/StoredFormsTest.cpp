// Objects at the edges of their kinds' ranges written through the IO
// manager in each stored form (object stream, binary archive, text
// archive) over a C stream and read back in the automatic mode, which
// tells the forms apart by the stream's first bytes: every value comes
// back bit for bit, the empty text as an empty text and a not-a-number
// with its payload.
#include "LcTagManager.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kModeControl = 0x950001, kVersionControl = 0x950002, kFormControl = 0x960401;
constexpr LtNat32 kAutomatic = 1;
// The kind an archive hands a single (kind 8) back as: a real.
constexpr LtNat32 kSingleKind = 8, kRealKind = 4, kTextKind = 6;

double Bits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

LtObject Word(LtNat32 kind, uint32_t word)
{
    LtObject o{};
    o.kind = kind;
    o.value.n32 = word;
    return o;
}

LtObject Real(LtNat32 kind, double d)
{
    LtObject o{};
    o.kind = kind;
    o.value.d = d;
    return o;
}

LtObject Text(const char *text)
{
    LtObject o{};
    o.kind = kTextKind;
    o.value.str = text;
    return o;
}

LtObject Reals(LtNat32 kind, std::initializer_list<double> reals)
{
    LtObject o{};
    o.kind = kind;
    size_t i = 0;
    for (double r : reals)
        o.value.reals[i++] = r;
    return o;
}

LtObject Single(float f)
{
    LtObject o{};
    o.kind = kSingleKind;
    std::memcpy(o.value.bytes, &f, sizeof f);
    return o;
}

const std::string kLong(1000, 'x');

// Kind 5 is a double, kind 4 a real that the binary archive keeps in
// single precision, as it keeps the reals of vectors and matrices: their
// values are exact in single precision.
std::vector<LtObject> EdgeValues()
{
    return {Word(1, static_cast<uint32_t>(INT32_MIN)),
            Word(1, static_cast<uint32_t>(INT32_MIN + 1)),
            Word(1, static_cast<uint32_t>(-1)),
            Word(1, 0),
            Word(1, INT32_MAX),
            Word(2, 0),
            Word(2, 1),
            Word(2, 0x80000000u),
            Word(2, UINT32_MAX),
            Real(5, 0.0),
            Real(5, -0.0),
            Real(5, std::numeric_limits<double>::denorm_min()),
            Real(5, DBL_MIN),
            Real(5, DBL_MAX),
            Real(5, -DBL_MAX),
            Real(5, HUGE_VAL),
            Real(5, -HUGE_VAL),
            Real(5, Bits(0x7FF8000000000123ull)),
            Real(5, 0.1),
            Real(5, -1e-300),
            Real(4, FLT_MAX),
            Real(4, std::numeric_limits<float>::denorm_min()),
            Real(4, -0.0),
            Text(""),
            Text("a"),
            Text(kLong.c_str()),
            Text("Gr\xC3\xBC\xC3\x9F"
                 "e \xE2\x82\xAC"),
            Text("<&>\"'"),
            Text("tab\tnew\nline\r"),
            Text("\x01 controls \x1F"),
            Text("  spaces around  "),
            Text("\xEE\x80\x80 opens with U+E000"),
            Single(40.25f),
            Reals(14, {0.5, -0.0, 1e30f}),
            Reals(19, {1, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0.25, 0, 7, 8, 9, 1})};
}

struct Form
{
    const char *name;
    LtNat32 version, archiveForm;
    const char *start;
};

class StoredForms : public ::testing::TestWithParam<Form>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
        m_stream = std::tmpfile();
        ASSERT_NE(m_stream, nullptr);
    }
    void TearDown() override
    {
        if (m_stream)
            std::fclose(m_stream);
        RlArchiveTagManagerDestroy();
        LiSystemTerminate();
    }
    static void Set(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = value;
        ASSERT_EQ(LiControlSet(code, &d), 0u) << std::hex << code;
    }
    FILE *m_stream = nullptr;
};

TEST_P(StoredForms, EdgeValuesReadBackBitForBitInAutomaticMode)
{
    const Form &form = GetParam();
    Set(kModeControl, kAutomatic);
    Set(kVersionControl, form.version);
    Set(kFormControl, form.archiveForm);
    const std::vector<LtObject> values = EdgeValues();
    ASSERT_EQ(LiObjectOpen(m_stream, 2), 0u);
    for (const LtObject &o : values)
        ASSERT_EQ(LiObjectWrite(m_stream, &o), 0u) << o.kind;
    ASSERT_EQ(LiObjectClose(m_stream), 0u);
    std::rewind(m_stream);
    char start[6] = {};
    ASSERT_EQ(std::fread(start, 1, 5, m_stream), 5u);
    EXPECT_EQ(std::string(start).substr(0, std::strlen(form.start)), form.start);

    // Whatever the form control says, the automatic mode reads the form the
    // stream holds.
    Set(kFormControl, form.archiveForm == 1 ? 2 : 1);
    std::rewind(m_stream);
    ASSERT_EQ(LiObjectOpen(m_stream, 1), 0u);
    const bool archive = form.version > 0x0702FFFF;
    for (size_t i = 0; i < values.size(); ++i) {
        const LtObject &o = values[i];
        SCOPED_TRACE(i);
        LtObject back{};
        ASSERT_EQ(LiObjectRead(m_stream, &back), 0u);
        if (o.kind == kTextKind) {
            ASSERT_EQ(back.kind, kTextKind);
            ASSERT_NE(back.value.str, nullptr);
            EXPECT_EQ(std::string(back.value.str), std::string(o.value.str));
            LiDeallocate(const_cast<char *>(back.value.str));
        } else if (o.kind == kSingleKind && archive) {
            EXPECT_EQ(back.kind, kRealKind);
            EXPECT_EQ(back.value.d, 40.25);
        } else {
            EXPECT_EQ(back.kind, o.kind);
            EXPECT_EQ(std::memcmp(back.value.bytes, o.value.bytes, sizeof o.value.bytes), 0);
        }
    }
    LtObject end{};
    ASSERT_EQ(LiObjectRead(m_stream, &end), 0u);
    EXPECT_EQ(end.kind, 9u);
    EXPECT_EQ(LiObjectClose(m_stream), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachForm, StoredForms,
                         ::testing::Values(Form{"ObjectStream", 0x07020300, 2, "LiOb"},
                                           Form{"BinaryArchive", 0x07040300, 2, "LiRLA"},
                                           Form{"TextArchive", 0x07040300, 1, "<?xml"}),
                         [](const ::testing::TestParamInfo<Form> &info) { return info.param.name; });

} // namespace
