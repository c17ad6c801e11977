// The VRML output module over the shipped kit: the text of small fixture
// scenes against text written by hand, read back by a small VRML reader of
// the test's own (numbers exact through from_chars), the camera nodes of a
// table of views, the flags, the interrupt, a full disk, long polygons and
// the decimal-comma locale.
#include "SceneOutputKit.h"
#include "TkTestCommandOutput.h"
#include "TkTestCommaLocale.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{

// Drives the writer through the kit's public calls and compares the resulting file with text fixed
// in advance. The fixture installs a colour hook that ignores the real shading and a camera on the
// z axis, so the expected text depends on neither lights nor materials. A test then shows
// primitives, sets controls and calls Write, which runs the action into a file and hands back its
// text. VrmlReader turns that text into words and numbers where a whole-text comparison would be
// unwieldy. The hook's call counter is shared by all writes of a test, so it must be set back to 0
// before a second write whose colours matter.
constexpr LtStatus kUnknownCode = 2, kRefusedCallback = 0x20000012, kUnknownAction = 0x40000000;

// Takes a reference so that callers can pass a temporary, while LiControlSet gets the address it
// wants.
LtStatus SetControl(LtNat32 code, const LtData &value)
{
    return LiControlSet(code, &value);
}

LtStatus SetFlag(LtNat32 code, bool on)
{
    return SetControl(code, RlDataNat32(on ? 1 : 0, LtTypeBoolean));
}

// A small reader of the VRML 1.0 text the module writes: the words of the
// file with comments dropped, and the numbers of a field's bracketed list.
class VrmlReader
{
public:
    // Splits the text in one pass. Each branch moves the position forward by at least one
    // character, so the loop ends on malformed text as well.
    explicit VrmlReader(const std::string &text)
    {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '#') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
                // Commas count as white space, so "0,1,2,-1," gives the four words 0, 1, 2 and -1.
                ++i;
            } else if (c == '{' || c == '}' || c == '[' || c == ']') {
                m_words.emplace_back(1, c);
                ++i;
            } else if (c == '"') {
                std::string s;
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    // A backslash is dropped and the character after it taken as it stands, so an
                    // escaped quote does not end the string.
                    if (text[i] == '\\' && i + 1 < text.size())
                        ++i;
                    s += text[i];
                }
                ++i;
                // The opening quote stays and the closing one is dropped. A quoted string
                // therefore cannot be mistaken for a bare word such as a field name.
                m_words.push_back("\"" + s);
            } else {
                size_t j = i;
                while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
                       std::string("{}[],").find(text[j]) == std::string::npos)
                    ++j;
                m_words.push_back(text.substr(i, j - i));
                i = j;
            }
        }
    }
    // Braces and brackets balance.
    bool Balanced() const
    {
        // One counter serves braces and brackets alike. Going below zero means something closed
        // before it was opened, which a final sum of zero would hide.
        int depth = 0;
        for (const std::string &w : m_words) {
            depth += (w == "{" || w == "[") ? 1 : (w == "}" || w == "]") ? -1 : 0;
            if (depth < 0)
                return false;
        }
        return depth == 0;
    }
    // The numbers of every list that follows the field name, in order,
    // one vector a list; a word that is not a whole number fails the read.
    std::vector<std::vector<double>> Lists(const std::string &field) const
    {
        std::vector<std::vector<double>> out;
        for (size_t i = 0; i + 1 < m_words.size(); ++i) {
            if (m_words[i] != field || m_words[i + 1] != "[")
                continue;
            // Added before any number is read, so an empty list still counts as a list and gives
            // an empty vector.
            out.emplace_back();
            for (size_t j = i + 2; j < m_words.size() && m_words[j] != "]"; ++j) {
                double v = 0;
                const std::string &w = m_words[j];
                // from_chars ignores the locale, which lets the reader be used while the
                // decimal-comma locale is active.
                const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
                // The end pointer must reach the end of the word, so "1.5x" is reported although
                // 1.5 was read from it. The failure is recorded and reading goes on, which keeps
                // later numbers at their index.
                if (r.ec != std::errc() || r.ptr != w.data() + w.size())
                    ADD_FAILURE() << "not a number: " << w;
                out.back().push_back(v);
            }
        }
        return out;
    }
    size_t Count(const std::string &word) const
    {
        size_t n = 0;
        for (const std::string &w : m_words)
            n += w == word;
        return n;
    }
    const std::vector<std::string> &Words() const { return m_words; }

