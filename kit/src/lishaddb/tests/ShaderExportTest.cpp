// Shaders as text: the export is Base64 of the object stream (checked
// against the system's base64 tool), with CR LF after every 72 characters;
// import gives back a shader equal to the original; damaged, cut and
// foreign texts import nothing.
#include "LcArchiveValue.h"
#include "LcDataSourceMemory.h"
#include "ShaderDbFixture.h"
#include "TestShaders.h"
#include "licrypto.h"
#include "lirlaio.h"
#include "limemman.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Fixture around one defined shader, "velvet", with four arguments of different types. SetUp
// defines it, Velvet makes an instance, Export turns an instance into text, ReadStream reads
// decoded bytes without the import call, and Equal judges the result. A test must destroy each
// shader it makes or gets back, since TearDown expects none alive.
class ShaderExportTest : public ShaderDbTest
{
protected:
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryCrypto), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryRLAIO), 0u);
    }
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        // An ASSERT that fails inside the base SetUp leaves only that function, so the failure is
        // asked for here before anything more is defined.
        if (HasFatalFailure())
            return;
        // The defaults are 1, an empty text, 0.5 and white. Velvet moves each of them, so an
        // argument lost on the way would come back as its default and make the comparison fail.
        ASSERT_NE(TestShaderDefine(0x50002, "velvet", 0x07040000,
                                   {{"count", LtTypeNat32, RlDataNat32(1, LtTypeNat32)},
                                    {"label", LtTypeString, RlDataText("")},
                                    {"sheen", LtTypeFloat, RlDataReal(0.5, LtTypeFloat)},
                                    {"tint", LtTypeColour, Colour(1, 1, 1)}}),
                  nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(TestShadersLive(), 0);
        ShaderDbTest::TearDown();
    }
    static LtData Colour(double r, double g, double b)
    {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = r;
        d.value.v[1] = g;
        d.value.v[2] = b;
        return d;
    }
    // A shader with every argument away from its default.
    static LtShader Velvet()
    {
        // The reals 0.125, 0.25, 0.5 and 0.75 are sums of powers of two, which a float holds
        // exactly, so rounding cannot make the shaders differ after the trip.
        LtShader shader = LiShaderCreate(0x50002, "velvet");
        const LtData count = RlDataNat32(7), label = RlDataText("deep pile"),
                     sheen = RlDataReal(0.125, LtTypeFloat), tint = Colour(0.25, 0.5, 0.75);
        EXPECT_EQ(LiShaderSetArg(shader, "count", &count), 0u);
        EXPECT_EQ(LiShaderSetArg(shader, "label", &label), 0u);
        EXPECT_EQ(LiShaderSetArg(shader, "sheen", &sheen), 0u);
        EXPECT_EQ(LiShaderSetArg(shader, "tint", &tint), 0u);
        return shader;
    }
    // The exported buffer is the caller's to free with LiDeallocate, so the text is copied out
    // first. An export that leaves the pointer null gives an empty string besides the recorded
    // failure.
    static std::string Export(LtShader shader)
    {
        char *text = nullptr;
        EXPECT_EQ(LiShaderExport(shader, &text), 0u);
        std::string kept = text ? text : "";
        LiDeallocate(text);
        return kept;
    }
    // Reads a shader from object-stream bytes straight through the
    // archive's calls.
    static LtShader ReadStream(const std::vector<unsigned char> &bytes)
    {
        // The stream calls are fetched by number and cast by hand. The compiler cannot check these
        // casts, so they must be kept in step with the functions behind the numbers.
        auto create = reinterpret_cast<LcDataSource *(*)(int)>(LiCallBackGet(0x960438));
        auto attach = reinterpret_cast<LtStatus (*)(LcDataSourceMemory *, const void *, LtNat32)>(
            LiCallBackGet(0x960439));
        auto read = reinterpret_cast<LtStatus (*)(LcDataSource *, RlArchiveValue *)>(LiCallBackGet(0x960435));
        auto release = reinterpret_cast<LcDataSource *(*)(LcDataSource *)>(LiCallBackGet(0x96043B));
        LcDataSource *stream = create(0);
        EXPECT_EQ(attach(static_cast<LcDataSourceMemory *>(stream), bytes.data(),
                         static_cast<LtNat32>(bytes.size())),
                  0u);
        RlArchiveValue value;
        EXPECT_EQ(read(stream, &value), 0u);
        release(stream);
        // The code tells what kind of object was read; 64 is expected for the pointer to be taken
        // as a shader. The shader outlives the stream released just above, and the caller must
        // destroy it.
        EXPECT_EQ(value.code, 64);
        return static_cast<LtShader>(value.value);
    }
    static bool Equal(LtShader a, LtShader b)
    {
        // Starting from 99, a call that answers 0 without writing a result does not pass for
        // equality. A null on either side counts as unequal, so a failed import can be handed in
        // directly.
        LtNat32 result = 99;
        return a && b && LiShaderCompare(a, b, &result, nullptr) == 0 && result == 0;
    }
};

