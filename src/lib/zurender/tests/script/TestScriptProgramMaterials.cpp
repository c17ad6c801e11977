// The user's way: tkscript runs a script over a published plant that gives
// the first box a material, maps it, sets the background (and a texture
// space), and saves the review; a second run reads it all back, and
// tkrender renders what was saved.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KitTestFolders.h"

namespace
{

struct Outcome
{
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScriptProgramMaterials : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zurender-script-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // The program's settings and kit state in the test's own folder.
        m_environment = "XDG_CONFIG_HOME='" + m_folder + "' XDG_STATE_HOME='" + m_folder +
                        "' XDG_CACHE_HOME='" + m_folder + "' TK_MACHINE_CONFIG='" + m_folder + "'";
        const std::string command =
            std::string("'") + TK_PLANT_PROGRAM + "' --triangles 12 '" + m_folder + "/plant.tkd' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Script(const std::string &name, const std::string &text)
    {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    Outcome Run(const std::string &document, const std::string &script, const std::string &save = "")
    {
        const std::string err = m_folder + "/stderr.txt";
        std::string command =
            m_environment + " '" + TK_SCRIPT_PROGRAM + "' '" + document + "' '" + script + "'";
        if (!save.empty())
            command += " --save '" + save + "'";
        command += " 2>'" + err + "'";
        Outcome o;
        FILE *p = popen(command.c_str(), "r");
        if (!p)
            return o;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            o.out.append(buffer, n);
        const int raw = pclose(p);
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.err = ReadAll(err);
        return o;
    }

    std::string m_folder, m_environment;
};

} // namespace

TEST_F(ScriptProgramMaterials, AScriptsRedMaterialAndBackgroundSurviveSavingAndReading)
{
    const std::string make = Script("make.lua", R"(
local v = m_state:Plugins():Item(1)
print(v.ObjectName)
-- Every listing makes its own object over the one element.
print('same element', m_state:Plugins():Item(1).tkID == v.tkID)
local m = v:CreateMaterial()
m.name = 'Red'
local s = v:CreateShader(0, 'plain')
s:Arguments():Item('colour').value = {1, 0, 0}
m.ColorShader = s
v:UserMaterials():Add(m)
local box = m_state:ObjectFactory(17)
box.ArrayData = {1, 1, 1}
print('grown', v:MaterialMappings():AddMapping('Red', box, false))
local bg = v:CreateShader(6, 'plain')
bg:Arguments():Item('colour').value = {0, 0, 0.5}
v:SetBackgroundShader(bg)
v.TextureSpaceMapping[box][0] = 2
)");
    const std::string saved = m_folder + "/out.tkd";
    Outcome made = Run(m_folder + "/plant.tkd", make, saved);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out,
              "tkOwVistrelElement\nsame element\ttrue\ngrown\ttrue\ntkscript: wrote " + saved + "\n");

    const std::string list = Script("list.lua", R"(
local v = m_state:Plugins():Item(1)
local um = v:UserMaterials()
for i = 1, um.Count do
  local c = um:Item(i).ColorShader:Arguments():Item('colour').value
  print(um:Item(i).name, c[1], c[2], c[3])
end
local mm = v:MaterialMappings()
for i = 1, mm.Count do
  local x = mm:Item(i)
  print(x:GetMaterial().name, table.concat(x.path.ArrayData, ','), x.AllInstances)
end
local bg = v:GetBackgroundShader():Arguments():Item('colour').value
print('background', bg[1], bg[2], bg[3])
print('texture space', v:TextureSpaceMapping(mm:Item(1).path))
)");
    Outcome back = Run(saved, list);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "Red\t1.0\t0.0\t0.0\n"
                        "Red\t1,1,1\tfalse\n"
                        "background\t0.0\t0.0\t0.5\n"
                        "texture space\t2\n");
}

