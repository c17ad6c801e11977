// Mesh files of meshes the polygon module made: the mesh module walks the
// primitive model's own rings (vertex and polygon chains counted by the
// walk, polygon corners from the node after a ring's last), so a file read
// from its layout alone holds every vertex and each polygon's corners in
// the order they were given.
#include "PolygonTestFixture.h"
#include "limeshio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

class MeshSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPolygons), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMeshIO), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        char pattern[] = "/tmp/meshsaveXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        if (mesh) {
            EXPECT_EQ(LiPrimitiveDestroy(mesh), 0u);
        }
        LiSystemTerminate();
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    std::string dir;
    LtPrimitive mesh = nullptr;
};

std::string Shell(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

LtStatus Save(const std::string &path, LtPrimitive p, LtNat32 form)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = f;
    EXPECT_EQ(LiControlSet(0x460001, &d), 0u);
    d.type = LtTypeEnum;
    d.value.n32 = form;
    EXPECT_EQ(LiControlSet(0x460002, &d), 0u);
    RlGenericReference *list = LiGenericReferenceCreate(p);
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD, LI_PROP_PRIM_FLAGS};
    const LtStatus status = LiMeshSave(reinterpret_cast<LtReference *>(list), 2, ids);
    LiGenericReferenceDestroy(list, nullptr);
    std::fclose(f);
    d.type = LtTypeGenericPtr;
    d.value.ptr = nullptr;
    EXPECT_EQ(LiControlSet(0x460001, &d), 0u);
    return status;
}

// Six corners of a 2 x 1 strip: a quadrilateral and two triangles.
const double kPositions[] = {0, 0, 0, 1, 0, 0, 2, 0, 0.5, 0, 1, 0, 1, 1, 0.25, 2, 1, 0};
const LtNat32 kCounts[] = {4, 3, 3};
const LtNat32 kIndices[] = {1, 4, 3, 0, 1, 2, 5, 5, 4, 1};

std::string Corner(LtNat32 i)
{
    char word[64];
    std::snprintf(word, sizeof word, "%g,%g,%g", kPositions[3 * i], kPositions[3 * i + 1],
                  kPositions[3 * i + 2]);
    return word;
}

// The summary line, then the polygons' corner lines sorted (the file keeps
// the model's chain order of polygons; each polygon's corners stay as given).
std::vector<std::string> Read(const std::string &path)
{
    std::istringstream text(Shell("python3 " + std::string(ZURTKIT_SOURCE_DIR) +
                                  "/src/limeshio/tests/mesh_layout.py " + path + " --corners"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    if (lines.size() > 1)
        std::sort(lines.begin() + 1, lines.end());
    return lines;
}

TEST_F(MeshSave, AMeshFromIndexListsIsSavedWithEveryVertexAndItsCornersInOrder)
{
    const double *data[] = {kPositions};
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
    mesh = LiPrimitiveCreateMesh(3, nullptr, kCounts, kIndices, 1, ids, data);
    ASSERT_NE(mesh, nullptr);
    std::vector<std::string> expected;
    char summary[160];
    std::snprintf(summary, sizeof summary, "V=6 E=%zu Q=3 terminators=3 sizes=[(3, 2), (4, 1)] indexsum=",
                  PolygonTest::Edges(mesh).size());
    std::vector<std::string> faces;
    for (size_t f = 0, at = 0; f < 3; at += kCounts[f++]) {
        std::string line;
        for (LtNat32 k = 0; k < kCounts[f]; ++k)
            line += (k ? " " : "") + Corner(kIndices[at + k]);
        faces.push_back(line);
    }
    std::sort(faces.begin(), faces.end());
    for (LtNat32 form : {1u, 2u}) {
        SCOPED_TRACE(form);
        const std::string path = dir + (form == 1 ? "/strip.rlmb" : "/strip.rlma");
        ASSERT_EQ(Save(path, mesh, form), 0u);
        const std::vector<std::string> lines = Read(path);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0].rfind(summary, 0), 0u) << lines[0];
        char flags[32];
        std::snprintf(flags, sizeof flags, " flags=%u", LiPrimitiveGetFlags(mesh));
        EXPECT_NE(lines[0].find(flags), std::string::npos) << lines[0];
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), faces);
    }
}

// A vertex chain whose last link leads back into its middle ends where the
// walk meets a vertex again: every vertex is saved once and the save ends.
TEST_F(MeshSave, AChainThatComesRoundIntoItsMiddleIsWalkedOnce)
{
    const double *data[] = {kPositions};
    const LtNat32 ids[] = {LI_PROP_VERT_WORLD};
    mesh = LiPrimitiveCreateMesh(3, nullptr, kCounts, kIndices, 1, ids, data);
    ASSERT_NE(mesh, nullptr);
    std::vector<void *> chain = PolygonTest::Vertices(mesh);
    ASSERT_EQ(chain.size(), 6u);
    ASSERT_TRUE(RlModelSetLink(mesh, chain.back(), LI_PROP_VERT_NEXT, chain[2]));
    const std::string path = dir + "/bent.rlmb";
    const LtStatus status = Save(path, mesh, 1);
    // The chain is mended before the primitive goes.
    ASSERT_TRUE(RlModelSetLink(mesh, chain.back(), LI_PROP_VERT_NEXT, chain[0]));
    ASSERT_EQ(status, 0u);
    const std::vector<std::string> lines = Read(path);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("V=6 ", 0), 0u) << lines[0];
}

} // namespace
