// The photometric files' line reader, tokeniser and format detection, and
// the IES readers and writer: hand-written files with hand-computed
// values, damaged files with their exact statuses, and write-read round
// trips.
#include "IesFixtures.h"
#include "ProTestKit.h"
#include "TkTestCommaLocale.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

using PhotometricFile = ProTestKit;

// Collects the pieces RlPhotometricReadLine returns until it reports the end. Binary mode matters:
// a text stream may translate line ends on some platforms before the reader sees them. The
// 256-byte buffer holds 255 characters and the terminator, the split LongLineComesBackInPieces
// relies on.
std::vector<std::string> Lines(const std::string &path)
{
    std::vector<std::string> lines;
    FILE *f = std::fopen(path.c_str(), "rb");
    char buffer[256];
    while (RlPhotometricReadLine(buffer, sizeof buffer, f))
        lines.push_back(buffer);
    std::fclose(f);
    return lines;
}

TEST_F(PhotometricFile, EveryLineEndReadsTheSameLines)
{
    // Each line end is used twice in a row, so "\r\n\r\n" must give one empty line, not three. The
    // last line has no end in the file, yet comes back as "c\n".
    const std::vector<std::string> expected = {"a 1\n", "\n", "b 2\n", "c\n"};
    for (const char *end : {"\r", "\n", "\r\n", "\n\r"}) {
        const std::string e = end;
        EXPECT_EQ(Lines(Write("ends", "a 1" + e + e + "b 2" + e + "c")), expected) << int(end[0]);
    }
}

TEST_F(PhotometricFile, LongLineComesBackInPieces)
{
    const std::string line(300, 'x');
    const std::vector<std::string> lines = Lines(Write("long", line + "\n"));
    ASSERT_EQ(lines.size(), 2u);
    // The first piece fills the buffer and carries no newline, which marks the line as unfinished;
    // the remaining 300 - 255 = 45 characters come with it.
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], std::string(45, 'x') + "\n");
}

TEST_F(PhotometricFile, TokeniserSplitsOnBlanksAndOptionallyOnEquals)
{
    // A writable array, since the tokeniser takes a pointer to a non-const char pointer and moves
    // it along. The flag is given per call: with 1 the equals sign ends "CIEF", with 0 only blanks
    // are needed to split the rest.
    char text[] = "  CIEF=CIE File  x";
    char *cursor = text;
    EXPECT_STREQ(RlPhotometricNextToken(&cursor, 1), "CIEF");
    EXPECT_STREQ(RlPhotometricNextToken(&cursor, 1), "CIE");
    EXPECT_STREQ(RlPhotometricNextToken(&cursor, 0), "File");
    EXPECT_STREQ(RlPhotometricNextToken(&cursor, 0), "x");
    EXPECT_EQ(RlPhotometricNextToken(&cursor, 0), nullptr);
}

TEST_F(PhotometricFile, DetectionByNameAndFirstToken)
{
    struct Case
    {
        const char *name;
        const char *text;
        LtNat32 format;
    };
    // The .ldt and .kto endings win over the first token, whatever their case: LIGHT.LDT holds an
    // IES keyword and still gives 3. For the other names the first token decides, with blank lines
    // skipped and case significant, so "iesna91" gives 5 like an empty file. The 2002 keyword also
    // gives 5, yet LiEmissionSetRead reads such files, so 5 does not mean unreadable.
    const Case cases[] = {
        {"LIGHT.LDT", "IESNA91\n", 3},      {"light.Kto", "CIEF\n", 4},
        {"a.ies", "\n   \n  IESNA91\n", 0}, {"b.ies", "IESNA:LM-63-1995\n", 0},
        {"c.ies", "iesna91\n", 5},          {"d.cie", "CIEF=CIE File Format, Version 1.0\n", 1},
        {"e.cib", "CIBSE/1 x\n", 2},        {"f.ies", "", 5},
        {"g.ies", "IESNA:LM-63-2002\n", 5},
    };
    for (const Case &c : cases) {
        FILE *f = std::fopen(Write(c.name, c.text).c_str(), "rb");
        EXPECT_EQ(RlPhotometricDetectFormat(f, (folder_ + c.name).c_str()), c.format) << c.name;
        std::fclose(f);
    }
}