private:
    std::vector<std::string> m_words;
};

// The hook's colours: the first vertex's outside 0 to 1, the others in.
int g_hookCalls = 0;
// Null except in the interrupt test, which points it at the kit's own word so that the hook can
// raise the bit in the middle of a write.
std::atomic<LtStatus> *g_interruptWord = nullptr;
// Colours depend only on how many calls came before. Call 0 gives 1.5, -0.2, 0.25, which the
// writer must clamp to "1 0 0.25"; call 4 gives 0.125 * 4 = 0.5 for red, hence "0.5 0.5 1".
void FixtureColours(const double *, double *out)
{
    const int k = g_hookCalls++;
    if (k == 0) {
        out[0] = 1.5;
        out[1] = -0.2;
        out[2] = 0.25;
    } else {
        out[0] = 0.125 * k;
        out[1] = 0.5;
        out[2] = 1;
    }
    // Set from inside the hook, so the interrupt arrives once the writer is already busy with a
    // primitive.
    if (g_interruptWord)
        g_interruptWord->fetch_or(0x40);
}

// A triangle over vertices 0, 1, 2 and a quadrilateral over 2, 1, 3, 4.
RoadMesh TwoFaces()
{
    // Vertices 1 and 2 belong to both faces: seven corners over five vertices. That shows whether
    // the writer emits points and colours once a vertex and not once a corner.
    RoadMesh m;
    m.name = "two faces";
    m.positions = {0, 0, 0, 1, 0, 0, 0.5, 1, 0, 1.5, 1, 0, 1, 2, -0.25};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.6, 0.8};
    m.counts = {3, 4};
    m.indices = {0, 1, 2, 2, 1, 3, 4};
    return m;
}

// A VRML camera looks down -z with y up by default, so this view needs a turn of 0. The height
// angle is the fixture's 45 degrees in radians, 0.7854.
const char kCameraAlongMinusZ[] = "\tPerspectiveCamera {\n"
                                  "\t\tposition 0 0 5\n"
                                  "\t\torientation 1 0 0  0\n"
                                  "\t\theightAngle 0.7854\n"
                                  "\t}\n";

// The outer Separator is left open here, which is why the tests append "}\n\n" after the bodies.
// An empty camera string stands for a scene without a camera node.
std::string Header(const std::string &camera, const char *ordering = "COUNTERCLOCKWISE")
{
    return std::string("#VRML V1.0 ascii\n#Written via Rayloom VRML output module\n\n"
                       "Separator {\n\tMaterialBinding {\n\t\tvalue PER_VERTEX_INDEXED\n\t}\n\n") +
           camera + "\tShapeHints {\n\t\tvertexOrdering " + ordering +
           "\n\t\tfaceType CONVEX\n\t\tshapeType SOLID\n\t}\n\n";
}

// Points and colours go four to a line, so the fifth vertex starts a second one. The colours are
// those of FixtureColours for calls 0 to 4, after clamping; the text matches only if the counter
// started at 0.
const char kTwoFacesBody[] = "\tSeparator {\n"
                             "\t\trenderCulling ON\n"
                             "\t\tCoordinate3 {\n"
                             "\t\t\tpoint [\n"
                             "\t\t\t\t0 0 0, 1 0 0, 0.5 1 0, 1.5 1 0, \n"
                             "\t\t\t\t1 2 -0.25, \n"
                             "\t\t\t]\n"
                             "\t\t}\n\n"
                             "\t\tMaterial {\n"
                             "\t\t\tambientColor [ 0 0 0 ]\n"
                             "\t\t\tdiffuseColor [ 0 0 0 ]\n"
                             "\t\t\tspecularColor [ 0 0 0 ]\n"
                             "\t\t\temissiveColor [\n"
                             "\t\t\t\t1 0 0.25, 0.125 0.5 1, 0.25 0.5 1, 0.375 0.5 1, \n"
                             "\t\t\t\t0.5 0.5 1, \n"
                             "\t\t\t]\n"
                             "\t\t\tshininess [ 0 ]\n"
                             "\t\t}\n\n"
                             "\t\tIndexedFaceSet {\n"
                             "\t\t\tcoordIndex [\n"
                             "\t\t\t0,1,2,-1,\n"
                             "\t\t\t\t2,1,3,4,-1,\n"
                             "\t\t\t]\n\n"
                             "\t\t\tmaterialIndex [\n"
                             "\t\t\t0,1,2,-1,\n"
                             "\t\t\t\t2,1,3,4,-1,\n"
                             "\t\t\t]\n\n"
                             "\t\t}\n\n"
                             "\t}\n";