// The relief, paint, glow, turbulence and fitted-image shaders as a script
// makes them: one material of the four surface kinds on the first box and
// a scaled image behind the review, saved; read back, each shader is the
// one the script chose, and tkrender renders the saved review with them.
TEST_F(ScriptProgramMaterials, ReliefPaintGlowTurbulenceAndAFittedImageSurviveSavingAndRender)
{
    const std::string make = Script("make.lua", R"(
local v = m_state:Plugins():Item(1)
local m = v:CreateMaterial()
m.name = 'Painted'
m.ColorShader = v:CreateShader(0, 'turbulent')
m.ReflectanceShader = v:CreateShader(1, 'multilayer paint')
m.TransparencyShader = v:CreateShader(2, 'glow')
m.DisplacementShader = v:CreateShader(3, 'wrapped rough')
v:UserMaterials():Add(m)
local box = m_state:ObjectFactory(17)
box.ArrayData = {1, 1, 1}
print('mapped', v:MaterialMappings():AddMapping('Painted', box, false))
v:SetBackgroundShader(v:CreateShader(6, 'scaled image'))
)");
    const std::string saved = m_folder + "/painted.tkd";
    Outcome made = Run(m_folder + "/plant.tkd", make, saved);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "mapped\ttrue\ntkscript: wrote " + saved + "\n");

    const std::string list = Script("list.lua", R"(
local v = m_state:Plugins():Item(1)
local m = v:UserMaterials():Item(1)
print(m.name, m.ColorShader.TypeName, m.ReflectanceShader.TypeName, m.TransparencyShader.TypeName,
      m.DisplacementShader.TypeName)
print('background', v:GetBackgroundShader().TypeName)
)");
    Outcome back = Run(saved, list);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, "Painted\tturbulent\tmultilayer paint\tglow\twrapped rough\n"
                        "background\tscaled image\n");

    const std::string picture = m_folder + "/painted.jpg", log = m_folder + "/render.txt";
    const std::string render = m_environment + " '" + TK_RENDER_PROGRAM + "' --rendered --size 160x120 '" +
                               saved + "' '" + picture + "' >'" + log + "' 2>&1";
    EXPECT_EQ(std::system(render.c_str()), 0) << ReadAll(log);
    EXPECT_NE(ReadAll(log).find("tkrender: wrote " + picture), std::string::npos) << ReadAll(log);
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

// The non-photorealistic shaders as a script gives them to the whole plant,
// one review each, saved and read back, then rendered by tkrender: each
// shader is the one the script chose, and each picture shows it, differing
// from the review rendered without it and from every other one's.
TEST_F(ScriptProgramMaterials, NonPhotorealisticShadersOfAReviewRenderThroughTkrender)
{
    const struct
    {
        int kind; // 0 colour, 1 reflectance
        const char *shader;
    } shaders[] = {{1, "phong cartoon"},   {1, "phong cartoon 3"}, {1, "technical"}, {1, "3band mphong"},
                   {0, "npr blue marble"}, {0, "npr simple wood"}, {0, "z colour"}};
    auto render = [&](const std::string &document, const std::string &picture) {
        const std::string log = m_folder + "/render.txt";
        const std::string command = m_environment + " '" + TK_RENDER_PROGRAM +
                                    "' --rendered --size 160x120 '" + document + "' '" + picture + "' >'" +
                                    log + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
        EXPECT_NE(ReadAll(log).find("tkrender: wrote " + picture), std::string::npos) << ReadAll(log);
    };
    // Differing pixels of two pictures, beyond JPEG's noise. The plant
    // covers about a sixth of the picture; the two flat-banded cartoon
    // shaders differ from each other in over a hundred pixels.
    auto differing = [&](const std::string &a, const std::string &b) {
        const std::string out = m_folder + "/compare.txt";
        const std::string command =
            "compare -metric AE -fuzz 8% '" + a + "' '" + b + "' null: 2>'" + out + "'; true";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::atof(ReadAll(out).c_str());
    };
    const std::string plain = m_folder + "/plain.jpg";
    render(m_folder + "/plant.tkd", plain);
    std::vector<std::string> pictures;
    for (const auto &c : shaders) {
        SCOPED_TRACE(c.shader);
        const std::string slot = c.kind == 0 ? "ColorShader" : "ReflectanceShader";
        const std::string make =
            Script("make.lua", "local v = m_state:Plugins():Item(1)\n"
                               "local m = v:CreateMaterial()\n"
                               "m.name = 'Drawn'\n"
                               "m." +
                                   slot + " = v:CreateShader(" + std::to_string(c.kind) + ", '" + c.shader +
                                   "')\n"
                                   "v:UserMaterials():Add(m)\n"
                                   "local plant = m_state:ObjectFactory(17)\n"
                                   "plant.ArrayData = {1}\n"
                                   "print(v:MaterialMappings():AddMapping('Drawn', plant, false))\n");
        const std::string saved = m_folder + "/drawn.tkd";
        Outcome made = Run(m_folder + "/plant.tkd", make, saved);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.out, "true\ntkscript: wrote " + saved + "\n");
        const std::string list = Script(
            "list.lua", "print(m_state:Plugins():Item(1):UserMaterials():Item(1)." + slot + ".TypeName)\n");
        Outcome back = Run(saved, list);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, std::string(c.shader) + "\n");
        pictures.push_back(m_folder + "/drawn-" + std::to_string(pictures.size()) + ".jpg");
        render(saved, pictures.back());
        EXPECT_GT(differing(plain, pictures.back()), 200.0) << "the shader shows";
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(differing(pictures[i], pictures[j]), 50.0)
                << shaders[i].shader << " / " << shaders[j].shader;
}

