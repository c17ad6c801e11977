// EULUMDAT, Koito, CIBSE and CIE files: hand-written files from the
// formats' layouts with hand-computed values, damaged files with their
// exact statuses, the symmetric EULUMDAT files completed to every plane,
// the CIE data file beside its document, and write-read round trips of
// every writer.
#include "OtherFixtures.h"
#include "ProTestKit.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace
{

constexpr double kPi = 3.14159265358979323846;

using OtherFormats = ProTestKit;

// 50 directions over the whole sphere, the same in every test.
std::vector<std::pair<double, double>> Directions()
{
    // The cosines of the cone angles step evenly from 0.98 (i = 0) to -0.98 (i = 49), so the
    // directions cover equal areas of the sphere and none falls on a pole. The plane angle
    // advances by 2.399963 radians each time and is wrapped into one turn. Both angles are in
    // radians, while the files hold degrees.
    std::vector<std::pair<double, double>> d;
    for (int i = 0; i < 50; ++i)
        d.emplace_back(std::fmod(i * 2.399963, 2 * kPi), std::acos(1 - 2 * (i + 0.5) / 50));
    return d;
}

TEST_F(OtherFormats, SymmetricEulumdatFilesCompleteEveryPlane)
{
    // The file with indicator 0 stores all twelve planes, so it serves as the reference that the
    // completed files are measured against.
    TestGonioLight full;
    ASSERT_EQ(full.Prepare(Write("full.ldt", Ldt(0))), 0u);
    EXPECT_EQ(full.set->power, 1000);
    // Indicator 2 stores planes 0 to 180, 3 stores 270 through 360 to 450, and 4 stores 0 to 90:
    // seven, seven and four of the twelve planes. The reader has to mirror the rest.
    for (int isym : {2, 3, 4}) {
        TestGonioLight light;
        ASSERT_EQ(light.Prepare(Write("sym.ldt", Ldt(isym))), 0u) << isym;
        // The tolerance can be this tight because the fixture prints six significant digits:
        // mirrored planes whose cosines differ in the last bits still come out as the same text,
        // so both lights start from equal numbers.
        for (const auto &[plane, cone] : Directions())
            EXPECT_NEAR(light.Intensity(plane, cone), full.Intensity(plane, cone), 1e-9)
                << isym << " " << plane << " " << cone;
        light.Free();
    }
    full.Free();
    // Symmetric about the axis: one plane, every C plane alike.
    RlEmissionSet *set = nullptr;
    // The upper-case extension is deliberate here: the file must read just as one named .ldt does.
    ASSERT_EQ(LiEmissionSetRead(Write("axis.LDT", Ldt(1)).c_str(), &set), 0u);
    EXPECT_EQ(set->planeCount, 1u);
    // The third cone is gamma 60, and the fixture writes 100 + 2 * 60 = 220 for it.
    EXPECT_EQ(set->values[2], 220);
    LiEmissionSetDestroy(set);
}

TEST_F(OtherFormats, EulumdatPowerIsTheLastLampSetsFluxOrAThousand)
{
    struct Case
    {
        std::vector<double> fluxes;
        double power;
    };
    // Two lamp sets of 2000 and 3500 give 3500, neither the first nor the sum 5500, and a single
    // flux of 0 gives 1000. Each lamp set adds six lines ahead of the angles, so the reader also
    // has to find the table further down in the second case.
    for (const Case &c : {Case{{0}, 1000}, Case{{2000, 3500}, 3500}, Case{{1200}, 1200}}) {
        RlEmissionSet *set = nullptr;
        ASSERT_EQ(LiEmissionSetRead(Write("p.ldt", Ldt(0, c.fluxes)).c_str(), &set), 0u);
        EXPECT_EQ(set->power, c.power);
        EXPECT_EQ(set->flags, kRlEmissionTypeC);
        LiEmissionSetDestroy(set);
    }
}

TEST_F(OtherFormats, KoitoHeaderGivesItsAnglesAndHundredfoldValues)
{
    // The header numbers may run over a line break, and the words after the last one are dropped.
    // The planes start at 0 and the cones at -10, both in steps of 5, with 3 planes and 5 cones.
    // Each value line counts only with its first number.
    std::string text = "0 0 5\n-10 0 5 3 5 trailing words\n";
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 3; ++j)
            text += std::to_string(k) + "." + std::to_string(j + 1) + " ignored\n";
    RlEmissionSet *set = nullptr;
    ASSERT_EQ(LiEmissionSetRead(Write("light.Kto", text).c_str(), &set), 0u);
    ASSERT_EQ(set->planeCount, 3u);
    ASSERT_EQ(set->coneCount, 5u);
    EXPECT_EQ(std::vector<double>(set->planes, set->planes + 3), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(std::vector<double>(set->cones, set->cones + 5), (std::vector<double>{-10, -5, 0, 5, 10}));
    EXPECT_EQ(set->flags, kRlEmissionTypeA);
    EXPECT_EQ(set->power, 0);
    // Plane j at cone k held line k * 3 + j, "k.(j+1)".
    EXPECT_DOUBLE_EQ(set->values[0 * 5 + 1], 110);
    EXPECT_DOUBLE_EQ(set->values[2 * 5 + 4], 430);
    LiEmissionSetDestroy(set);
}

TEST_F(OtherFormats, CibseFileReadsItsTableTypeAndFlux)
{
    RlEmissionSet *set = nullptr;
    ASSERT_EQ(LiEmissionSetRead(Write("a.cib", Cibse(1)).c_str(), &set), 0u);
    EXPECT_EQ(set->planeCount, 2u);
    // The flux is the second number of the line after the type line.
    EXPECT_EQ(set->power, 4200);
    EXPECT_EQ(set->flags, kRlEmissionTypeC);
    EXPECT_EQ(std::vector<double>(set->values, set->values + 6),
              (std::vector<double>{300, 200, 100, 310, 210, 110}));
    LiEmissionSetDestroy(set);
    // The same table with type 2 must change only the photometric type. The pointer left over from
    // the destroyed set is overwritten by this read.
    ASSERT_EQ(LiEmissionSetRead(Write("b.cib", Cibse(2)).c_str(), &set), 0u);
    EXPECT_EQ(set->flags, kRlEmissionTypeA);
    LiEmissionSetDestroy(set);
}

TEST_F(OtherFormats, CieKeywordsTypesAndDataFileBeside)
{
    struct Case
    {
        const char *what;
        std::string text;
        LtNat32 flags;
    };
    // Without PTYP the set is type C. Keywords are matched by case, so "ptyp=a" leaves type C in
    // place instead of selecting type A.
    const std::vector<Case> cases = {
        {"no PTYP", Cie(""), kRlEmissionTypeC},
        {"PTYP=B", Cie("PTYP=B\n"), kRlEmissionTypeB},
        {"lower-case key ignored", Cie("ptyp=a\n"), kRlEmissionTypeC},
    };
    for (const Case &c : cases) {
        RlEmissionSet *set = nullptr;
        ASSERT_EQ(LiEmissionSetRead(Write("a.cie", c.text).c_str(), &set), 0u) << c.what;
        EXPECT_EQ(set->flags, c.flags) << c.what;
        EXPECT_EQ(set->power, 1500);
        // The fixture breaks the first row over two lines, as "0 5 4" and "3". The row must
        // continue across the break, and the leading plane angles 0 and 90 must not land among the
        // values.
        EXPECT_EQ(std::vector<double>(set->values, set->values + 6), (std::vector<double>{5, 4, 3, 6, 5, 4}));
        LiEmissionSetDestroy(set);
    }
    // The data in a file beside the document, matched without regard to
    // case, read after its first line.
    Write("LAMP.DAT", "first line skipped\nNCON=3\nNPLA=2\nCONA=0 45 90\n0 5 4 3\n90 6 5 4\n");
    RlEmissionSet *set = nullptr;
    // The document itself has no NCON, NPLA or CONA, so the counts, the angles and the values all
    // have to come from the data file.
    ASSERT_EQ(LiEmissionSetRead(Write("b.cie", "CIEF=x\n\nIDNM=0\nPHOT=lamp.dat\n").c_str(), &set), 0u);
    EXPECT_EQ(set->planeCount, 2u);
    EXPECT_EQ(set->values[5], 4);
    LiEmissionSetDestroy(set);
}

TEST_F(OtherFormats, DamagedFilesGiveTheirExactStatusAndNoSet)
{
    // Two cases use this folder: PHOT=sub names the folder itself, and PHOT=sub\in.dat reaches for
    // a file inside it. That file holds a complete table, so its contents give no reason for the
    // refusal.
    std::filesystem::create_directory(folder_ + "sub");
    Write("sub/in.dat", "x\nNCON=3\nNPLA=1\nCONA=0 45 90\n0 1 1 1\n");
    const std::string ldt = Ldt(0);
    struct Case
    {
        const char *what;
        const char *name;
        std::string text;
        // Text that cannot be read as the format gives 0x40000002, a table that reads but has
        // unacceptable angles gives 0x40000022, and CIBSE type 3 gives 0x102.
        LtStatus status;
    };
    // The huge counts aim at size arithmetic: 70000 * 70000 is 4900000000, which wraps to
    // 605032704 in 32 bits. With no planes and 5999999999 cones the product is 0, so a limit on
    // the product alone would let the count through. The Koito angles out of range run 80, 90,
    // 100.
    const std::vector<Case> cases = {
        {"EULUMDAT empty", "e.ldt", "", 0x40000002},
        {"EULUMDAT header cut", "e.ldt", ldt.substr(0, 40), 0x40000002},
        {"EULUMDAT values cut", "e.ldt", ldt.substr(0, ldt.size() - 20), 0x40000002},
        {"EULUMDAT Isym 5", "e.ldt", "x\n1\n5\n12\n30\n7\n30\n" + ldt.substr(ldt.find("30\n7\n30\n") + 8),
         0x40000002},
        {"EULUMDAT huge counts", "e.ldt",
         "x\n1\n0\n2000000000\n30\n2000000000\n" + ldt.substr(ldt.find("\n7\n30\n") + 1), 0x40000002},
        {"Koito header cut", "k.kto", "0 0 5 -10", 0x40000002},
        {"Koito values cut", "k.kto", "0 0 5 -10 0 5 3 5\n1\n2\n", 0x40000002},
        {"Koito blank value line", "k.kto", "0 0 5 -10 0 5 1 2\n1\n\n", 0x40000002},
        {"Koito huge counts", "k.kto", "0 0 5 -10 0 5 100000 100000\n1\n", 0x40000002},
        {"Koito no planes and huge cones", "k.kto", "0 0 5 0 0 5 0 5999999999\n1\n", 0x40000002},
        {"Koito huge planes and no cones", "k.kto", "0 0 5 0 0 5 5999999999 0\n1\n", 0x40000002},
        {"Koito angles out of range", "k.kto", "0 0 5 80 0 10 1 3\n1\n1\n1\n", 0x40000022},
        {"CIBSE type 3", "c.cib", Cibse(3), 0x102},
        {"CIBSE header cut", "c.cib", Cibse(1).substr(0, 60), 0x40000002},
        {"CIBSE values cut", "c.cib", Cibse(1).substr(0, Cibse(1).size() - 8), 0x40000002},
        {"CIBSE huge counts", "c.cib", "CIBSE/1\n1\n2\n3\n4\n5\n6\n7\n1 1 1 1 1 1 0 0 0 70000 70000\n0\n",
         0x40000002},
        {"CIE no keyword", "c.cie", "CIEF=x\n", 0x40000002},
        {"CIE empty TOLU", "c.cie", Cie("TOLU=\n"), 0x40000002},
        {"CIE PTYP=D", "c.cie", Cie("PTYP=D\n"), 0x40000002},
        {"CIE data cut", "c.cie", Cie("", "PHOT=INCLUDE\n", false), 0x40000002},
        {"CIE blank line among values", "c.cie", Cie("").substr(0, Cie("").find("3\n90")) + "\n3\n90 6 5 4\n",
         0x40000002},
        {"CIE huge counts", "c.cie", "CIEF=x\nI=0\nNCON=100000\nNPLA=100000\nCONA=0\n", 0x40000002},
        {"CIE PHOT missing file", "c.cie", "CIEF=x\nI=0\nPHOT=none.dat\n", 0x40000002},
        {"CIE PHOT absolute", "c.cie", "CIEF=x\nI=0\nPHOT=" + folder_ + "LAMP.DAT\n", 0x40000002},
        {"CIE PHOT parent", "c.cie", "CIEF=x\nI=0\nPHOT=../x.dat\n", 0x40000002},
        {"CIE PHOT subfolder", "c.cie", "CIEF=x\nI=0\nPHOT=sub\\in.dat\n", 0x40000002},
        {"CIE PHOT folder", "c.cie", "CIEF=x\nI=0\nPHOT=sub\n", 0x40000002},
        {"CIE PHOT naming itself", "c.cie", "CIEF=x\nI=0\nPHOT=c.cie\n6 5 4\n", 0x40000002},
        {"CIE angles out of order", "c.cie", "CIEF=x\nI=0\nNCON=3\nNPLA=1\nCONA=0 90 45\n0 1 1 1\n",
         0x40000022},
    };
    for (const Case &c : cases) {
        // The pointer starts out non-null on purpose, so the null check below proves that a failed
        // read clears it. It is never dereferenced.
        RlEmissionSet *set = reinterpret_cast<RlEmissionSet *>(&folder_);
        EXPECT_EQ(LiEmissionSetRead(Write(c.name, c.text).c_str(), &set), c.status) << c.what;
        EXPECT_EQ(set, nullptr) << c.what;
    }
}

TEST_F(OtherFormats, EveryWriterReadsBackTheSet)
{
    const double planes[] = {0, 90, 180, 270};
    const double cones[] = {0, 30, 60, 90, 120};
    std::vector<double> values;
    // The values are multiples of 0.25 up to 15.75, exact both in binary and in two decimals, so
    // the round trip can be compared for equality without a tolerance.
    for (int i = 0; i < 20; ++i)
        values.push_back(1.5 + i * 0.75);
    RlEmissionSet *set = LiEmissionSetCreate(4, planes, 5, cones, values.data(), kRlEmissionTypeC);
    ASSERT_NE(set, nullptr);
    struct Case
    {
        LtNat32 format;
        const char *name;
        // The set is created without a power, so what comes back depends on the format. The 1000
        // for EULUMDAT is what its reader gives for a flux of zero.
        double power;
    };
    for (const Case &c :
         {Case{0, "r.ies", -1}, Case{1, "r.cie", -1}, Case{2, "r.cib", 0}, Case{3, "r.ldt", 1000}}) {
        const std::string path = folder_ + c.name;
        ASSERT_EQ(LiEmissionSetWrite(set, path.c_str(), c.format), 0u) << c.name;
        RlEmissionSet *back = nullptr;
        ASSERT_EQ(LiEmissionSetRead(path.c_str(), &back), 0u) << c.name;
        EXPECT_EQ(back->planeCount, 4u) << c.name;
        EXPECT_EQ(back->coneCount, 5u) << c.name;
        EXPECT_EQ(back->flags, kRlEmissionTypeC) << c.name;
        EXPECT_EQ(back->power, c.power) << c.name;
        EXPECT_EQ(std::vector<double>(back->planes, back->planes + 4),
                  std::vector<double>(planes, planes + 4));
        EXPECT_EQ(std::vector<double>(back->cones, back->cones + 5), std::vector<double>(cones, cones + 5));
        EXPECT_EQ(std::vector<double>(back->values, back->values + 20), values) << c.name;
        LiEmissionSetDestroy(back);
    }
    // No extension: the EULUMDAT writer has no short name and leaves no file.
    EXPECT_EQ(LiEmissionSetWrite(set, (folder_ + "lamp").c_str(), 3), 0x40000002u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "lamp"));
    LiEmissionSetDestroy(set);
    // Eight characters and the terminator: a longer base name is cut to fit and still returns 0,
    // so "longername1" becomes "longerna".
    char name[9];
    EXPECT_EQ(RlEulumdatShortName(name, sizeof name, "lamp.ldt"), 0u);
    EXPECT_STREQ(name, "lamp");
    EXPECT_EQ(RlEulumdatShortName(name, sizeof name, "longername1.ldt"), 0u);
    EXPECT_STREQ(name, "longerna");
}