// Adds the colour hook, the default view and the output stream to the kit that SceneOutputKit
// starts. Since the view and hook are set for every test, a test states only what differs.
class VrmlOutputTest : public SceneOutputKit
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp returns only from that function; this wrapper
        // stops here as well, before calls are made into a kit that did not start.
        ASSERT_NO_FATAL_FAILURE(SceneOutputKit::SetUp());
        // The globals outlive a test, so a run of several tests in one process would otherwise
        // inherit the count and the interrupt pointer.
        g_hookCalls = 0;
        g_interruptWord = nullptr;
        LtFunc hook = reinterpret_cast<LtFunc>(FixtureColours);
        ASSERT_EQ(LiCallBackSet(RL_VRML_CB_VERTEX_COLOUR, hook), 0u);
        // Five units up the z axis, looking at the origin with an angle of 45: the view that
        // kCameraAlongMinusZ spells out.
        RoadCamera camera;
        camera.from[0] = camera.from[1] = 0;
        camera.from[2] = 5;
        camera.to[0] = camera.to[1] = camera.to[2] = 0;
        camera.angle = 45;
        ASSERT_NE(CurrentView(camera), nullptr);
    }
    void TearDown() override
    {
        if (stream_)
            std::fclose(stream_);
        // Cleared while the kit still runs, because the control may still hold the pointer of a
        // stream that has been closed.
        SetControl(RL_VRML_CONTROL_STREAM, RlDataPointer(nullptr));
        SceneOutputKit::TearDown();
    }
    // Writes the scene into a new file; the action's status.
    LtStatus Write(const std::string &name, std::string *text)
    {
        // After Write returns, the control still names the closed stream, so a test that runs the
        // action by itself must set the control first, as the full-disk test does.
        stream_ = std::fopen(Path(name).c_str(), "wb");
        EXPECT_NE(stream_, nullptr);
        EXPECT_EQ(SetControl(RL_VRML_CONTROL_STREAM, RlDataPointer(stream_)), 0u);
        const LtStatus status = LiExecute(RL_VRML_ACTION_WRITE);
        // Closing flushes what stdio still buffers; reading the file before this could miss the
        // end of the text.
        std::fclose(stream_);
        stream_ = nullptr;
        *text = Read(Path(name));
        return status;
    }

    FILE *stream_ = nullptr;
};

TEST_F(VrmlOutputTest, TwoFacesWriteTheTextByHandAndReadBack)
{
    Show({Keep(RoadPrimitive(TwoFaces()))});
    std::string text;
    ASSERT_EQ(Write("two.wrl", &text), 0u);
    EXPECT_EQ(text, Header(kCameraAlongMinusZ) + kTwoFacesBody + "}\n\n");
    // Read back: the points and faces the kit's primitive holds.
    const VrmlReader reader(text);
    EXPECT_TRUE(reader.Balanced());
    const auto points = reader.Lists("point");
    ASSERT_EQ(points.size(), 1u);
    const RoadMesh mesh = TwoFaces();
    // Compares doubles exactly: the fixture's coordinates are short decimals, and their text reads
    // back to the same values.
    EXPECT_EQ(points[0], mesh.positions);
    const auto faces = reader.Lists("coordIndex");
    ASSERT_EQ(faces.size(), 1u);
    // A -1 closes each face, so the triangle and the quadrilateral give 3 + 1 + 4 + 1 = 9 numbers.
    EXPECT_EQ(faces[0], (std::vector<double>{0, 1, 2, -1, 2, 1, 3, 4, -1}));
    EXPECT_EQ(reader.Lists("materialIndex")[0], faces[0]);
}

