// A publish's maps folder: the images the module's materials name copied
// beside the published document under their base names, nothing left for a
// model without images, nothing copied from outside the document's folder
// and the module's folders, and equal base names kept apart.
#include "RuntimeTestWorld.h"

#include "TkTestCommandOutput.h"
#include "runtime/ZurenderFileNames.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <dirent.h>

#include <fstream>
#include <set>
#include <sstream>

using runtimetest::Locator;
using runtimetest::RecordingAccess;
using runtimetest::RunWithRuntime;
using runtimetest::SearchFolders;

namespace
{

// A material whose colour is an image of that file name.
LcOaVistrelMaterial Image(const std::string &file)
{
    LcOaVistrelMaterial description;
    auto *image = new LcOaShader;
    image->SetName("wrapped image");
    image->AddStringArg("file name", W(U16(file)));
    description.SetShader(LcOaVistrelMaterial::eCOLOR, image);
    return description;
}

// The files of a folder, sorted; "(none)" when the folder is missing.
std::string Listing(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return "(none)";
    std::set<std::string> names;
    while (dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.insert(entry->d_name);
    closedir(dir);
    std::string text;
    for (const std::string &name : names)
        text += name + ";";
    return text;
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Materials named by their files, added to the world's element on a, b, c
// in turn; the number of materials the element then holds.
int AddMaterials(vistreltest::World *world, const std::vector<std::string> &files)
{
    world->Edit([&](LcOwVistrelElement *e) {
        const LcOaPathLink *links[] = {world->model.Link(world->model.m_a),
                                       world->model.Link(world->model.m_b),
                                       world->model.Link(world->model.m_c)};
        for (size_t i = 0; i < files.size(); ++i)
            e->AddTKUserMaterial(links[i % 3], W(U16("M" + std::to_string(i))), Image(files[i]));
    });
    return world->Element() ? world->Element()->GetNumMaterials() : 0;
}

} // namespace

TEST(ZurenderRuntimePublishTest, TheImagesOfAPublishGoIntoTheMapsFolder)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        std::system(("mkdir -p '" + docs + "/tex' '" + (scratch / "out") + "' && cd '" + docs +
                     "' && convert -size 16x8 xc:red tex/brick.png && convert -size 8x8 xc:blue wood.png")
                        .c_str());
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
        AddMaterials(&world, {"tex\\brick.png", "wood.png"});
        const int copied = runtime.PublishMaps(scratch / "out/plant.tkd");
        const std::string maps = scratch / "out/plant_Vistrel_Maps";
        std::string text = std::to_string(copied) + " " + Listing(maps) + " ";
        text +=
            TkTestCommandOutput("identify -format '%w×%h ' '" + maps + "/brick.png' '" + maps + "/wood.png'");
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "2 brick.png;wood.png; 16×8 8×8 ");
}

TEST(ZurenderRuntimePublishTest, AModelWithoutImagesLeavesNoMapsFolder)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        std::system(("mkdir -p '" + (scratch / "out") + "'").c_str());
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(scratch / "docs/plant.tkd", "");
        world.Edit([&](LcOwVistrelElement *e) {
            e->AddTKUserMaterial(world.model.Link(world.model.m_a), W(u"Red"), vistreltest::Plain(1, 0, 0));
        });
        const int copied = runtime.PublishMaps(scratch / "out/plant.tkd");
        std::string text = std::to_string(copied) + " " + Listing(scratch / "out/plant_Vistrel_Maps") + " ";
        // An image that cannot be found is not copied either.
        AddMaterials(&world, {"nowhere.png"});
        text += std::to_string(runtime.PublishMaps(scratch / "out/plant.tkd")) + " " +
                Listing(scratch / "out/plant_Vistrel_Maps");
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "0 (none) 0 (none)");
}

// A received document may name any file on the machine: only files below
// its own folder, the data library and the module's folders are copied,
// and none from a hidden folder below them.
TEST(ZurenderRuntimePublishTest, FilesOutsideTheDocumentsFoldersAreNotCopied)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        std::system(
            ("mkdir -p '" + docs + "' '" + (scratch / "out") + "' '" + (scratch / "private") + "'").c_str());
        WriteFile(scratch / "private/key.png", "secret");
        WriteFile(folders.user + "/user.png", "user");
        std::system(("mkdir -p '" + docs + "/.ssh'").c_str());
        WriteFile(docs + "/.ssh/id.png", "key");
        WriteFile(docs + "/.hidden.png", "hidden");
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        RecordingAccess access;
        runtime.SetFileAccess(&access);
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
        const int materials =
            AddMaterials(&world, {"/etc/passwd", scratch / "private/key.png", "../private/key.png",
                                  ".ssh/id.png", docs + "/.hidden.png", "user.png"});
        const int copied = runtime.PublishMaps(scratch / "out/plant.tkd");
        std::string text = std::to_string(materials) + " " + std::to_string(copied) + " " +
                           Listing(scratch / "out/plant_Vistrel_Maps") + " " +
                           std::to_string(access.With("copy ").size());
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "6 1 user.png; 1");
}

// Two files of one base name: the second copy is "wood (1).png", each with
// its own contents; one file named twice is copied once.
TEST(ZurenderRuntimePublishTest, EqualBaseNamesAreKeptApart)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        std::system(("mkdir -p '" + docs + "/a' '" + docs + "/b' '" + (scratch / "out") + "'").c_str());
        WriteFile(docs + "/a/wood.png", "first");
        WriteFile(docs + "/b/wood.png", "second");
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
        AddMaterials(&world, {"a/wood.png", "b/wood.png", "a//wood.png"});
        const int copied = runtime.PublishMaps(scratch / "out/plant.tkd");
        const std::string maps = scratch / "out/plant_Vistrel_Maps";
        const std::string text = std::to_string(copied) + " " + Listing(maps) + " " +
                                 ReadAll(maps + "/wood.png") + " " + ReadAll(maps + "/wood (1).png");
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "2 wood (1).png;wood.png; first second");
}