// Type A and B sets, raw and pre-processed, through every writer: what is
// read back lights the same directions with the same intensities (a type
// B set written as CIBSE or EULUMDAT is resampled to type C first).
TEST_F(OtherFormats, TypeAAndBSetsKeepTheirIntensitiesThroughEveryWriter)
{
    std::vector<double> angles;
    for (int a = -90; a <= 90; a += 30)
        angles.push_back(a);
    std::vector<double> values;
    // Planes run in the outer loop because the set stores all cones of a plane together. The
    // formula has no symmetry, so swapped or mirrored axes show up: cone 30 on plane 0 gives 230,
    // cone 0 on plane 30 gives 215, and cone -30 on plane 0 gives 170. The smallest value is 74,
    // so all stay positive.
    for (double p : angles)
        for (double c : angles)
            values.push_back(200 + c + 0.5 * p + 0.01 * c * p);
    for (LtNat32 type : {kRlEmissionTypeA, kRlEmissionTypeB})
        for (bool preProcessed : {false, true})
            for (LtNat32 format : {0u, 1u, 2u, 3u}) {
                SCOPED_TRACE(::testing::Message()
                             << "type " << type << " pre " << preProcessed << " format " << format);
                RlEmissionSet *set =
                    LiEmissionSetCreate(7, angles.data(), 7, angles.data(), values.data(), type);
                ASSERT_NE(set, nullptr);
                if (preProcessed) {
                    ASSERT_EQ(LiEmissionSetPreProcess(set), 0u);
                }
                // The three other formats share the extension .dat, so the reader has to tell them
                // apart by their content. Only EULUMDAT is given its own extension.
                const std::string path = folder_ + "t." + (format == 3 ? "ldt" : "dat");
                ASSERT_EQ(LiEmissionSetWrite(set, path.c_str(), format), 0u);
                TestGonioLight back;
                ASSERT_EQ(back.Prepare(path), 0u);
                TestGonioLight original;
                // The light is handed the set that was written, and original.Free() is the only
                // release of it in this loop. Normalising comes after the write, so the file
                // cannot depend on it.
                original.set = set;
                ASSERT_EQ(LiDefaultGonioNormaliseFunc(set, &original.peak, &original.flux), 0u);
                // The tolerance is wider than for the symmetric files because the values pass
                // through decimal text and, for some type B cases, a resampling. It is still small
                // against intensities of 74 to 416.
                for (const auto &[plane, cone] : Directions())
                    EXPECT_NEAR(back.Intensity(plane, cone), original.Intensity(plane, cone), 1e-3)
                        << plane << " " << cone;
                back.Free();
                original.Free();
            }
}

} // namespace
