// A session archive of materials that use the lite patterns, noise
// colours, reflectances, cut-outs and reliefs and the classic traced and
// layered reflectances, and of the pro module's environment lights and
// scattering foreground, through libzurtkit.so alone: every argument an
// editor offers is set away from its default, the session is saved and
// read back, and each shader holds every value it was given.
#include "KitHost.h"
#include "lilga.h"
#include "lishaddb.h"
#include "lishader.h"
#include "sn_api.h"
#include "sn_shdes.h"
#include "sn_shidx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kTransparency = 0x50003, kDisplacement = 0x50004;
// The 0x9B000x numbers are questions to LiShaderPrototypeEnquire, kMaterialVariable is the entity
// variable that answers its material, and kChildLink is the link by which an entity is put into
// the session.
constexpr LtNat32 kPrototypeName = 0x9B0001, kPrototypeClass = 0x9B0002, kParameters = 0x9B0004,
                  kMaterialVariable = 0x42, kChildLink = 0x30000;

// Both members are needed to name a shader: "wrapped checker" and "wrapped grid" occur below as a
// colour and as a transparency.
struct ArchivedShader
{
    LtNat32 shaderClass;
    const char *name;
};

// A row added here must offer at least one numeric argument, and each of its numeric arguments
// must accept some candidate of SetAwayFromDefault, or the test fails on it.
const ArchivedShader kShaders[] = {
    {kColour, "wrapped brick"},
    {kColour, "wrapped brick bonds"},
    {kColour, "wrapped textured brick"},
    {kColour, "wrapped checker"},
    {kColour, "wrapped grid"},
    {kColour, "wrapped s stripe"},
    {kColour, "wrapped t stripe"},
    {kColour, "wrapped diagonal"},
    {kColour, "wrapped polka"},
    {kColour, "solid polka"},
    {kColour, "wrapped roof tiles"},
    {kColour, "cubes"},
    {kColour, "chrome"},
    {kColour, "solid clouds"},
    {kColour, "simple wood"},
    {kColour, "marble"},
    {kColour, "blue marble"},
    {kReflectance, "chrome 2D"},
    {kReflectance, "dielectric"},
    {kReflectance, "conductor"},
    {kReflectance, "wrapped mirror map"},
    {kReflectance, "environment"},
    {kTransparency, "wrapped square"},
    {kTransparency, "wrapped grid"},
    {kTransparency, "wrapped checker"},
    {kTransparency, "eroded"},
    {kTransparency, "wrapped mask"},
    {kDisplacement, "wrapped tread plate"},
    {kDisplacement, "wrapped knurl"},
    {kDisplacement, "wrapped dimple"},
    {kDisplacement, "wrapped bump map"},
    {kDisplacement, "wrapped height map"},
};

// The arguments a shader's prototype offers an editor (not marked "not
// indexed"), by name and kit type, in the prototype's order, each once.
std::vector<std::pair<std::string, LtNat32>> EditableArguments(LtShader shader)
{
    std::vector<std::pair<std::string, LtNat32>> out;
    LtData parameters{};
    // A failed enquiry gives an empty list and no error of its own. The tests notice it because
    // they require arguments, or a least number of values, for each shader.
    if (LiShaderPrototypeEnquire(LiShaderGetShaderPrototype(shader), kParameters, nullptr, &parameters) !=
            0 ||
        !parameters.value.ptr)
        return out;
    auto *collection = static_cast<RlCollection *>(parameters.value.ptr);
    LtNat32 count = 0;
    LiCollectionGetCount(collection, 0, &count);
    for (LtNat32 i = 0; i < count; ++i) {
        void *element = nullptr;
        if (LiCollectionGetElement(collection, 0, i, &element) != 0 || !element)
            continue;
        // The parameter's questions are 0 for its flags, 1 for its type and 2 for its name.
        LtData flags{}, type{}, name{};
        LiParameterEnquire(static_cast<RlParameter *>(element), 0, &flags);
        LiParameterEnquire(static_cast<RlParameter *>(element), 1, &type);
        LiParameterEnquire(static_cast<RlParameter *>(element), 2, &name);
        // Bit 4 of the flags is the "not indexed" mark. A parameter without a name is passed over
        // too, since arguments are set and read by name.
        if ((flags.value.n32 & 4) || !name.value.str)
            continue;
        // A name listed twice would be set twice, and the first expectation would go stale: 0.375
        // recorded on the first pass, then 0.75 set on the second because 0.375 had become the
        // current value. The first occurrence wins.
        bool seen = false;
        for (const auto &a : out)
            seen = seen || a.first == name.value.str;
        if (!seen)
            out.emplace_back(name.value.str, type.value.n32);
    }
    return out;
}

