// The six environment-map shaders: what their instances carry (the face
// images and file names, centre and size of the fixed maps, "interface
// class" last and set to the environment-map interface), the shared
// "image" and "file name" taken from the data dictionary, and a cross map
// that cannot be built without them.
#include "ShaderDbFixture.h"

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

constexpr LtNat32 kInterfaceClass = 0x8C0001;

// Data dictionary 1 holding "image" (10062) and "file name" (10057).
LtStatus SharedDefinitions()
{
    RlCollection *names = LiHistoryCreate();
    struct Record
    {
        uint32_t tag, classWord;
        char *name;
        uint32_t version;
    };
    auto *record = static_cast<Record *>(LiAllocate(sizeof(Record)));
    record->name = static_cast<char *>(LiAllocate(7));
    std::strcpy(record->name, "shared");
    *record = {0x1120, 1, record->name, 0x7040300};
    LtStatus status = LiHistoryAddElement(names, record);
    RlCollection *list = LiCollectionCreate("shared_params");
    LtData image{};
    image.type = LtTypeGenericPtr;
    LtData file{};
    file.type = LtTypeString;
    file.value.str = "";
    for (auto [id, name, fallback] :
         {std::tuple{10062u, "image", image}, std::tuple{10057u, "file name", file}}) {
        RlParameter *p = nullptr;
        status |= LiParameterCreate(0x2, fallback.type, 0, name, &fallback, 0x7040300, id, &p);
        status |= LiCollectionAddElement(list, p);
    }
    return status | LiDataDictionaryAdd(LiDataDictionaryGet(1), names, list, nullptr);
}

class EnvironmentMapShaderTest : public ShaderDbTest
{
protected:
    void TearDown() override
    {
        for (LtShader s : made)
            LiShaderDestroy(s);
        ShaderDbTest::TearDown();
    }
    LtShader Instance(const char *name, LtStatus (*construct)(void))
    {
        if (!LiShaderPrototypeFindFromName(kInterfaceClass, name)) {
            EXPECT_EQ(construct(), 0u) << name;
        }
        LtShader s = LiShaderCreate(kInterfaceClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (s)
            made.push_back(s);
        return s;
    }
    static std::vector<std::string> Names(LtShader s)
    {
        LtNat32 shaderClass = 0, count = 0;
        const char *name = nullptr;
        const char *const *names = nullptr;
        std::vector<std::string> out;
        if (LiShaderEnquire(s, &shaderClass, &name, &count, &names) != 0)
            return out;
        for (LtNat32 i = 0; i < count; ++i)
            out.push_back(names[i]);
        return out;
    }
    static LtData Arg(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    std::vector<LtShader> made;
};

} // namespace

TEST_F(EnvironmentMapShaderTest, ANewFixedCubeMapCarriesEmptyFacesAndSaysItIsAnEnvironmentMap)
{
    LtShader s = Instance("fixed cube map", rls_fixed_cube_map_interface);
    ASSERT_NE(s, nullptr);
    std::vector<std::string> expected;
    for (const char *face :
         {"negative x", "positive x", "negative y", "positive y", "negative z", "positive z"}) {
        expected.push_back(std::string(face) + " image");
        expected.push_back(std::string(face) + " file name");
    }
    // "interface class" is hidden: it is not among the names listed.
    expected.insert(expected.end(), {"centre", "size"});
    EXPECT_EQ(Names(s), expected);
    EXPECT_EQ(Arg(s, "interface class").value.n32, 0x8C000Au);
    for (size_t i = 0; i < 12; i += 2) {
        EXPECT_EQ(Arg(s, expected[i].c_str()).value.ptr, nullptr) << expected[i];
        LtData file = Arg(s, expected[i + 1].c_str());
        ASSERT_EQ(file.type, LtNat32(LtTypeString)) << expected[i + 1];
        ASSERT_NE(file.value.str, nullptr);
        EXPECT_STREQ(file.value.str, "");
    }
    LtData centre = Arg(s, "centre");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(centre.value.v[i], 0.0);
    EXPECT_EQ(Arg(s, "size").value.d, 0.0);
    // A double, as the session manager's environments set and store it.
    EXPECT_EQ(Arg(s, "size").type, LtTypeDouble);
    // A size is at least 0: the range's lower end is in force, its upper
    // end (1e20) is not.
    double last = 0;
    for (auto [size, accepted] : {std::pair{5.0, true}, std::pair{-1.0, false}, std::pair{2e20, true}}) {
        SCOPED_TRACE(size);
        LtData value = RlDataReal(size, LtTypeDouble);
        EXPECT_EQ(LiShaderSetArg(s, "size", &value) == 0, accepted);
        if (accepted)
            last = size;
        EXPECT_EQ(Arg(s, "size").value.d, last);
    }
}

TEST_F(EnvironmentMapShaderTest, EachShaderHasItsArgumentsInOrder)
{
    ASSERT_EQ(SharedDefinitions(), 0u);
    // The visible arguments ("interface class" is hidden); the cube map's
    // twelve faces are checked by name above, here by count.
    const std::vector<std::string> faces(12);
    const struct
    {
        const char *name;
        LtStatus (*construct)(void);
        std::vector<std::string> arguments;
        bool byCount;
    } cases[] = {
        {"none", rls_none_interface, {}, false},
        {"fixed cross map", rls_fixed_cross_map_interface, {"image", "file name", "centre", "size"}, false},
        {"infinite cross map", rls_infinite_cross_map_interfac, {"image", "file name"}, false},
        {"sphere map", rls_sphere_map_interface, {"image", "file name"}, false},
        {"infinite cube map", rls_infinite_cube_map_interface, faces, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Instance(c.name, c.construct);
        ASSERT_NE(s, nullptr);
        const std::vector<std::string> names = Names(s);
        if (c.byCount)
            EXPECT_EQ(names.size(), c.arguments.size());
        else
            EXPECT_EQ(names, c.arguments);
        EXPECT_EQ(Arg(s, "interface class").value.n32, 0x8C000Au);
        LtNat32 flags = 0xFFFF;
        ASSERT_EQ(LiShaderGetFlags(s, 3, &flags), 0u);
        EXPECT_EQ(flags, 0x440023u);
    }
}

TEST_F(EnvironmentMapShaderTest, ACrossMapCannotBeBuiltWithoutTheSharedDefinitions)
{
    if (LiShaderPrototypeFindFromName(kInterfaceClass, "sphere map"))
        GTEST_SKIP() << "the shared definitions were there when the kit started";
    EXPECT_NE(rls_sphere_map_interface(), 0u);
    EXPECT_EQ(LiShaderPrototypeFindFromName(kInterfaceClass, "sphere map"), nullptr);
    EXPECT_EQ(LiShaderCreate(kInterfaceClass, "sphere map"), nullptr);
}
