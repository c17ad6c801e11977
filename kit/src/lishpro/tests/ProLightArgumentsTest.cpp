// Light arguments from documents: hostile values (NaN, +-1e308, wrong
// types, huge levels of detail) on a sky's render data and an anisotropic
// term give finite answers and capped levels. Each case is also a seed of
// the light-arguments fuzz target, stored in its corpus folder
// (TK_WRITE_FUZZ_SEEDS writes them anew).
#include "../fuzz/FuzzProLightArguments.h"
#include "ProTestKit.h"
#include "TkTestFuzzSeeds.h"

#include <limits>
#include <vector>

namespace
{

using ProLightArgumentsTest = ProTestKit;

// Packs shader arguments into the byte string that the fuzz target reads, so that one table of
// cases serves as both test input and stored seeds. Set and Word append a record of one code byte,
// one type byte and the eight bytes of a double, while Term appends three bare doubles. Each call
// returns the builder, so a case is one chained expression whose call order is its byte order. The
// first test runs every case through the target and compares it with its seed; the second checks
// the limits on the term's settings directly.
struct Builder
{
    std::vector<unsigned char> bytes;
    Builder &Set(LtNat32 code, LtNat32 type, double value)
    {
        // Code and type are each cut to one byte, so a value above 255 would wrap.
        bytes.push_back(static_cast<unsigned char>(code));
        bytes.push_back(static_cast<unsigned char>(type));
        const auto *p = reinterpret_cast<const unsigned char *>(&value);
        bytes.insert(bytes.end(), p, p + sizeof value);
        return *this;
    }
    Builder &Word(LtNat32 code, LtNat32 type, LtNat32 value)
    {
        // The double starts at zero so that the bytes the word does not cover are fixed; stray
        // ones would make the comparison with the stored seed unstable.
        double d = 0;
        std::memcpy(&d, &value, sizeof value);
        return Set(code, type, d);
    }
    // The anisotropic term's exponent, spacing and height.
    Builder &Term(double n, double d, double h)
    {
        // These 24 bytes carry no code or type, and every case appends them last, after its
        // records.
        for (double v : {n, d, h}) {
            const auto *p = reinterpret_cast<const unsigned char *>(&v);
            bytes.insert(bytes.end(), p, p + sizeof v);
        }
        return *this;
    }
};

} // namespace

TEST_F(ProLightArgumentsTest, HostileValuesGiveFiniteAnswers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // With 8-byte doubles, "plain-clear-sky" is three records of 10 bytes and a term of 24, 54
    // bytes in all.
    const struct
    {
        const char *seed;
        Builder input;
    } cases[] = {
        {"plain-clear-sky", Builder()
                                .Word(8, LtTypeEnum, 3)
                                .Set(6, LtTypeFloat, 30)
                                .Set(7, LtTypeFloat, 120)
                                .Term(10, 2.5, 0.3)},
        {"nan-everywhere", Builder()
                               .Set(0, LtTypeColour, nan)
                               .Set(2, LtTypeFloat, nan)
                               .Set(4, LtTypeFloat, nan)
                               .Set(6, LtTypeFloat, nan)
                               .Set(7, LtTypeFloat, nan)
                               .Set(9, LtTypeVector, nan)
                               .Set(10, LtTypeVector, nan)
                               .Set(12, LtTypeFloat, nan)
                               .Set(13, LtTypeFloat, nan)
                               .Set(14, LtTypeFloat, nan)
                               .Term(nan, nan, nan)},
        {"huge-values", Builder()
                            .Word(8, LtTypeEnum, 6)
                            .Set(4, LtTypeFloat, 1e308)
                            .Set(12, LtTypeFloat, 1e308)
                            .Set(6, LtTypeFloat, 1e308)
                            .Set(7, LtTypeFloat, -1e308)
                            .Set(9, LtTypeVector, 1e308)
                            .Set(10, LtTypeVector, -1e308)
                            .Term(1e308, 1e308, 1e308)},
        {"wrong-types", Builder()
                            .Set(8, LtTypeFloat, 2.5)
                            .Word(6, LtTypeEnum, 0xFFFFFFFF)
                            .Word(3, LtTypeFloat, 7)
                            .Set(2, LtTypeString, 5)
                            .Term(-1e308, -inf, inf)},
        {"north-along-up", Builder()
                               .Word(8, LtTypeEnum, 2)
                               .Set(9, LtTypeVector, 0)
                               .Set(10, LtTypeVector, 0)
                               .Set(6, LtTypeFloat, 90)
                               .Term(10000, 0, 1.5)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FuzzProLightArguments(c.input.bytes.data(), c.input.bytes.size()), 0) << c.seed;
        // The case name is also the seed's file name, so renaming a case needs its file renamed
        // too.
        const std::string stored =
            std::string(ZURTKIT_SOURCE_DIR) + "/src/lishpro/fuzz/corpus/FuzzProLightArguments/" + c.seed;
        // Bytes are compared, not doubles, so the NaN case can match although NaN never equals
        // itself. A changed case or record layout no longer matches its stored seed.
        EXPECT_EQ(TkTestSeedBytes(stored, c.input.bytes), c.input.bytes) << c.seed;
    }
}

TEST_F(ProLightArgumentsTest, TermSettingsBoundTheExponentAndSpacing)
{
    // The exponent is held to 0 to 1e6 and the spacing to 0.01 to 1e6: -5 becomes 0, infinity 1e6
    // and -1 becomes 0.01, while a spacing of 0.5 passes unchanged.
    const struct
    {
        double n, d, h;
        double useN, useD;
    } cases[] = {
        {1e308, 1e308, 0.5, 1e6, 1e6},
        {-5, 0.5, 0.5, 0, 0.5},
        {std::numeric_limits<double>::infinity(), -1, 0.5, 1e6, 0.01},
    };
    for (const auto &c : cases) {
        // The call changes its arguments through pointers, so it gets copies and the table stays
        // const.
        double n = c.n, d = c.d, h = c.h;
        RlAnisotropicTermSettings(&n, &d, &h);
        EXPECT_EQ(n, c.useN) << c.n;
        EXPECT_EQ(d, c.useD) << c.d;
    }
}