// The classic shaders as a script gives them to the whole plant: a solid
// wood, a wood floor and granite as its colour, glass, metal, a mirror map
// and environment mirroring as its reflectance, one review each, saved and read back, then
// rendered by tkrender's scan line and its ray tracer: each picture shows
// the shader, differing from the review rendered by the same renderer
// without it.
TEST_F(ScriptProgramMaterials, ClassicShadersOfAReviewRenderThroughBothRenderers)
{
    const struct
    {
        int kind; // 0 colour, 1 reflectance
        const char *shader;
    } shaders[] = {{0, "oak"},       {0, "wrapped cherry floor"}, {0, "granite"},    {1, "dielectric"},
                   {1, "conductor"}, {1, "wrapped mirror map"},   {1, "environment"}};
    const char *const renderers[] = {"scanline", "raytrace"};
    auto render = [&](const std::string &document, const char *renderer, const std::string &picture) {
        const std::string log = m_folder + "/render.txt";
        const std::string command = m_environment + " '" + TK_RENDER_PROGRAM + "' --rendered --renderer " +
                                    renderer + " --size 160x120 '" + document + "' '" + picture + "' >'" +
                                    log + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
        EXPECT_NE(ReadAll(log).find("tkrender: wrote " + picture), std::string::npos) << ReadAll(log);
    };
    auto differing = [&](const std::string &a, const std::string &b) {
        const std::string out = m_folder + "/compare.txt";
        const std::string command =
            "compare -metric AE -fuzz 8% '" + a + "' '" + b + "' null: 2>'" + out + "'; true";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::atof(ReadAll(out).c_str());
    };
    std::vector<std::string> plain;
    for (const char *renderer : renderers) {
        plain.push_back(m_folder + "/plain-" + renderer + ".jpg");
        render(m_folder + "/plant.tkd", renderer, plain.back());
    }
    for (const auto &c : shaders) {
        SCOPED_TRACE(c.shader);
        const std::string slot = c.kind == 0 ? "ColorShader" : "ReflectanceShader";
        const std::string make =
            Script("make.lua", "local v = m_state:Plugins():Item(1)\n"
                               "local m = v:CreateMaterial()\n"
                               "m.name = 'Classic'\n"
                               "m." +
                                   slot + " = v:CreateShader(" + std::to_string(c.kind) + ", '" + c.shader +
                                   "')\n"
                                   "v:UserMaterials():Add(m)\n"
                                   "local plant = m_state:ObjectFactory(17)\n"
                                   "plant.ArrayData = {1}\n"
                                   "print(v:MaterialMappings():AddMapping('Classic', plant, false))\n");
        const std::string saved = m_folder + "/classic.tkd";
        Outcome made = Run(m_folder + "/plant.tkd", make, saved);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.out, "true\ntkscript: wrote " + saved + "\n");
        const std::string list = Script(
            "list.lua", "print(m_state:Plugins():Item(1):UserMaterials():Item(1)." + slot + ".TypeName)\n");
        Outcome back = Run(saved, list);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, std::string(c.shader) + "\n");
        for (size_t r = 0; r < std::size(renderers); ++r) {
            const std::string picture = m_folder + "/classic-" + renderers[r] + ".jpg";
            render(saved, renderers[r], picture);
            const double changed = differing(plain[r], picture);
            std::printf("[ figures  ] %s by %s: %.0f pixels differ from the plain picture\n", c.shader,
                        renderers[r], changed);
            EXPECT_GT(changed, 200.0) << renderers[r] << ": the shader shows";
        }
    }
}