TEST_F(VrmlOutputTest, CameraNodesOfViewsInEveryDirection)
{
    struct Case
    {
        const char *what;
        double from[3];
        double up[3];
        LtNat32 projection;
        const char *node;
    };
    // All of these cameras look at the origin from five units away. Each orientation is an axis
    // and an angle that turn the default camera, looking down -z with y up, into the view.
    const Case cases[] = {
        {"down -z", {0, 0, 5}, {0, 1, 0}, 2, kCameraAlongMinusZ},
        // Straight down +z starts from the half turn about y.
        {"down +z",
         {0, 0, -5},
         {0, 1, 0},
         2,
         "\tPerspectiveCamera {\n\t\tposition 0 0 -5\n\t\torientation 0 1 0  3.1416\n\t\theightAngle "
         "0.7854\n\t}\n"},
        // Along -x: a quarter turn about y.
        {"down -x",
         {5, 0, 0},
         {0, 1, 0},
         2,
         "\tPerspectiveCamera {\n\t\tposition 5 0 0\n\t\torientation 0 1 0  1.5708\n\t\theightAngle "
         "0.7854\n\t}\n"},
        // Down -z rolled so that +x is up: a quarter turn about -z.
        {"rolled",
         {0, 0, 5},
         {1, 0, 0},
         2,
         "\tPerspectiveCamera {\n\t\tposition 0 0 5\n\t\torientation 0 0 -1  1.5708\n\t\theightAngle "
         "0.7854\n\t}\n"},
        // A parallel view carries its size in world units as the height.
        {"parallel",
         {0, 0, 5},
         {0, 1, 0},
         1,
         "\tOrthographicCamera {\n\t\tposition 0 0 5\n\t\torientation 1 0 0  0\n\t\theight 45\n\t}\n"},
    };
    // A polyline is neither polygon nor mesh and writes no separator. It is needed all the same,
    // since with no list at all the writer would not even emit the header.
    LtPrimitive line =
        Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYLINE), LI_PRIM_TYPE_POLYLINE));
    ASSERT_NE(line, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoadCamera camera;
        for (int k = 0; k < 3; ++k) {
            camera.from[k] = c.from[k];
            camera.up[k] = c.up[k];
            camera.to[k] = 0;
        }
        // One number with two readings: the perspective cases expect it as 0.7854 radians, the
        // parallel case as a height of 45.
        camera.angle = 45;
        // Each call makes a further view and puts it in the current one's place; the fixture keeps
        // them all until TearDown.
        ASSERT_NE(CurrentView(camera, c.projection), nullptr);
        // Only a polyline: the header and the trailer alone.
        Show({line});
        std::string text;
        ASSERT_EQ(Write("camera.wrl", &text), 0u);
        EXPECT_EQ(text, Header(c.node) + "}\n\n");
    }
    // The parallel view of the last case is still current, so the missing node is due to the flag
    // and not to a missing view.
    ASSERT_EQ(SetFlag(RL_VRML_CONTROL_CAMERA, false), 0u);
    std::string text;
    ASSERT_EQ(Write("nocamera.wrl", &text), 0u);
    EXPECT_EQ(text, Header("") + "}\n\n");
}

TEST_F(VrmlOutputTest, NoPrimitiveListWritesNothing)
{
    LiPrimitiveListSet(nullptr);
    std::string text;
    // Status 0 with an empty file: having nothing to write is no error, and neither header nor
    // trailer appears.
    ASSERT_EQ(Write("none.wrl", &text), 0u);
    EXPECT_EQ(text, "");
}