TEST_F(PhotometricFile, IsotropicFileHasFluxFourPiTimesItsIntensity)
{
    TestGonioLight light;
    ASSERT_EQ(light.Prepare(Write("iso.ies", IesIsotropic1995())), 0u);
    // The power is the second number of the header's "1 1000 1 5 1", not the 40 of the later "1 1
    // 40".
    EXPECT_EQ(light.set->power, 1000);
    // The low three bits of flags hold the photometric type, so they are masked out before the
    // comparison.
    EXPECT_EQ(light.set->flags & 7u, kRlEmissionTypeC);
    // 1000 over the whole sphere of 4 pi steradians is about 12566; the tolerance is a thousandth
    // of that.
    EXPECT_NEAR(light.flux, 4 * kPi * 1000, 4 * kPi * 1000 * 1e-3);
    EXPECT_EQ(light.peak, 1000);
    EXPECT_EQ(light.Free(), 0u);
}

// The trapezoid in cos(theta) is exact for an intensity linear in
// cos(theta): the flux of I0 cos(theta) over the lower hemisphere is pi I0.
TEST_F(PhotometricFile, CosineFileHasFluxPiTimesItsPeak)
{
    TestGonioLight light;
    ASSERT_EQ(light.Prepare(Write("cos.ies", IesCosine2002())), 0u);
    EXPECT_EQ(light.set->planeCount, 1u);
    EXPECT_EQ(light.set->power, 1200);
    // 500 pi is about 1570.8. The integration adds no error of its own here, so the tolerance only
    // covers rounding.
    EXPECT_NEAR(light.flux, kPi * 500, 1e-9);
    EXPECT_EQ(light.Free(), 0u);
}

TEST_F(PhotometricFile, TiltIncludeReadsTheSameSetAsTiltNoneInBothReaders)
{
    std::vector<std::vector<double>> read;
    // Two bodies under two keywords make four reads. The fixture's own first line is cut off and
    // replaced by the keyword, so any difference between the results comes from the tilt block or
    // the reader.
    for (const std::string &text : {IesTwoPlanesTiltInclude(), IesTwoPlanesTiltNone()})
        for (const char *keyword : {"IESNA91\n", "IESNA:LM-63-2002\n"}) {
            RlEmissionSet *set = nullptr;
            const std::string body = keyword + text.substr(text.find('\n') + 1);
            ASSERT_EQ(LiEmissionSetRead(Write("t.ies", body).c_str(), &set), 0u) << body;
            ASSERT_EQ(set->planeCount, 2u);
            ASSERT_EQ(set->coneCount, 3u);
            EXPECT_EQ(set->power, 2000);
            // The set owns its arrays, so they are copied into one flat list before it is
            // destroyed: 2 x 3 values, then 2 plane angles, then 3 cone angles.
            std::vector<double> all(set->values, set->values + 6);
            all.insert(all.end(), set->planes, set->planes + 2);
            all.insert(all.end(), set->cones, set->cones + 3);
            read.push_back(all);
            LiEmissionSetDestroy(set);
        }
    // Values run plane by plane: 100, 80, 10 belong to plane 0 and 200, 120, 20 to plane 90. The
    // angles of a set just read are still in degrees.
    const std::vector<double> expected = {100, 80, 10, 200, 120, 20, 0, 90, 0, 45, 90};
    for (const auto &r : read)
        EXPECT_EQ(r, expected);
}