// These are the types SetAwayFromDefault can make values for. Strings are handled apart by the
// material test, and other types are left out of the round trip. A type added here must also be
// compared by the right member in SameValue.
bool IsNumeric(LtNat32 type)
{
    switch (type) {
    case LtTypeInt32:
    case LtTypeFloat:
    case LtTypeDouble:
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
    case LtTypeEnum:
    case LtTypeBoolean:
        return true;
    default:
        return false;
    }
}

// Values of different types never match, even with equal bits. Otherwise just the member that the
// type uses is compared: three components, one real, or the 32-bit word for integers, enumerations
// and booleans. Equality is exact, with no tolerance.
bool SameValue(LtNat32 type, const LtData &a, const LtData &b)
{
    if (a.type != b.type)
        return false;
    switch (type) {
    case LtTypeColour:
    case LtTypeVector:
    case LtTypePoint:
        return a.value.v[0] == b.value.v[0] && a.value.v[1] == b.value.v[1] && a.value.v[2] == b.value.v[2];
    case LtTypeFloat:
    case LtTypeDouble:
        return a.value.d == b.value.d;
    default:
        return a.value.n32 == b.value.n32;
    }
}

// A value of the argument's type other than its current one, of the
// candidates the shader's limits take (each exact in single precision, as
// the archive keeps reals and triples): the value as the shader holds it,
// or an argument of type 0 when none was taken.
LtData SetAwayFromDefault(LtShader shader, const std::string &name, LtNat32 type)
{
    // If this read fails, the type stays 0, no candidate equals it, and the first one accepted
    // counts as a change.
    LtData was{};
    LiShaderGetArg(shader, name.c_str(), &was);
    // The values are sums of a few powers of two, and so are their halves and quarters: 0.375
    // gives the triple 0.375, 0.1875, 0.09375. Their spread from 0.015625 to 3.5 gives arguments
    // with narrow limits something to accept.
    static const double kReals[] = {0.375, 0.75, 1.25, 0.0625, 3.5, 0.015625};
    static const LtNat32 kWords[] = {1, 2, 3, 0, 4, 5, 7};
    // Seven is the length of kWords. kReals has six entries, so the real and triple branches stop
    // at k = 6; a change to either table must change these bounds too.
    for (size_t k = 0; k < 7; ++k) {
        LtData v{};
        v.type = type;
        if (type == LtTypeColour || type == LtTypeVector || type == LtTypePoint) {
            if (k >= 6)
                break;
            const double r = kReals[k];
            // The three components differ, so a swapped or repeated component shows up in the
            // comparison.
            v.value.v[0] = r, v.value.v[1] = r / 2, v.value.v[2] = r / 4;
        } else if (type == LtTypeFloat || type == LtTypeDouble) {
            if (k >= 6)
                break;
            v.value.d = kReals[k];
        } else if (type == LtTypeBoolean) {
            // A boolean has one other value, so this does not depend on k.
            v.value.n32 = was.value.n32 ? 0 : 1;
        } else {
            v.value.n32 = kWords[k];
        }
        // The current value is no use as a candidate, and a refused one is passed over. With a
        // current value of 0.375, the first real is skipped and 0.75 is tried next.
        if (SameValue(type, v, was) || LiShaderSetArg(shader, name.c_str(), &v) != 0)
            continue;
        // The shader may accept a value and hold something else, so what it holds is read back and
        // becomes the expectation. If that still equals the old value, the next candidate is
        // tried.
        LtData now{};
        if (LiShaderGetArg(shader, name.c_str(), &now) == 0 && !SameValue(type, now, was))
            return now;
    }
    // Type 0 is the sign of failure, and both callers assert against it.
    return LtData{};
}