// The line render through tkrender as users get it, a sketch style, over
// the white background a script gives the review: the hand-drawn and rough
// pencil lines lie along the lines tkrender's hidden-line renderer draws of
// the same review (ImageMagick masks, each dilated by 3 pixels), and those
// lines are drawn.
TEST_F(ScriptProgramMaterials, LineStylesOverAWhiteBackgroundDrawTheHiddenLineRenderersLines)
{
    const std::string paper = Script("paper.lua", R"(
local v = m_state:Plugins():Item(1)
local bg = v:CreateShader(6, 'plain')
bg:Arguments():Item('colour').value = {1, 1, 1}
v:SetBackgroundShader(bg)
)");
    const std::string saved = m_folder + "/paper.tkd";
    Outcome made = Run(m_folder + "/plant.tkd", paper, saved);
    ASSERT_EQ(made.status, 0) << made.err;
    auto output = [&](const std::string &command) {
        std::string out;
        if (FILE *p = popen(command.c_str(), "r")) {
            char buffer[256];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
                out.append(buffer, n);
            pclose(p);
        }
        return out;
    };
    // The dark pixels of the renderer's picture, white on black.
    auto lines = [&](const std::string &renderer) {
        const std::string picture = m_folder + "/" + renderer.substr(renderer.find(':') + 1) + ".jpg",
                          mask = picture + ".png", log = m_folder + "/render.txt";
        const std::string command = m_environment + " '" + TK_RENDER_PROGRAM + "' --rendered --renderer " +
                                    renderer + " --size 320x240 '" + saved + "' '" + picture + "' >'" + log +
                                    "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
        output("convert '" + picture + "' -colorspace Gray -threshold 50% -negate '" + mask + "'");
        return mask;
    };
    auto pixels = [&](const std::string &mask) {
        return std::atof(output("convert '" + mask + "' -format '%[fx:mean*w*h]' info:").c_str());
    };
    // The pixels of a that lie farther than 3 pixels from any of b's.
    auto apart = [&](const std::string &a, const std::string &b) {
        return std::atof(
            output("convert '" + a + "' \\( '" + b +
                   "' -morphology Dilate Disk:3 -negate \\) -compose Multiply -composite -format "
                   "'%[fx:mean*w*h]' info:")
                .c_str());
    };
    const std::string drawn = lines("hidden-line");
    const double drawnPixels = pixels(drawn);
    ASSERT_GT(drawnPixels, 2000.0);
    for (const char *style : {"sketch:hand-drawn", "sketch:rough-pencil"}) {
        SCOPED_TRACE(style);
        const std::string ink = lines(style);
        const double inkPixels = pixels(ink);
        ASSERT_GT(inkPixels, 1000.0) << "dark lines on the white background";
        EXPECT_LE(apart(ink, drawn), 0.05 * inkPixels) << "ink off the hidden-line renderer's lines";
        EXPECT_LE(apart(drawn, ink), 0.15 * drawnPixels) << "lines without ink";
    }
}

// A kit diagnostic raised while a script runs reaches the program's log as
// the session manager tells it, notification 16: a line naming its status,
// module and message number, then the kit's own text, here the name of a
// shader the kit does not have (the shader database's 242).
TEST_F(ScriptProgramMaterials, AKitDiagnosticReachesTheProgramsLogAsTheSessionsNotification)
{
    const std::string log = m_folder + "/kit.log";
    std::filesystem::create_directories(m_folder + "/tarnwick");
    std::ofstream(m_folder + "/tarnwick/settings.ini", std::ios::binary)
        << "[Software\\Tarnwick\\Tarnwick\\4.0\\Log]\n\"Log File\"=text:\"" << log
        << "\"\n\"Enable File\"=int:1\n";
    const std::string script = Script("unknown.lua", R"(
local v = m_state:Plugins():Item(1)
print('made', pcall(function() return v:CreateShader(0, 'no such shader') end))
)");
    Outcome ran = Run(m_folder + "/plant.tkd", script);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out.rfind("made\tfalse", 0), 0u) << ran.out;
    const std::string text = ReadAll(log);
    const std::string told = "KIVO(status[0x12], module[155], code[242]):\n   ";
    const std::size_t at = text.find(told);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string line =
        text.substr(at + told.size(), text.find('\n', at + told.size()) - at - told.size());
    EXPECT_NE(line.find("\"no such shader\""), std::string::npos) << line;
}