TEST_F(VrmlOutputTest, NormalsAndUnknownOrderingAddTheirNodes)
{
    Show({Keep(RoadPrimitive(TwoFaces()))});
    ASSERT_EQ(SetFlag(RL_VRML_CONTROL_NORMALS, true), 0u);
    ASSERT_EQ(SetFlag(RL_VRML_CONTROL_UNKNOWN_ORDERING, true), 0u);
    std::string text;
    ASSERT_EQ(Write("normals.wrl", &text), 0u);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the header.
    EXPECT_EQ(text.rfind(Header(kCameraAlongMinusZ, "UNKNOWN_ORDERING"), 0), 0u);
    // The match runs on into IndexedFaceSet, which fixes the place of the Normal node as well as
    // its content.
    EXPECT_NE(text.find("\t\tNormal {\n\t\t\tvector [\n\t\t\t\t0 0 1, 0 0 1, 0 0 1, 0 0 1, \n"
                        "\t\t\t\t0 0.6 0.8, \n\t\t\t]\n\t\t}\n\n\t\tIndexedFaceSet {\n"),
              std::string::npos);
    // Normals are stored once a vertex, so their index list repeats the corners of coordIndex.
    EXPECT_NE(text.find("\t\t\tnormalIndex [\n\t\t\t0,1,2,-1,\n\t\t\t\t2,1,3,4,-1,\n\t\t\t]\n\n"),
              std::string::npos);
    const VrmlReader reader(text);
    EXPECT_TRUE(reader.Balanced());
    EXPECT_EQ(reader.Lists("vector")[0], TwoFaces().normals);
}

TEST_F(VrmlOutputTest, InterruptSkipsTheRestAndStillWritesTheTrailer)
{
    LtData word{};
    // This control answers with a pointer to the live word, not a copy, so the hook and the checks
    // below see the same memory as the kit.
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    ASSERT_NE(word.value.ptr, nullptr);
    g_interruptWord = static_cast<std::atomic<LtStatus> *>(word.value.ptr);
    // Two equal primitives, so that the text shows where the writer stopped: the first is finished
    // although the bit was raised during it, and the second is missing.
    Show({Keep(RoadPrimitive(TwoFaces())), Keep(RoadPrimitive(TwoFaces()))});
    std::string text;
    // The writer answers 0; the kit hands out the interrupt bit its word
    // holds once, with the action's answer.
    EXPECT_EQ(Write("stopped.wrl", &text), 0x40u);
    EXPECT_EQ(g_interruptWord->load() & 0x40, 0u);
    EXPECT_EQ(text, Header(kCameraAlongMinusZ) + kTwoFacesBody + "}\n\n");
}

TEST_F(VrmlOutputTest, FullDiskAnswersTwo)
{
    Show({Keep(RoadPrimitive(TwoFaces()))});
    // On Linux, /dev/full opens normally and fails each write for lack of space. A scene this
    // small can fit in the stdio buffer, so the error may not show until the stream is flushed.
    FILE *full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_STREAM, RlDataPointer(full)), 0u);
    EXPECT_EQ(LiExecute(RL_VRML_ACTION_WRITE), 2u);
    // The stream is local and not stream_, so TearDown will not close it.
    std::fclose(full);
}

TEST_F(VrmlOutputTest, LongPolygonLineGrowsPastTheBuffer)
{
    // A 5,000-corner polygon: its face line far outgrows a 16-byte buffer.
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_LINE_SIZE, RlDataNat32(16)), 0u);
    LtData size{};
    ASSERT_EQ(LiControlGet(RL_VRML_CONTROL_LINE_SIZE, &size), 0u);
    EXPECT_EQ(size.value.n32, 16u);
    // The numbers 0 to 4999 take 10 + 180 + 2700 + 16000 = 18890 digits and 5000 commas, so the
    // line needs 23890 characters before its closing -1.
    constexpr int kCorners = 5000;
    RoadMesh m;
    m.name = "disc";
    m.counts = {kCorners};
    for (int i = 0; i < kCorners; ++i) {
        const double a = 2 * 3.141592653589793 * i / kCorners;
        m.positions.insert(m.positions.end(), {std::cos(a), std::sin(a), 0});
        m.normals.insert(m.normals.end(), {0, 0, 1});
        m.indices.push_back(LtNat32(i));
    }
    Show({Keep(RoadPrimitive(m))});
    std::string text;
    ASSERT_EQ(Write("disc.wrl", &text), 0u);
    const VrmlReader reader(text);
    EXPECT_TRUE(reader.Balanced());
    const auto faces = reader.Lists("coordIndex");
    ASSERT_EQ(faces.size(), 1u);
    // One entry more than there are corners, for the -1 that ends the face.
    ASSERT_EQ(faces[0].size(), size_t(kCorners) + 1);
    // The fatal assertion stops at the first wrong index, where a non-fatal one could report
    // thousands.
    for (int i = 0; i < kCorners; ++i)
        ASSERT_EQ(faces[0][size_t(i)], i);
    EXPECT_EQ(faces[0].back(), -1);
    EXPECT_EQ(reader.Lists("point")[0].size(), size_t(3 * kCorners));
}