// What one shader held before the save, with the name of the entity that carries it. Strings are
// kept apart as std::string, because an LtData holds just a pointer to its text.
struct Expected
{
    std::string material;
    LtNat32 shaderClass;
    std::string shader;
    std::vector<std::pair<std::string, LtData>> values;
    std::vector<std::pair<std::string, std::string>> texts;
};

// Starts the library and the session manager for each test and gives it a folder of its own for
// the archive. Tests add each session to m_sessions as soon as it exists, so TearDown destroys it
// even when an assertion ends the test early.
class PatternArchiveHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/patlgaXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        // The current session is unset before the sessions are destroyed, and the library ends
        // last because the calls above need it running.
        LiSessionSet(nullptr);
        for (LtEntity s : m_sessions)
            LiEntityDestroy(s);
        LiSystemTerminate();
        const std::string command = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    static LtEntity FindChild(LtEntity start, const std::string &name)
    {
        // Finds an entity by its name, given to the search in single quotes. No match and several
        // matches both give null, so a duplicate fails the test like a missing entity. The entity
        // is taken out of the list before the list is destroyed; the caller does not destroy it.
        LtEntityRef list = nullptr;
        const std::string quoted = "'" + name + "'";
        const int count = LiEntityFind(start, quoted.c_str(), nullptr, nullptr, 0, 0, 0, &list);
        LtEntity found = count == 1 ? list->entity : nullptr;
        LiEntityRefDestroy(list);
        return found;
    }
    std::string m_folder;
    std::vector<LtEntity> m_sessions;
};

} // namespace