std::vector<unsigned char> DecodedByTheSystemTool(const std::string &text)
{
    char folder[] = "/tmp/shaderexportXXXXXX";
    if (!mkdtemp(folder))
        return {};
    const std::string in = std::string(folder) + "/text", out = std::string(folder) + "/bytes";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell reads it.
    std::ofstream(in, std::ios::binary) << text;
    // The decoder skips line feeds but not carriage returns, hence the tr. The status of the pipe
    // is that of base64, its last command, so text it cannot decode leaves the result empty.
    const std::string command = "tr -d '\\r' < " + in + " | base64 -d > " + out;
    std::vector<unsigned char> bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return bytes;
}

TEST_F(ShaderExportTest, TheTextIsBase64OfTheObjectStreamInLinesOf72)
{
    LtShader shader = Velvet();
    const std::string text = Export(shader);
    ASSERT_GT(text.size(), 72u) << "long enough to be broken into lines";
    // Counts the characters since the last line break. A text of 100 Base64 characters would be
    // 104 long: the break at index 72 has text after it (74 < 104) and must close a full line,
    // while the one at 102 ends the text and may close a short line of 28.
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            ASSERT_LT(i + 1, text.size());
            EXPECT_EQ(text[i + 1], '\n') << i;
            // Every line holds 72 characters; the last, ended too, may be
            // shorter.
            if (i + 2 < text.size())
                EXPECT_EQ(column, 72u) << "a line break after 72 characters, at " << i;
            else
                EXPECT_LE(column, 72u);
            column = 0;
            // Steps over the line feed, so that one met anywhere else fails the alphabet check
            // below.
            ++i;
            continue;
        }
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/' || c == '=';
        ASSERT_TRUE(alphabet) << "character " << static_cast<int>(c) << " at " << i;
        ++column;
        ASSERT_LE(column, 72u) << "a line longer than 72 characters, at " << i;
    }
    // The system's decoder gives bytes the archive reads as the shader.
    const std::vector<unsigned char> bytes = DecodedByTheSystemTool(text);
    ASSERT_FALSE(bytes.empty());
    LtShader back = ReadStream(bytes);
    EXPECT_TRUE(Equal(back, shader));
    if (back)
        LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