// Outside readers: Coin reads back the faces and points the kit's scene
// holds (the two faces, and the 5,000-corner polygon whose line outgrew the
// buffer), and view3dscene draws the two faces, not a blank picture.
TEST_F(VrmlOutputTest, CoinReadsTheFacesAndPointsAndView3dsceneDrawsThem)
{
    ASSERT_STRNE(ZURTKIT_COIN_COUNT, "") << "Coin (libcoin-dev) was not found when the build was configured";
    RoadMesh disc;
    disc.name = "disc";
    disc.counts = {5000};
    for (int i = 0; i < 5000; ++i) {
        const double a = 2 * 3.141592653589793 * i / 5000;
        disc.positions.insert(disc.positions.end(), {std::cos(a), std::sin(a), 0});
        disc.normals.insert(disc.normals.end(), {0, 0, 1});
        disc.indices.push_back(LtNat32(i));
    }
    // Holds for both scenes below; the small one still needs to come out right with the tiny
    // buffer.
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_LINE_SIZE, RlDataNat32(16)), 0u);
    const struct
    {
        const char *name;
        RoadMesh mesh;
        // The whole output of the counting program, newline included.
        const char *counted;
    } cases[] = {{"two.wrl", TwoFaces(), "faces 2 points 5\n"}, {"disc.wrl", disc, "faces 1 points 5000\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Show({Keep(RoadPrimitive(c.mesh))});
        std::string text;
        ASSERT_EQ(Write(c.name, &text), 0u);
        EXPECT_EQ(TkTestCommandOutput(std::string(ZURTKIT_COIN_COUNT) + " '" + Path(c.name) + "'"),
                  c.counted);
    }
    // The faces glow in their emissive colours before a black background.
    const std::string shot = Path("two.png");
    // xvfb-run supplies a virtual X display, so no screen is needed. The exit status must be 0
    // before the picture is looked at.
    ASSERT_EQ(std::system(("xvfb-run -a view3dscene '" + Path("two.wrl") + "' --screenshot 0 '" + shot +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    // A picture of a single colour has a standard deviation of 0. If the command prints no number,
    // atof gives 0 too, so that case also fails the check below.
    const double deviation =
        std::atof(TkTestCommandOutput("identify -format '%[fx:standard_deviation]' '" + shot + "'").c_str());
    EXPECT_GT(deviation, 0.01) << "view3dscene's picture is one colour";
}

TEST_F(VrmlOutputTest, DecimalCommaLocaleStillWritesPoints)
{
    Show({Keep(RoadPrimitive(TwoFaces()))});
    std::string plain;
    // The reference text is written before the locale changes, with the same hook colours the
    // later writes will get.
    ASSERT_EQ(Write("c.wrl", &plain), 0u);
    TkTestCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    char probe[8];
    // Shows that the comma locale really governs printf-style output; without this the comparisons
    // below could pass under an ordinary locale and prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "decimal-point flag on" : "off");
        ASSERT_EQ(SetFlag(RL_VRML_CONTROL_DECIMAL_POINT, flag), 0u);
        LtData stored{};
        ASSERT_EQ(LiControlGet(RL_VRML_CONTROL_DECIMAL_POINT, &stored), 0u);
        EXPECT_EQ(stored.value.n32, flag ? 1u : 0u);
        // The write before this one used calls 0 to 4. Without the reset the next would start at
        // call 5 with a red of 0.625, and the texts would differ for a reason that has nothing to
        // do with the locale.
        g_hookCalls = 0;
        std::string text;
        ASSERT_EQ(Write("d.wrl", &text), 0u);
        EXPECT_EQ(text, plain);
        // Looks for the fourth vertex, which has a fraction, so a decimal comma would show there.
        EXPECT_NE(text.find("1.5 1 0"), std::string::npos);
    }
}

TEST_F(VrmlOutputTest, WrappedImageTextureNameIsEscaped)
{
    LtPrimitive p = Keep(RoadPrimitive(TwoFaces()));
    LtMaterial m = LiMaterialCreate();
    ASSERT_NE(m, nullptr);
    // Handed to the fixture, which destroys primitives before materials, so the primitive using
    // this one goes first.
    materials_.push_back(m);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "wrapped image"), 0u);
    const LtData name = RlDataText("my \"best\" \\ wall.jpg");
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "file name", &name), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
    Show({p});
    ASSERT_EQ(SetFlag(RL_VRML_CONTROL_TEXTURES, true), 0u);
    // The prefix is joined to the name as it is, so it carries its own slash.
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_PREFIX, RlDataText("maps/")), 0u);
    std::string text;
    ASSERT_EQ(Write("tex.wrl", &text), 0u);
    EXPECT_NE(text.find("\t\tTexture2 {\n\t\t\tfilename \"maps/my \\\"best\\\" \\\\ wall.jpg\"\n\t\t}\n\n"),
              std::string::npos);
    // Without texture coordinates the colours stay per vertex and there is
    // no texture index list.
    EXPECT_NE(text.find("\t\t\temissiveColor [\n"), std::string::npos);
    EXPECT_EQ(text.find("textureCoordIndex"), std::string::npos);
    const VrmlReader reader(text);
    EXPECT_TRUE(reader.Balanced());
    // The reader undoes the escapes and keeps only the opening quote, so this word is the file
    // name as an outside program would see it.
    EXPECT_EQ(reader.Count("\"maps/my \"best\" \\ wall.jpg"), 1u);
    // Without the flag, no texture.
    ASSERT_EQ(SetFlag(RL_VRML_CONTROL_TEXTURES, false), 0u);
    g_hookCalls = 0;
    ASSERT_EQ(Write("notex.wrl", &text), 0u);
    // The material still has its image shader and the prefix is still set; the flag alone decides.
    EXPECT_EQ(text.find("Texture2"), std::string::npos);
}