TEST_F(PatternArchiveHost, EveryArgumentOfEveryMaterialComesBack)
{
    LtEntity session = LiEntityCreateSession("patterns", nullptr);
    ASSERT_NE(session, nullptr);
    m_sessions.push_back(session);
    ASSERT_EQ(LiSessionSet(session), 0u);
    std::vector<Expected> expected;
    for (const ArchivedShader &a : kShaders) {
        SCOPED_TRACE(a.name);
        LtMaterial material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material, a.shaderClass, a.name), 0u);
        // This is the material's own shader: setting its arguments changes the material, and the
        // test does not destroy it.
        LtShader shader = LiMaterialGetShader(material, a.shaderClass);
        ASSERT_NE(shader, nullptr);
        // The entity is named after the row's position, "m0" for the first and "m1" for the next,
        // because shader names repeat between classes and FindChild needs a single match.
        Expected e{"m" + std::to_string(expected.size()), a.shaderClass, a.name, {}, {}};
        const auto arguments = EditableArguments(shader);
        ASSERT_FALSE(arguments.empty());
        for (const auto &[name, type] : arguments) {
            // The number in the text differs for each string of a shader, "tiles 0.png" then
            // "tiles 1.png", so two file names exchanged by the archive would be noticed.
            if (type == LtTypeString) {
                // A file name as a document beside the review gives it.
                const std::string text = "tiles " + std::to_string(e.texts.size()) + ".png";
                const LtData v = RlDataText(text.c_str());
                ASSERT_EQ(LiShaderSetArg(shader, name.c_str(), &v), 0u) << name;
                e.texts.emplace_back(name, text);
                continue;
            }
            if (!IsNumeric(type))
                continue;
            const LtData v = SetAwayFromDefault(shader, name, type);
            // Every number an editor offers takes some value of the
            // candidates, so the round trip checks each one.
            ASSERT_NE(v.type, 0u) << "\"" << name << "\" took none of the values";
            e.values.emplace_back(name, v);
        }
        // String arguments alone are not enough: a shader without a numeric value would leave
        // SameValue nothing to check.
        ASSERT_FALSE(e.values.empty());
        LtEntity entity = LiEntityCreateMaterial(e.material.c_str(), material);
        // The test gives up its material before it checks the entity, so the material is released
        // also when the entity could not be made.
        LiMaterialDestroy(material);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(LiEntitySetEntity(session, entity, nullptr, kChildLink), 0u);
        expected.push_back(std::move(e));
    }
    const std::string path = m_folder + "/patterns.lga";
    ASSERT_EQ(LiSessionSaveToLGA(session, path.c_str()), 0u);
    // The first session still exists beside the one read back, and both hold entities of the same
    // names. The searches below start from `back`, so they cannot find the originals.
    LtEntity back = LiSessionCreateFromLGA(path.c_str());
    ASSERT_NE(back, nullptr);
    m_sessions.push_back(back);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.shader);
        LtEntity entity = FindChild(back, e.material);
        ASSERT_NE(entity, nullptr);
        LtData m{};
        ASSERT_EQ(LiEntityGetVariable(entity, kMaterialVariable, &m), 0u);
        LtShader shader = LiMaterialGetShader(static_cast<LtMaterial>(m.value.ptr), e.shaderClass);
        ASSERT_NE(shader, nullptr);
        // The prototype is checked before the arguments, by name and by class: "wrapped grid" read
        // back as a colour instead of a transparency would pass a check of the name alone.
        LtShaderPrototype prototype = LiShaderGetShaderPrototype(shader);
        LtData name{}, shaderClass{};
        ASSERT_EQ(LiShaderPrototypeEnquire(prototype, kPrototypeName, nullptr, &name), 0u);
        ASSERT_EQ(LiShaderPrototypeEnquire(prototype, kPrototypeClass, nullptr, &shaderClass), 0u);
        ASSERT_NE(name.value.str, nullptr);
        EXPECT_STREQ(name.value.str, e.shader.c_str());
        EXPECT_EQ(shaderClass.value.n32, e.shaderClass);
        for (const auto &[argument, value] : e.values) {
            LtData got{};
            ASSERT_EQ(LiShaderGetArg(shader, argument.c_str(), &got), 0u) << argument;
            const LtNat32 type = value.type;
            EXPECT_TRUE(SameValue(type, got, value)) << "\"" << argument << "\"";
        }
        for (const auto &[argument, text] : e.texts) {
            LtData got{};
            ASSERT_EQ(LiShaderGetArg(shader, argument.c_str(), &got), 0u) << argument;
            // A null must stop here, as std::string cannot be built from it.
            ASSERT_NE(got.value.str, nullptr) << argument;
            EXPECT_EQ(std::string(got.value.str), text) << argument;
        }
    }
}