// Bilinear look-ups between the samples of a pre-processed two-plane set,
// checked against numpy's interpolation of the same table.
TEST_F(PhotometricFile, LookUpsBetweenSamplesMatchNumpy)
{
    TestGonioLight light;
    ASSERT_EQ(light.Prepare(Write("two.ies", IesTwoPlanesTiltNone())), 0u);
    const double d = kPi / 180;
    const std::vector<std::pair<double, double>> at = {{10, 20}, {45, 60}, {80, 5}, {30, 89}};
    std::ostringstream py;
    // Interpolates along the cones in both planes, then between the planes. For plane 10, cone 20
    // that is 91.11 and 164.44, then a ninth of the way between them: 99.26. The script holds no
    // single quote, because the shell command wraps it in them.
    py << "import numpy as np\n"
          "c=[0,45,90]\n"
          "a=np.interp(CONE,c,[100,80,10]); b=np.interp(CONE,c,[200,120,20])\n"
          "print(repr(float(np.interp(PLANE,[0,90],[a,b]))))\n";
    for (const auto &[plane, cone] : at) {
        std::string script = py.str();
        // Each replace takes the first placeholder left, so CONE needs two passes, one for each
        // plane's row.
        script.replace(script.find("CONE"), 4, std::to_string(cone));
        script.replace(script.find("CONE"), 4, std::to_string(cone));
        script.replace(script.find("PLANE"), 5, std::to_string(plane));
        FILE *p = popen(("/usr/bin/python3 -c '" + script + "'").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char out[64] = {};
        // popen starts a shell and can succeed even when python3 or numpy is absent; the missing
        // output is then caught here.
        ASSERT_NE(std::fgets(out, sizeof out, p), nullptr);
        pclose(p);
        // The prepared light takes its angles in radians, unlike the script, hence the factor d.
        EXPECT_NEAR(light.Intensity(plane * d, cone * d), std::stod(out), 1e-9) << plane << " " << cone;
    }
    EXPECT_EQ(light.Free(), 0u);
}

TEST_F(PhotometricFile, EqualHorizontalAnglesGiveOnePlane)
{
    RlEmissionSet *set = nullptr;
    ASSERT_EQ(LiEmissionSetRead(Write("one.ies", IesCosine2002()).c_str(), &set), 0u);
    EXPECT_EQ(set->planeCount, 1u);
    // A set with one plane has no plane array, so code that walks the planes must look at
    // planeCount first.
    EXPECT_EQ(set->planes, nullptr);
    EXPECT_EQ(set->valueCount, 4u);
    // 500 cos(30 degrees), the second cone's sample.
    EXPECT_DOUBLE_EQ(set->values[1], 433.01270189221935);
    LiEmissionSetDestroy(set);
}

// A number that straddles the line reader's 255-character split is read
// whole.
TEST_F(PhotometricFile, NumberAcrossTheLineSplitIsReadWhole)
{
    std::string text = IesIsotropic1995();
    const std::string values = "1000 1000 1000 1000 1000\n";
    // After 250 blanks the number takes characters 251 to 256 of its line, so the split falls
    // between "1234." and "5". Parsing each piece by itself would give two numbers.
    text.replace(text.find(values), values.size(), std::string(250, ' ') + "1234.5 1000 1000 1000 1000\n");
    RlEmissionSet *set = nullptr;
    ASSERT_EQ(LiEmissionSetRead(Write("split.ies", text).c_str(), &set), 0u);
    EXPECT_EQ(set->values[0], 1234.5);
    LiEmissionSetDestroy(set);
}

TEST_F(PhotometricFile, DamagedFilesGiveTheirExactStatusAndNoSet)
{
    const std::string good = IesIsotropic1995();
    // Damages the first match only. std::string::replace throws when the text is not found, so a
    // changed fixture cannot turn a damaged case into an intact one unnoticed.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case
    {
        const char *what;
        std::string text;
        LtStatus status;
    };
    // Text that is cut short, unparsable or promises more numbers than it holds gives 0x40000002.
    // An unknown photometric type gives 0x102, and angles that are too few or out of order give
    // 0x40000022. The huge counts multiply to 1.6e19, whose size in bytes no longer fits 64 bits,
    // so they must be refused before anything is allocated from them.
    const std::vector<Case> cases = {
        {"empty file", "", 0x40000002},
        {"keyword only", "IESNA91\n", 0x40000002},
        {"no TILT line", "IESNA91\n1 1000 1 5 1 1 2 0 0 0\n", 0x40000002},
        {"no TILT line without keyword", "just text\n", 0x40000002},
        {"tilt lines cut", "IESNA91\nTILT=INCLUDE\n1\n3\n", 0x40000002},
        {"header cut", good.substr(0, good.find("1 1 40")), 0x40000002},
        {"angles cut", good.substr(0, good.find("0 45 90") + 4), 0x40000002},
        {"values cut", good.substr(0, good.size() - 10), 0x40000002},
        {"huge counts", replaced("1 1000 1 5 1", "1 1000 1 4000000000 4000000000"), 0x40000002},
        {"counts beyond the file", replaced("1 1000 1 5 1", "1 1000 1 90000 3"), 0x40000002},
        {"negative count", replaced("1 1000 1 5 1", "1 1000 1 -5 1"), 0x40000002},
        {"photometric type 4", replaced("5 1 1 2", "5 1 4 2"), 0x102},
        {"angles out of order", replaced("0 45 90 135 180", "0 90 45 135 180"), 0x40000022},
        {"one cone angle", replaced("1 1000 1 5 1", "1 1000 1 1 1"), 0x40000022},
        {"text where numbers stand", replaced("1000 1000 1000 1000 1000", "x y"), 0x40000002},
    };
    for (const Case &c : cases) {
        // Starts as a non-null pointer that is no set, so the null check below proves the reader
        // clears the output on failure.
        RlEmissionSet *set = reinterpret_cast<RlEmissionSet *>(&folder_);
        EXPECT_EQ(LiEmissionSetRead(Write("bad.ies", c.text).c_str(), &set), c.status) << c.what;
        EXPECT_EQ(set, nullptr) << c.what;
    }
    RlEmissionSet *set = nullptr;
    EXPECT_EQ(LiEmissionSetRead((folder_ + "missing.ies").c_str(), &set), 0x40000002u);
    EXPECT_EQ(LiEmissionSetRead(nullptr, &set), 0x40000012u);
}

TEST_F(PhotometricFile, WrittenListsPutSixValuesToALine)
{
    // 37 cones leave one value for a seventh line; 36 fill six lines exactly, and the newline that
    // closes the list then makes an empty line.
    for (LtNat32 count : {37u, 36u}) {
        std::vector<double> cones, values(count, 1);
        for (LtNat32 i = 0; i < count; ++i)
            cones.push_back(i * 2.5);
        RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, count, cones.data(), values.data(), 0);
        ASSERT_NE(set, nullptr);
        const std::string path = folder_ + "w.ies";
        ASSERT_EQ(LiEmissionSetWrite(set, path.c_str(), 0), 0u);
        std::vector<std::string> lines;
        std::istringstream in(Read(path));
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // Keyword, two text lines, TILT, two header lines, then the cones.
        ASSERT_GT(lines.size(), 14u);
        EXPECT_EQ(lines[6], "0 2.5 5 7.5 10 12.5 ");
        if (count == 37) {
            EXPECT_EQ(lines[12], "90 ");
            EXPECT_EQ(lines[13], "0 ");
        } else {
            EXPECT_EQ(lines[11], "75 77.5 80 82.5 85 87.5 ");
            EXPECT_EQ(lines[12], "");
            // The set was made without plane angles; its single plane is written as angle 0.
            EXPECT_EQ(lines[13], "0 ");
        }
        // The power was never set and is written as -1. The cone count comes before the plane
        // count.
        EXPECT_EQ(lines[4], "1 -1 1 " + std::to_string(count) + " 1 1 2 1 1 1 ");
        LiEmissionSetDestroy(set);
    }
}