TEST_F(VrmlOutputTest, EntryControlsCallbacksAndActions)
{
    LtData d{};
    // These are the defaults, read before anything is set. The camera flag starts on, which is why
    // the other tests expect a camera node without asking for it.
    EXPECT_EQ(LiControlGet(RL_VRML_CONTROL_CAMERA, &d), 0u);
    EXPECT_EQ(d.type, LtNat32(LtTypeBoolean));
    EXPECT_EQ(d.value.n32, 1u);
    EXPECT_EQ(LiControlGet(RL_VRML_CONTROL_LINE_SIZE, &d), 0u);
    EXPECT_EQ(d.value.n32, 1024u);
    // The first code after the module's last control; reading and setting it must both be refused.
    EXPECT_EQ(LiControlGet(0x430009, &d), kUnknownCode);
    EXPECT_EQ(SetControl(0x430009, RlDataNat32(1)), kUnknownCode);
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_PREFIX, RlDataText("a/")), 0u);
    ASSERT_EQ(LiControlGet(RL_VRML_CONTROL_PREFIX, &d), 0u);
    EXPECT_STREQ(d.value.str, "a/");
    ASSERT_EQ(SetControl(RL_VRML_CONTROL_PREFIX, RlDataText("")), 0u);
    ASSERT_EQ(LiControlGet(RL_VRML_CONTROL_PREFIX, &d), 0u);
    EXPECT_EQ(d.value.str, nullptr);
    EXPECT_EQ(LiCallBackGet(RL_VRML_CB_VERTEX_COLOUR), reinterpret_cast<LtFunc>(FixtureColours));
    // The same number is a valid control, the normals flag. Callbacks, controls and actions are
    // looked up separately, so it is refused here and as an action below.
    EXPECT_EQ(LiCallBackSet(0x430002, reinterpret_cast<LtFunc>(FixtureColours)), kRefusedCallback);
    EXPECT_EQ(LiExecute(0x430002), kUnknownAction);
    // The module's answers.
    LtData answer{};
    // Calls the entry directly, as the kit does when it installs a module: query 4 answers the
    // module number and query 6 its name.
    ASSERT_EQ(LiEntryVRMLOutput(4, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 67u);
    ASSERT_EQ(LiEntryVRMLOutput(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "livrml");
}

} // namespace