TEST_F(ShaderExportTest, AnImportedShaderComparesEqualToTheOriginal)
{
    LtShader shader = Velvet();
    const std::string text = Export(shader);
    LtShader back = LiShaderImport(text.c_str());
    ASSERT_NE(back, nullptr);
    // The same pointer is expected, so the import has to attach to the defined prototype and not
    // to a likeness of it.
    EXPECT_EQ(LiShaderGetShaderPrototype(back), LiShaderGetShaderPrototype(shader));
    LtNat32 result = 99;
    ASSERT_EQ(LiShaderCompare(shader, back, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u);
    LtData label{};
    ASSERT_EQ(LiShaderGetArg(back, "label", &label), 0u);
    EXPECT_STREQ(label.value.str, "deep pile");
    // The comparison can fail: a changed argument shows.
    const LtData other = RlDataNat32(8);
    ASSERT_EQ(LiShaderSetArg(back, "count", &other), 0u);
    ASSERT_EQ(LiShaderCompare(shader, back, &result, nullptr), 0u);
    EXPECT_NE(result, 0u);
    // Exported again and imported, the changed shader comes back as it is.
    LtShader again = LiShaderImport(Export(back).c_str());
    EXPECT_TRUE(Equal(again, back));
    EXPECT_FALSE(Equal(again, shader));
    if (again)
        LiShaderDestroy(again);
    LiShaderDestroy(back);
    LiShaderDestroy(shader);
}

TEST_F(ShaderExportTest, NothingToExportAnswers18AndLeavesTheTextNone)
{
    // A pointer to a real object goes in, so a null afterwards proves that the failing call wrote
    // it.
    char sentinel = 0;
    char *text = &sentinel;
    EXPECT_EQ(LiShaderExport(nullptr, &text), 18u);
    EXPECT_EQ(text, nullptr);
    text = &sentinel;
    EXPECT_EQ(LiMaterialExport(nullptr, &text), 18u);
    EXPECT_EQ(text, nullptr);
}

TEST_F(ShaderExportTest, DamagedCutAndForeignTextsImportNothing)
{
    LtShader shader = Velvet();
    const std::string text = Export(shader);
    std::string flipped = text;
    // Changes every seventh character from index 20 on and leaves line breaks alone. 'A' becomes
    // 'B' and anything else becomes 'A', so each touched character differs from before and still
    // belongs to the Base64 alphabet; the import has to notice the damage by other means than
    // foreign characters.
    for (size_t i = 20; i < flipped.size(); i += 7)
        if (flipped[i] != '\r' && flipped[i] != '\n')
            flipped[i] = flipped[i] == 'A' ? 'B' : 'A';
    struct Case
    {
        const char *what;
        std::string text;
    };
    const Case cases[] = {
        {"no Base64 at all", "%%%% not a shader ****"},
        {"empty", ""},
        {"cut in half", text.substr(0, text.size() / 2)},
        {"cut by one group", text.substr(0, text.size() - 8)},
        {"characters changed", flipped},
    };
    // The original is alive at this point, so each case is held against this count and not against
    // zero.
    const int live = TestShadersLive();
    for (const Case &c : cases) {
        LtShader back = LiShaderImport(c.text.c_str());
        EXPECT_EQ(back, nullptr) << c.what;
        if (back)
            LiShaderDestroy(back);
        EXPECT_EQ(TestShadersLive(), live) << c.what << ": a half-read shader is released";
    }
    EXPECT_EQ(LiShaderImport(nullptr), nullptr);
    // A shader's text is not a material.
    EXPECT_EQ(LiMaterialImport(text.c_str()), nullptr);
    EXPECT_EQ(TestShadersLive(), live);
    LiShaderDestroy(shader);
}

// Without the archive module the stream calls are missing.
class ShaderExportWithoutArchiveTest : public ShaderDbTest
{};

TEST_F(ShaderExportWithoutArchiveTest, ExportAnswersTheMissingHooksAndImportNothing)
{
    ASSERT_NE(TestShaderDefine(0x50001, "plain", 1, {}), nullptr);
    LtShader shader = LiShaderCreate(0x50001, "plain");
    char *text = nullptr;
    // This fixture does not install the two modules the other one adds. The status is distinct
    // from the 18 that a null shader gets.
    EXPECT_EQ(LiShaderExport(shader, &text), 0x20000102u);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(LiShaderImport("QUJD"), nullptr);
    LiShaderDestroy(shader);
}

} // namespace

namespace
{

// A placeholder travels as text with what it keeps of the shader it
// stands for.
TEST_F(ShaderExportTest, APlaceholderComesBackWithItsSavedData)
{
    ASSERT_EQ(TestShaderDefinePlaceholders(), 0u);
    // Name and version differ from the defined "velvet" (0x07050000 against 0x07040000), so the
    // values checked below must come from the placeholder and not from the definition with the
    // same class number.
    LtShader placeholder = RlUnknownShaderCreate(0x50002, 0x07050000, "lost velvet", nullptr, 3);
    ASSERT_NE(placeholder, nullptr);
    LtData tint{};
    tint.type = LtTypeColour;
    tint.value.v[0] = 0.5;
    const LtData count = RlDataNat32(12), label = RlDataText("deep");
    ASSERT_EQ(RlUnknownShaderSetArg(placeholder, "count", &count), 0u);
    ASSERT_EQ(RlUnknownShaderSetArg(placeholder, "label", &label), 0u);
    ASSERT_EQ(RlUnknownShaderSetArg(placeholder, "tint", &tint), 0u);
    LtShader back = LiShaderImport(Export(placeholder).c_str());
    ASSERT_NE(back, nullptr);
    LtNat32 shaderClass = 0, version = 0, n = 0;
    const char *name = nullptr, *const *names = nullptr;
    ASSERT_EQ(RlUnknownShaderEnquire(back, &shaderClass, &version, &name, &n, &names), 0u);
    EXPECT_EQ(shaderClass, 0x50002u);
    EXPECT_EQ(version, 0x07050000u);
    EXPECT_STREQ(name, "lost velvet");
    ASSERT_EQ(n, 3u);
    LtData got{};
    ASSERT_EQ(RlUnknownShaderGetArg(back, "count", &got), 0u);
    EXPECT_EQ(got.value.n32, 12u);
    ASSERT_EQ(RlUnknownShaderGetArg(back, "label", &got), 0u);
    EXPECT_STREQ(got.value.str, "deep");
    ASSERT_EQ(RlUnknownShaderGetArg(back, "tint", &got), 0u);
    EXPECT_EQ(got.type, static_cast<LtNat32>(LtTypeColour));
    EXPECT_DOUBLE_EQ(got.value.v[0], 0.5);
    LiShaderDestroy(back);
    LiShaderDestroy(placeholder);
}

} // namespace