// Written with a decimal-comma locale in force, read back whole: the
// numbers keep the C conventions, and counts, angles, values, type and
// power -1 survive for every type.
TEST_F(PhotometricFile, WriteReadRoundTripKeepsTheSet)
{
    TkTestCommaLocale comma;
    const double planes[] = {-90, -30, 0, 45.5, 90};
    // 33.3 has no exact binary form and the lists are compared exactly, so the writer must print
    // enough digits to give back the same double.
    const double cones[] = {-90, -12.25, 0, 33.3, 90};
    std::vector<double> values;
    // 25 different values for 5 x 5 samples, so swapped planes and cones would show.
    for (int i = 0; i < 25; ++i)
        values.push_back(0.5 + i * 1.25);
    for (LtNat32 type : {kRlEmissionTypeA, kRlEmissionTypeB}) {
        RlEmissionSet *set = LiEmissionSetCreate(5, planes, 5, cones, values.data(), type);
        ASSERT_NE(set, nullptr);
        const std::string path = folder_ + "r.ies";
        ASSERT_EQ(LiEmissionSetWrite(set, path.c_str(), 0), 0u);
        EXPECT_EQ(Read(path).find(','), std::string::npos);
        RlEmissionSet *back = nullptr;
        ASSERT_EQ(LiEmissionSetRead(path.c_str(), &back), 0u);
        EXPECT_EQ(back->planeCount, 5u);
        EXPECT_EQ(back->coneCount, 5u);
        EXPECT_EQ(back->flags, type);
        EXPECT_EQ(back->power, -1);
        EXPECT_EQ(std::vector<double>(back->planes, back->planes + 5),
                  std::vector<double>(planes, planes + 5));
        EXPECT_EQ(std::vector<double>(back->cones, back->cones + 5), std::vector<double>(cones, cones + 5));
        EXPECT_EQ(std::vector<double>(back->values, back->values + 25), values);
        LiEmissionSetDestroy(back);
        LiEmissionSetDestroy(set);
    }
}

TEST_F(PhotometricFile, FailedWriteLeavesNoFile)
{
    const double cones[] = {0, 90, 180};
    const double values[] = {1, 1, 1};
    RlEmissionSet *set = LiEmissionSetCreate(1, nullptr, 3, cones, values, 0);
    const std::string path = folder_ + "no/such/folder/x.ies";
    // The folders do not exist, so the file cannot be opened; the status is the one reading a
    // missing file gives. A null set or path gives 0x40000012 instead.
    EXPECT_EQ(LiEmissionSetWrite(set, path.c_str(), 0), 0x40000002u);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_EQ(LiEmissionSetWrite(nullptr, path.c_str(), 0), 0x40000012u);
    EXPECT_EQ(LiEmissionSetWrite(set, nullptr, 0), 0x40000012u);
    // A failed write leaves the set with the caller, who still destroys it.
    LiEmissionSetDestroy(set);
}

} // namespace