// Lights and a foreground kept by entities of their own: read back through
// the entity by the numbers the shader index gives their arguments.
TEST_F(PatternArchiveHost, TheEnvironmentLightsAndTheScatteringForegroundComeBack)
{
    // kGetArgument is the entity action that reads one argument, and kQueryValue is the question
    // placed in the block handed to it.
    constexpr LtNat32 kLight = 0x50008, kForeground = 0x50006, kGetArgument = 10, kQueryValue = 0x170002;
    struct Kept
    {
        LtNat32 shaderClass;
        const char *className, *name;
    };
    // LiShaderCreate takes the class as a number and LiShaderStringGetIndex takes it as a word, so
    // the two columns must name the same class.
    const Kept kept[] = {
        {kLight, "light", "simple environment"},
        {kLight, "light", "simple sky"},
        {kForeground, "foreground", "light scattering"},
    };
    LtEntity session = LiEntityCreateSession("lights", nullptr);
    ASSERT_NE(session, nullptr);
    m_sessions.push_back(session);
    ASSERT_EQ(LiSessionSet(session), 0u);
    std::vector<Expected> expected;
    for (const Kept &k : kept) {
        SCOPED_TRACE(k.name);
        LtShader shader = LiShaderCreate(k.shaderClass, k.name);
        ASSERT_NE(shader, nullptr);
        Expected e{"e" + std::to_string(expected.size()), k.shaderClass, k.name, {}, {}};
        for (const auto &[name, type] : EditableArguments(shader)) {
            if (!IsNumeric(type))
                continue;
            const LtData v = SetAwayFromDefault(shader, name, type);
            ASSERT_NE(v.type, 0u) << "\"" << name << "\" took none of the values";
            e.values.emplace_back(name, v);
        }
        // At least three values are required, so a shader that suddenly offers hardly any
        // arguments does not pass unnoticed.
        ASSERT_GT(e.values.size(), 2u);
        // A light takes its shader; a foreground copies it.
        LtEntity entity = k.shaderClass == kLight ? LiEntityCreateLight(e.material.c_str(), shader)
                                                  : LiEntityCreateForeground(e.material.c_str(), shader);
        // The test still owns the original after a foreground has copied it. Destroying a light's
        // shader here would take it away from the entity that holds it.
        if (k.shaderClass != kLight)
            LiShaderDestroy(shader);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(LiEntitySetEntity(session, entity, nullptr, kChildLink), 0u);
        // What the entity answers by each argument's index number: the value
        // set, an enumeration's choice as the number of its index entry.
        for (auto &[argument, value] : e.values) {
            const LtNat32 number = LiShaderStringGetIndex(k.className, k.name, argument.c_str());
            ASSERT_NE(number, 0u) << "\"" << argument << "\" has no index entry";
            LtData got{};
            // The block carries the low 16 bits of the index number, so 0x12345 would go in as
            // 0x2345, and the address where the answer is written.
            RlShaderDescArgBlock one{number & 0xFFFF, kQueryValue, &got};
            // Bit 2 of the status alone decides failure: a status of 1 passes, 2 or 3 does not.
            ASSERT_EQ(LiEntityAction(entity, kGetArgument, reinterpret_cast<LtData *>(&one)) & 2, 0u)
                << argument;
            // The shader holds an enumeration as a small choice while the entity answers with an
            // index entry's number, so the two cannot be compared. It is only checked that the
            // answer lies above 0x100, beyond the candidates, which end at 7.
            if (value.type == LtTypeEnum)
                EXPECT_GT(got.value.n32, 0x100u) << argument;
            else
                EXPECT_TRUE(SameValue(value.type, got, value)) << "\"" << argument << "\"";
            // From here on the entity's own answer is the expectation, so the loop after the
            // reading compares like with like. With the shader's choice kept, an enumeration would
            // differ there even after a perfect round trip. The loop binds by reference for this.
            value = got;
        }
        expected.push_back(std::move(e));
    }
    const std::string path = m_folder + "/lights.lga";
    ASSERT_EQ(LiSessionSaveToLGA(session, path.c_str()), 0u);
    LtEntity back = LiSessionCreateFromLGA(path.c_str());
    ASSERT_NE(back, nullptr);
    m_sessions.push_back(back);
    // kept and expected run in step, since each row above either adds its entry or ends the test,
    // so kept[i] supplies the class word for expected[i].
    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.shader);
        LtEntity entity = FindChild(back, e.material);
        ASSERT_NE(entity, nullptr);
        for (const auto &[argument, value] : e.values) {
            const LtNat32 number =
                LiShaderStringGetIndex(kept[i].className, e.shader.c_str(), argument.c_str());
            ASSERT_NE(number, 0u) << "\"" << argument << "\" has no index entry";
            LtData got{};
            RlShaderDescArgBlock one{number & 0xFFFF, kQueryValue, &got};
            ASSERT_EQ(LiEntityAction(entity, kGetArgument, reinterpret_cast<LtData *>(&one)) & 2, 0u)
                << argument;
            // Enumerations are compared here as well, by the index entry's number that the first
            // entity answered before the save.
            EXPECT_TRUE(SameValue(value.type, got, value)) << "\"" << argument << "\"";
        }
    }
}
