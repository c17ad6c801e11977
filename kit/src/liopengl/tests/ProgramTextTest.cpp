// The Cg program texts of programmable materials: function names, Cg types,
// the growing text buffer, and programs generated from hand-made function
// records (two lights of one kind, no lights, a function without
// parameters, shadow coordinates, a library, environment maps), with the
// vertex program declaring every name it uses; both texts of a pair go
// through glslangValidator's HLSL front end with a prelude declaring Cg's
// glstate.
#include "OpenGLFixture.h"
#include "TkTestRunProgram.h"
#include "LightMaterialShaders.h"
#include "og_gpulb.h"
#include "og_gputx.h"
#include "si_slist.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". This matters for patterns that begin and end with a newline, where two
// neighbours may share one.
size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The copy comes from LiAllocate because the names in the records are given back with
// LiDeallocate; a string literal could not be.
char *Owned(const char *text)
{
    auto *copy = static_cast<char *>(LiAllocate(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// Function records made by hand, as the pair build makes them.
struct Functions
{
    // Make hands out pointers to elements of this vector, and the program texts keep them.
    std::vector<RlOpenGLProgramFunction> records;
    std::vector<std::vector<RlOpenGLProgramParameter>> parameters;
    // The reserve keeps those pointers valid: up to 16 records are added without the vector moving
    // its elements. A test that needs more must raise the number, or the pointers from earlier
    // calls would dangle.
    Functions() { records.reserve(16), parameters.reserve(16); }
    // Only the names are freed. The type and body pointers lead to the literals the test passed
    // in.
    ~Functions()
    {
        for (auto &r : records)
            LiDeallocate(r.name);
        for (auto &list : parameters)
            for (auto &p : list) {
                LiDeallocate(p.name);
                LiDeallocate(p.uniformName);
            }
    }
    // Builds one function record and the parameter records it points to. The uniform name joins
    // function name, instance and plain name, so "DistantLight", 1 and "direction" give
    // "DistantLight1direction"; this keeps the uniforms of two lights of one kind apart although
    // they share a function.
    RlOpenGLProgramFunction *Make(const char *name, LtNat32 instance, const char *body,
                                  std::vector<std::pair<const char *, const char *>> params,
                                  LtNat32 flags = 0)
    {
        // A list is added even for a function without parameters, so back() is this function's own
        // list and its count is then 0.
        parameters.emplace_back();
        for (const auto &[plain, type] : params) {
            RlOpenGLProgramParameter p{};
            p.name = Owned(plain);
            p.uniformName = Owned((std::string(name) + std::to_string(instance) + plain).c_str());
            p.cgType = type;
            // The parameter called roughness gets usage 5, which is what lets the tests look for
            // its uniform being assigned to SpecExp.
            p.usage = std::strcmp(plain, "roughness") == 0 ? 5 : 0;
            parameters.back().push_back(p);
        }
        RlOpenGLProgramFunction f{};
        f.name = Owned(name);
        f.instance = instance;
        // The address is taken after the last push_back, since growing the list would have moved
        // its elements.
        f.parameters = parameters.back().data();
        f.parameterCount = LtNat32(parameters.back().size());
        f.generatorFlags = flags;
        f.body = body;
        records.push_back(f);
        return &records.back();
    }
};

// Owns the two texts of a pair. The tests declare it after their Functions, so it is destroyed
// first, while the function records its texts point to still exist.
struct Pair
{
    RlOpenGLProgramPair pair{};
    Pair()
    {
        pair.vertex = static_cast<RlOpenGLProgramText *>(LiAllocate(sizeof(RlOpenGLProgramText)));
        pair.fragment = static_cast<RlOpenGLProgramText *>(LiAllocate(sizeof(RlOpenGLProgramText)));
        // Zeroing makes whatever a test does not fill in absent: null function slots, no lights,
        // no libraries, no flags and an empty buffer.
        std::memset(pair.vertex, 0, sizeof *pair.vertex);
        std::memset(pair.fragment, 0, sizeof *pair.fragment);
    }
    ~Pair()
    {
        RlOpenGLProgramTextFree(pair.vertex);
        RlOpenGLProgramTextFree(pair.fragment);
    }
    // The buffer is null until something has been generated, and a std::string must not be made
    // from a null pointer.
    std::string Fragment() const { return pair.fragment->buffer ? pair.fragment->buffer : ""; }
    std::string Vertex() const { return pair.vertex->buffer ? pair.vertex->buffer : ""; }
};

class ProgramTextTest : public OpenGLModuleTest
{};

// What the HLSL front end cannot take as Cg does: Cg's global variables are
// the program's own, HLSL takes a global without "static" as a uniform that
// cannot be assigned. The fragment program's global declarations are made
// static for the check.
std::string StaticGlobals(const std::string &fragment)
{
    const std::string marker = "// Global vars declaration\n";
    const size_t start = fragment.find(marker);
    // A text without the marker has no block of globals to change and is returned as it is.
    if (start == std::string::npos)
        return fragment;
    const size_t end = fragment.find("\n\n", start);
    std::string out = fragment.substr(0, start + marker.size());
    // The block runs to the first blank line and the extra 1 takes in the newline of its last
    // declaration. "A;", "B;" and a blank line become "static A;", "static B;" and the same blank
    // line, which the rest of the text brings along from end + 1. When the blank line follows the
    // marker directly, the length is 0 and no line is changed.
    std::istringstream lines(fragment.substr(start + marker.size(), end - start - marker.size() + 1));
    for (std::string line; std::getline(lines, line);)
        out += "static " + line + "\n";
    return out + fragment.substr(end + 1);
}

TEST_F(ProgramTextTest, FunctionNamesJoinTheCapitalisedWordsAndTheClassWord)
{
    // The class number picks the last word of the name. The doubled space in "gl  wrapped image"
    // must not give an empty word, and a class without a word (0x50007) or a null prototype gives
    // no name at all.
    const struct
    {
        const char *prototype;
        LtNat32 shaderClass;
        const char *name;
    } cases[] = {{"wrapped image", 0x50001, "WrappedImageColour"},
                 {"plastic", 0x50002, "PlasticReflect"},
                 {"distant", 0x50008, "DistantLight"},
                 {"gl  wrapped image", 0x50003, "GlWrappedImageTrans"},
                 {"bumpy", 0x50004, "BumpyDispl"},
                 {"uv", 0x50005, "UvTexSp"},
                 {"sky", 0x50007, nullptr},
                 {nullptr, 0x50001, nullptr}};
    for (const auto &c : cases) {
        char *name = RlOpenGLProgramFunctionNameOf(c.prototype, c.shaderClass);
        if (c.name) {
            ASSERT_NE(name, nullptr) << c.prototype;
            EXPECT_STREQ(name, c.name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
        // The name belongs to the caller, so each one is released here.
        LiDeallocate(name);
    }
}

TEST_F(ProgramTextTest, CgTypesComeFromTheUsageTheTextureOrTheValue)
{
    // The kind decides which of the other columns counts. Under 0x1000 it is the usage, with the
    // environment number choosing between cube and flat sampler for usage 6; under 0x800 it is the
    // OpenGL texture target; under 0x200 it is the value type. Usage 9 has no type even though
    // value type 3 alone would give a float.
    const struct
    {
        LtNat32 kind, usage, valueType, target, environment;
        // "float " carries a trailing space so that it is as wide as "float3" and the names in the
        // generated declarations line up. Null stands for a combination without a Cg type.
        const char *type;
    } cases[] = {
        {0x1000, 1, 0, 0, 0, "sampler3D"},
        {0x1000, 3, 0, 0, 0, "float3"},
        {0x1000, 4, 0, 0, 0, "sampler2D"},
        {0x1000, 5, 0, 0, 0, "float "},
        {0x1000, 6, 0, 0, 1, "samplerCUBE"},
        {0x1000, 6, 0, 0, 2, "sampler2D"},
        {0x1000, 9, 3, 0, 0, nullptr},
        {0x800, 0, 11, 0x0DE1, 0, "sampler2D"},
        {0x800, 0, 11, 0x84F5, 0, "samplerRECT"},
        {0x800, 0, 11, 0x8513, 0, "samplerCUBE"},
        {0x200, 0, 3, 0, 0, "float "},
        {0x200, 0, 7, 0, 0, "float3"},
        {0x200, 0, 25, 0, 0, "float4x4"},
        {0x200, 0, 31, 0, 0, "float4"},
        {0x200, 0, 10, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        const char *type = RlOpenGLCgTypeOf(c.kind, c.usage, c.valueType, c.target, c.environment);
        if (c.type)
            EXPECT_STREQ(type, c.type) << c.kind << " " << c.usage << " " << c.valueType;
        else
            EXPECT_EQ(type, nullptr);
    }
}

TEST_F(ProgramTextTest, TheBufferGrowsInStepsOf2048AndStaysTerminated)
{
    RlOpenGLProgramText text{};
    // Appending null or an empty string succeeds without allocating, so the buffer is still null
    // afterwards.
    EXPECT_EQ(RlOpenGLTextAppend(&text, nullptr), 0u);
    EXPECT_EQ(RlOpenGLTextAppend(&text, ""), 0u);
    EXPECT_EQ(text.buffer, nullptr);
    EXPECT_EQ(RlOpenGLTextAppend(&text, "abc"), 0u);
    EXPECT_EQ(text.capacity, 2048u);
    const std::string big(5000, 'x');
    EXPECT_EQ(RlOpenGLTextAppend(&text, big.c_str()), 0u);
    // The growth follows from the appended length: 5000 holds two whole steps of 2048, which is
    // 4096, and one more step is added, giving 8192 on top of the first 2048. The text needs 5003
    // characters and a terminator.
    EXPECT_EQ(text.capacity, 2048u + 4096 + 2048);
    EXPECT_EQ(text.length, 5003u);
    EXPECT_EQ(std::strlen(text.buffer), 5003u);
    EXPECT_EQ(RlOpenGLTextAppend(nullptr, "x"), 2u);
    // The text record itself is on the stack; only its buffer was allocated.
    LiDeallocate(text.buffer);
}

TEST_F(ProgramTextTest, TwoDistantLightsShareOneDefinitionAndAreCalledInTurn)
{
    Functions f;
    Pair p;
    RlOpenGLProgramText &t = *p.pair.fragment;
    t.colour = f.Make("PlainColour", 0, "  Co = colour;", {{"colour", "float3"}});
    t.reflectance = f.Make("PlasticReflect", 0, "  Co = Co * Diffuse + Specular;",
                           {{"roughness", "float "}, {"specular_colour", "float3"}});
    // Two records with the same name and body but different instances, as two lights of one kind
    // give. The generator has to recognise the shared name to write the function once.
    RlOpenGLProgramFunction *lights[2] = {
        f.Make("DistantLight", 0, "  Diffuse = Diffuse + max(dot(N, -direction), 0.0) * colour;",
               {{"colour", "float3"}, {"direction", "float3"}}),
        f.Make("DistantLight", 1, "  Diffuse = Diffuse + max(dot(N, -direction), 0.0) * colour;",
               {{"colour", "float3"}, {"direction", "float3"}})};
    t.lights = lights;
    t.lightCount = 2;
    // The flags are set by hand because these records did not go through the pair build. The
    // generator reads them to choose which globals to declare and which inputs to interpolate.
    t.flags = kRlGpuCo | kRlGpuN | kRlGpuDiffuse | kRlGpuSpecular | kRlGpuPw;
    ASSERT_EQ(RlOpenGLProgramGenerate(&p.pair), 0u);
    const std::string fragment = p.Fragment();
    // One definition but two calls: the definition starts its line with "void", while a call is
    // indented by two spaces.
    EXPECT_EQ(Count(fragment, "\nvoid DistantLight("), 1u);
    EXPECT_EQ(Count(fragment, "\n  DistantLight(\n"), 2u);
    // The arguments also run from the last to the first, direction before colour, because they
    // must match the order in which the definition declares its parameters.
    EXPECT_NE(fragment.find("\n  DistantLight(\n    DistantLight0direction,\n    DistantLight0colour);\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("\n  DistantLight(\n    DistantLight1direction,\n    DistantLight1colour);\n"),
              std::string::npos);
    // Parameters declared from the last to the first.
    EXPECT_NE(fragment.find("void PlasticReflect(\n  in float3  specular_colour,\n  in float   roughness)\n"),
              std::string::npos);
    // The specular exponent is a global taken from the uniform of the parameter with usage 5.
    EXPECT_NE(fragment.find("\n  SpecExp = PlasticReflect0roughness;\n"), std::string::npos);
    EXPECT_NE(fragment.find("         uniform float3  DistantLight1direction,\n"), std::string::npos);
    // The single call also makes the next comparison sound: both searches are known to find
    // something, so neither side is npos.
    EXPECT_EQ(Count(fragment, "\n  PlasticReflect(\n"), 1u);
    // The reflectance is called after the lights.
    EXPECT_LT(fragment.rfind("\n  DistantLight(\n"), fragment.find("\n  PlasticReflect(\n"));
    EXPECT_NE(fragment.find("float3  Specular;\nfloat   SpecExp;\n"), std::string::npos);
    EXPECT_NE(fragment.find("float   ShadowsOn;\n"), std::string::npos);
    // The fragment inputs and the vertex outputs meet through their semantics, so both programs
    // must give globals_Pw the same TEXCOORD number.
    EXPECT_NE(fragment.find("                 float3      globals_Pw  :  TEXCOORD0,\n"
                            "                 float3      globals_N  :  TEXCOORD1,\n"),
              std::string::npos);
    const std::string vertex = p.Vertex();
    EXPECT_NE(vertex.find("            out float3  globals_Pw  :  TEXCOORD0,\n"), std::string::npos);
    // The matrix is assigned here without a type in front. When only N is interpolated the same
    // statement has to declare it, as the next test checks.
    EXPECT_NE(vertex.find("  tmat = ViewMatrix;\n"), std::string::npos);
}

TEST_F(ProgramTextTest, WithoutLightsTheReflectanceIsDefinedButNotCalled)
{
    Functions f;
    Pair p;
    RlOpenGLProgramText &t = *p.pair.fragment;
    t.colour = f.Make("PlainColour", 0, "  Co = float3(1.0, 0.0, 0.0);", {});
    t.reflectance = f.Make("MatteReflect", 0, "  Co = Co * Diffuse;", {{"ka", "float "}});
    t.flags = kRlGpuCo | kRlGpuN | kRlGpuDiffuse;
    ASSERT_EQ(RlOpenGLProgramGenerate(&p.pair), 0u);
    const std::string fragment = p.Fragment();
    EXPECT_NE(fragment.find("\nvoid MatteReflect(\n  in float   ka)\n"), std::string::npos);
    // Two spaces before the name leave out the definition found just above, so this shows that no
    // call was written.
    EXPECT_EQ(fragment.find("\n  MatteReflect("), std::string::npos);
    // A function without parameters.
    EXPECT_NE(fragment.find("\nvoid PlainColour( void )\n{\n"), std::string::npos);
    EXPECT_NE(fragment.find("\n  PlainColour( );\n"), std::string::npos);
    const std::string tail = "\n  PlainColour( );\n\n  Colour.rgb = Co;\n}\n";
    // The length is asserted first because the subtraction below is unsigned and would wrap round
    // for a shorter text. Comparing the tail shows that nothing is written after the colour is
    // stored.
    ASSERT_GE(fragment.size(), tail.size());
    EXPECT_EQ(fragment.substr(fragment.size() - tail.size()), tail);
    // Only N interpolated: the vertex program declares the matrices it uses.
    const std::string vertex = p.Vertex();
    EXPECT_NE(vertex.find("  float4x4 tmat = ViewMatrix;\n"), std::string::npos);
    EXPECT_NE(vertex.find("  float4x4 wmat = mul(tmat, glstate.matrix.invtrans.modelview[0]);\n"),
              std::string::npos);
}

TEST_F(ProgramTextTest, ShadowCoordinatesLibrariesAndTheEnvironmentTakeTheirPlaces)
{
    Functions f;
    Pair p;
    RlOpenGLProgramText &t = *p.pair.fragment;
    t.colour = f.Make("NoiseColour", 0, "  Co = rld_noise3(P) * Co;", {});
    // The flag on the record, not an entry in its parameter list, makes the generator add
    // ShadowTexCoords. It comes before the listed parameters in both the definition and the call.
    RlOpenGLProgramFunction *light = f.Make("SpotLight", 0, "  Diffuse = Diffuse + ShadowTexCoords.xyz;",
                                            {{"colour", "float3"}}, kRlGpuShadowCoords);
    t.lights = &light;
    t.lightCount = 1;
    RlOpenGLProgramParameter lut{};
    // A library parameter has two names: the global that the library's code reads, and the uniform
    // that is copied into it at the start of the program.
    lut.name = Owned("rld_noise3_LUT");
    lut.uniformName = Owned("lib_0rld_noise3_LUT");
    lut.cgType = "samplerRECT";
    RlOpenGLProgramLibrary library{"RLD noise3", "float rld_noise3(float3 v) { return 0.51; }", &lut, 1, 0};
    RlOpenGLProgramLibraryNode node{nullptr, &library};
    t.libraries = &node;
    // Kind 1 makes the environment function take a cube sampler.
    t.environmentKind = 1;
    // Pw is left out of the flags on purpose, though the shadow coordinates need a world position:
    // the vertex program must then declare globals_Pw as a local variable instead of an output.
    t.flags = kRlGpuCo | kRlGpuP | kRlGpuN | kRlGpuUnitI | kRlGpuDiffuse | kRlGpuEnvironment | kRlGpuTi;
    ASSERT_EQ(RlOpenGLProgramGenerate(&p.pair), 0u);
    const std::string fragment = p.Fragment(), vertex = p.Vertex();
    EXPECT_EQ(Count(fragment, "float rld_noise3(float3 v)"), 1u);
    EXPECT_NE(fragment.find("samplerRECT  rld_noise3_LUT;\n"), std::string::npos);
    EXPECT_NE(fragment.find("  rld_noise3_LUT = lib_0rld_noise3_LUT;\n"), std::string::npos);
    EXPECT_NE(fragment.find("float3 EnvMapFunc(samplerCUBE EnvMap)\n"), std::string::npos);
    EXPECT_NE(fragment.find("\nvoid SpotLight(\n  in float4  ShadowTexCoords,\n  in float3  colour)\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("\n  SpotLight(\n    SpotLight0ShadowTexCoords,\n    SpotLight0colour);\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("                float4  SpotLight0ShadowTexCoords  :  TEXCOORD2,\n"),
              std::string::npos);
    EXPECT_NE(fragment.find("\n         uniform float4x4  ViewMatrix,\n"), std::string::npos);
    // The matrix uniform is named after the light's function and instance, so each shadowing light
    // can have its own.
    EXPECT_NE(vertex.find("        uniform float4x4 SpotLight0ShadowMatrix,\n"), std::string::npos);
    EXPECT_NE(vertex.find("  SpotLight0ShadowTexCoords = mul(shadow_Pw, SpotLight0ShadowMatrix);\n"),
              std::string::npos);
    // The transmitted colour comes from an input the vertex program declares.
    EXPECT_NE(vertex.find("iFilter  :  COLOR1,\n"), std::string::npos);
    EXPECT_NE(vertex.find("  globals_Ti = iFilter;\n"), std::string::npos);
    // The world position the shadow coordinates start from is declared.
    EXPECT_NE(vertex.find("  float3  globals_Pw = "), std::string::npos);
    // The node is this test's, not the text's to free.
    t.libraries = nullptr;
    // These two strings are not part of the Functions records, so the test frees them itself.
    LiDeallocate(lut.name);
    LiDeallocate(lut.uniformName);
}

TEST_F(ProgramTextTest, BothTextsPassTheHLSLFrontEndWithCgsGlstateDeclared)
{
    Functions f;
    Pair p;
    RlOpenGLProgramText &t = *p.pair.fragment;
    t.colour = f.Make("PlainColour", 0, "  Co = colour;", {{"colour", "float3"}});
    t.transparency = f.Make("PlainTrans", 0, "  Alpha = opacity;", {{"opacity", "float "}});
    t.reflectance = f.Make("PlasticReflect", 0, "  Co = Co * Diffuse + Specular;", {{"roughness", "float "}});
    // The two lights differ in kind, so both definitions and both calls reach the front end, and
    // the point light also makes it read Pw.
    RlOpenGLProgramFunction *lights[2] = {
        f.Make("DistantLight", 0, "  Diffuse = Diffuse + max(dot(N, -direction), 0.0) * colour;",
               {{"colour", "float3"}, {"direction", "float3"}}),
        f.Make("PointLight", 0, "  Diffuse = Diffuse + colour * max(dot(N, normalize(at - Pw)), 0.0);",
               {{"colour", "float3"}, {"at", "float3"}})};
    t.lights = lights;
    t.lightCount = 2;
    t.flags = kRlGpuCo | kRlGpuN | kRlGpuDiffuse | kRlGpuSpecular | kRlGpuPw | kRlGpuAlpha | kRlGpuTexCoords;
    ASSERT_EQ(RlOpenGLProgramGenerate(&p.pair), 0u);
    // Cg's glstate, declared for the HLSL front end.
    // "matrix" is an HLSL keyword: the member takes another name through
    // the preprocessor.
    const std::string prelude =
        "#define matrix cgMatrix\n"
        "struct CgInvTrans { float4x4 modelview[1]; };\n"
        "struct CgMatrices { float4x4 mvp; float4x4 modelview[1]; CgInvTrans invtrans; };\n"
        "struct CgState { CgMatrices matrix; };\n"
        "uniform CgState glstate;\n";
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/cgtexts.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct
    {
        std::string text;
        // The entry name and the stage go to the validator as they stand, because the generated
        // texts do not use "main" as their entry point.
        const char *file, *entry, *stage;
    } programs[] = {{prelude + StaticGlobals(p.Fragment()), "fragment.hlsl", "mainFragmentShader", "frag"},
                    {prelude + p.Vertex(), "vertex.hlsl", "mainVertexShader", "vert"}};
    bool ran = true;
    for (const auto &program : programs) {
        const std::string path = std::string(folder) + "/" + program.file;
        // The temporary stream is destroyed at the end of this statement, so the file is written
        // out and closed before the validator opens it.
        std::ofstream(path) << program.text;
        std::string out;
        // -D reads the input as HLSL and -V makes SPIR-V from it, which takes the text through the
        // whole front end and not only the parser.
        const int status = TkTestRunProgram({"glslangValidator", "-D", "-V", "-e", program.entry, "-S",
                                             program.stage, "-o", path + ".spv", path},
                                            &out);
        // Both files go before the status is looked at, so that rmdir finds an empty folder even
        // when the loop is left early.
        unlink((path + ".spv").c_str());
        unlink(path.c_str());
        // -1 means that the validator could not be started. That says nothing about the texts, so
        // the test is skipped after the folder is removed instead of failing.
        if (status == -1) {
            ran = false;
            break;
        }
        EXPECT_EQ(status, 0) << program.file << ":\n" << out << "\n" << program.text;
        EXPECT_EQ(out.find("undeclared"), std::string::npos) << out;
    }
    rmdir(folder);
    if (!ran)
        GTEST_SKIP() << "glslangValidator cannot be run here";
}

// Light prototypes that carry a Cg function text.
void LightsWithCgText()
{
    ASSERT_EQ(lmtest::LightMaterialShadersConstruct(), 0u);
    const LtFunc reset = reinterpret_cast<LtFunc>(lmtest::Nothing);
    ASSERT_EQ(lmtest::Construct({.shaderClass = 0x50008, .name = "goniometric", .entries = {{4, reset}}}),
              0u);
    // Static, so that the pointer given to the prototypes stays valid after this function returns.
    static const char kBody[] = "  Diffuse = Diffuse + float3(0.1, 0.1, 0.1);";
    // One body serves all seven kinds because the test looks only at the names and numbers of the
    // functions. "test unknown" is not in the list and so gets no text here.
    for (const char *name : {"ambient", "eye", "distant", "point", "spot", "sun", "goniometric"}) {
        LtShaderPrototype p = LiShaderPrototypeFindFromName(0x50008, name);
        ASSERT_NE(p, nullptr) << name;
        const LtData text = RlDataPointer(const_cast<char *>(kBody));
        ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, 3, 2, &text), 0u) << name;
    }
}

TEST_F(ProgramTextTest, ProgramsTakeThreeDirectedLightsAndSixInAllAndNumberThemByKind)
{
    ASSERT_NO_FATAL_FAILURE(LightsWithCgText());
    struct Case
    {
        const char *what;
        std::vector<const char *> lights;
        // How many lights the selection takes, and how many of those are directed.
        LtNat32 taken, directed;
        std::vector<std::string> functions;
    };
    // In the first case the fourth distant light is passed over because three directed ones are
    // already taken; point, eye and ambient then fill the six places and the last point light
    // finds none. In the second the goniometric light continues the point light's numbering. In
    // the third the light without a text is passed over and does not use up a number.
    const Case cases[] = {
        {"seven lights, four distant",
         {"distant", "distant", "distant", "distant", "point", "eye", "ambient", "point"},
         6,
         3,
         {"DistantLight0", "DistantLight1", "DistantLight2", "PointLight0", "EyeLight0", "AmbientLight0"}},
        {"point then goniometric", {"point", "goniometric"}, 2, 0, {"PointLight0", "GoniometricLight1"}},
        {"an unknown light", {"test unknown", "spot", "sun"}, 2, 2, {"SpotLight0", "SunLight0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LtShader> shaders;
        LtShaderReference *list = nullptr;
        for (const char *name : c.lights) {
            LtShader light = LiShaderCreate(0x50008, name);
            ASSERT_NE(light, nullptr) << name;
            shaders.push_back(light);
            list = LiShaderReferenceAppend(list, LiShaderReferenceCreate(light));
        }
        LtShaderReference *selected = nullptr;
        // A value no case expects, so a selection that failed to write the count would show.
        LtNat32 directed = 99;
        EXPECT_EQ(RlOpenGLProgramLightsSelect(list, &selected, &directed), c.taken);
        EXPECT_EQ(directed, c.directed);
        RlOpenGLProgramFunction **functions = nullptr;
        RlOpenGLProgramParameter *matrices = nullptr;
        LtNat32 count = 0, flags = 0;
        ASSERT_EQ(
            RlOpenGLProgramLightFunctionsCreate(selected, &functions, &count, &matrices, directed, &flags),
            0u);
        // This has to stop the test, as the loop below uses the count to index the expected names.
        ASSERT_EQ(count, c.functions.size());
        for (LtNat32 i = 0; i < count; ++i)
            EXPECT_EQ(std::string(functions[i]->name) + std::to_string(functions[i]->instance),
                      c.functions[i]);
        // Matrix i can be compared with function i because each case lists its directed lights
        // before the others. With no directed light nothing is asked of the matrix pointer.
        for (LtNat32 i = 0; i < directed; ++i) {
            ASSERT_NE(matrices, nullptr);
            EXPECT_EQ(std::string(matrices[i].uniformName), c.functions[i] + "ShadowMatrix");
            EXPECT_EQ(matrices[i].usage, 7u);
            // The names inside the matrix records are freed one by one, before the array that
            // holds them goes.
            LiDeallocate(matrices[i].uniformName);
        }
        for (LtNat32 i = 0; i < count; ++i)
            RlOpenGLProgramFunctionFree(functions[i]);
        LiDeallocate(functions);
        LiDeallocate(matrices);
        // The selection is a list of its own, so it is destroyed apart from the list it was made
        // from; the shaders that both refer to go last.
        if (selected)
            LiShaderReferenceDestroy(selected, 0);
        LiShaderReferenceDestroy(list, 0);
        for (LtShader light : shaders)
            LiShaderDestroy(light);
    }
}

} // namespace
