// Where the runtime finds the files that shaders name: the order of the
// places it looks, names that would climb out of them, the placeholder for
// a name the user declined to locate, and textures beside a document read
// from a loopback web server.
#include "RuntimeTestWorld.h"

#include "LoopbackHttpServer.h"
#include "runtime/ZurenderFileNames.h"

#include <fstream>
#include <sstream>

using runtimetest::Locator;
using runtimetest::RecordingAccess;
using runtimetest::RunWithRuntime;
using runtimetest::SearchFolders;

namespace
{

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void MakeFile(const std::string &path, const std::string &text)
{
    std::system(("mkdir -p \"$(dirname '" + path + "')\"").c_str());
    WriteFile(path, text);
}

// "<found or -> <reference> <result>", the scratch folder's path shown as "~".
std::string Resolve(ZurenderRuntime *runtime, const ScratchDir &scratch, const std::string &name,
                    int type = 1)
{
    std::string resolved, reference;
    const int result = runtime->ResolveFileNameUTF8(name, type, &resolved, &reference);
    auto shorten = [&](std::string text) {
        for (size_t at; (at = text.find(scratch.Path())) != std::string::npos;)
            text.replace(at, scratch.Path().size(), "~");
        return text;
    };
    return shorten(resolved.empty() ? "-" : resolved) + " " + shorten(reference) + " " +
           std::to_string(result);
}

} // namespace

// The places in order: an absolute name that exists, the data library,
// beside the document, the user's and machine's module folders, the
// document's maps folder by base name (which also re-points an absolute
// name), and names from other systems normalised first.
TEST(ZurenderRuntimeResolveTest, ThePlacesAreSearchedInOrder)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        for (const std::string &path :
             {docs + "/wood.jpg", folders.user + "/wood.jpg", docs + "/plant_Vistrel_Maps/wood.jpg",
              folders.user + "/user.jpg", folders.local + "/machine.jpg",
              docs + "/plant_Vistrel_Maps/maps.jpg", folders.library + "/library.jpg", docs + "/library.jpg",
              docs + "/sub/deep/bark.jpg", scratch / "abs/here.jpg", scratch / "secret.jpg"})
            MakeFile(path, "x");
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
        std::string text;
        for (const std::string &name :
             {std::string("wood.jpg"), std::string("user.jpg"), std::string("machine.jpg"),
              std::string("maps.jpg"), std::string("library.jpg"), std::string("sub\\\\deep\\bark.jpg"),
              std::string("sub//deep/bark.jpg"), scratch / "abs//here.jpg", scratch / "moved/maps.jpg",
              std::string("C:\\textures\\\\maps.jpg")})
            text += Resolve(&runtime, scratch, name) + "\n";
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "~/docs/wood.jpg wood.jpg 1\n"
                      "~/share/tarnwick/Vistrel/user.jpg user.jpg 1\n"
                      "~/machine/tarnwick/Vistrel/machine.jpg machine.jpg 1\n"
                      "~/docs/plant_Vistrel_Maps/maps.jpg maps.jpg 1\n"
                      "~/app/Vistrel/kivo/tessaly_data/library.jpg library.jpg 1\n"
                      "~/docs/sub/deep/bark.jpg sub\\\\deep\\bark.jpg 1\n"
                      "~/docs/sub/deep/bark.jpg sub//deep/bark.jpg 1\n"
                      "~/abs/here.jpg ~/abs//here.jpg 1\n"
                      "~/docs/plant_Vistrel_Maps/maps.jpg ~/docs/plant_Vistrel_Maps/maps.jpg 1\n"
                      // A drive path from another system: found by its base name.
                      "~/docs/plant_Vistrel_Maps/maps.jpg C:\\textures\\\\maps.jpg 1\n");
}

// A name that climbs out of the document's folder is not looked for
// there, nor any path above a search folder: only the placeholder comes
// back once the user declines. Every existence test lies below a root.
TEST(ZurenderRuntimeResolveTest, NamesThatClimbOutOfTheirFolderAreNotLookedFor)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        MakeFile(scratch / "secret.jpg", "x");
        MakeFile(docs + "/plant_Vistrel_Maps/ok.jpg", "x");
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        RecordingAccess access;
        runtime.SetFileAccess(&access);
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(docs + "/plant.tkd", "");
        std::string text;
        for (const char *name : {"../secret.jpg", "..\\..\\secret.jpg", "a/../../secret.jpg"}) {
            std::string resolved, reference;
            runtime.ResolveFileNameUTF8(name, 1, &resolved, &reference);
            text += ZurenderFileNames::BaseName(resolved) + " ";
        }
        for (const std::string &entry : access.With("exists ")) {
            const std::string path = entry.substr(7);
            const bool below = path.rfind(docs + "/", 0) == 0 || path.rfind(folders.user + "/", 0) == 0 ||
                               path.rfind(folders.local + "/", 0) == 0 ||
                               path.rfind(folders.library + "/", 0) == 0;
            if (!below)
                text += "outside: " + entry + " ";
        }
        text += std::to_string(access.With("fetch ").size());
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "Missing.bmp Missing.bmp Missing.bmp 0");
}

// Declining to locate a file gives the placeholder at once on every later
// request for that document and name, without asking again, until the
// scene is cleared; a kind that takes no placeholder gets no answer, and
// other names are still asked for.
TEST(ZurenderRuntimeResolveTest, ADeclinedNameIsMissingUntilTheSceneIsCleared)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(scratch / "docs/plant.tkd", "");
        std::string text;
        auto ask = [&](const char *name, int type) {
            std::string resolved, reference;
            const int result = runtime.ResolveFileNameUTF8(name, type, &resolved, &reference);
            text += ZurenderFileNames::BaseName(resolved) + ":" + std::to_string(result) + ":" +
                    std::to_string(locator.asked) + " ";
        };
        ask("gone.jpg", 1);
        ask("gone.jpg", 1);
        ask("gone.ies", 2);
        ask("gone.jpg", ZurenderRuntime::kFileNoPlaceholder);
        ask("gone.dat", 3);
        text += std::to_string(runtime.GetNumMissingNames()) + " | ";
        // Another document: asked again.
        runtime.SetDocumentOverride(scratch / "docs/other.tkd", "");
        ask("gone.jpg", 1);
        runtime.SetDocumentOverride(scratch / "docs/plant.tkd", "");
        // The scene cleared: the user is asked again.
        world.kernel.SetRootPartition(nullptr);
        runtime.Notify(ZurenderRuntime::kSceneChangedPart, LcOpState::eACCESS_NOTIFY);
        text += std::to_string(runtime.GetNumMissingNames()) + " ";
        ask("gone.jpg", 1);
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "Missing.bmp:1:1 Missing.bmp:1:1 Missing.bmp:1:2 :0:2 :0:3 2 | Missing.bmp:1:4 0 "
                      "Missing.bmp:1:5 ");
}

// A file the user locates is remembered for that document and name: the
// next request takes it without asking.
TEST(ZurenderRuntimeResolveTest, ALocatedFileIsRemembered)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        MakeFile(scratch / "found/wood.jpg", "x");
        vistreltest::World world;
        Locator locator;
        locator.status = LcOpPlugin::eXREF_RESOLVED;
        locator.located = scratch / "found/wood.jpg";
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        runtime.SetDocumentOverride(scratch / "docs/plant.tkd", "");
        std::string text = Resolve(&runtime, scratch, "wood.jpg");
        text += " " + std::to_string(locator.asked) + "\n";
        text += Resolve(&runtime, scratch, "wood.jpg");
        text += " " + std::to_string(locator.asked) + " " + std::to_string(runtime.GetNumCachedNames());
        runtime.Deactivate();
        return text;
    });
    EXPECT_EQ(answer, "~/found/wood.jpg ~/found/wood.jpg 1 1\n~/found/wood.jpg ~/found/wood.jpg 1 1 1");
}

// A document read from a web server: a relative texture is fetched from
// beside it, an absolute one from its maps folder; names with ".." are not
// asked of the server, and neither are other schemes.
TEST(ZurenderRuntimeResolveTest, TexturesBesideAWebDocumentAreFetched)
{
    const std::string answer = RunWithRuntime([] {
        ScratchDir scratch;
        SearchFolders folders(scratch);
        LcUFileURL::SetRemoteEnabled(1);
        // The requests the server saw; declared before the server, so that
        // they outlive its threads, which log until it has stopped.
        std::vector<std::string> paths;
        std::mutex lock;
        LoopbackHttpServer server("document");
        server.Raw().set_logger([&](const httplib::Request &request, const httplib::Response &) {
            std::lock_guard<std::mutex> hold(lock);
            paths.push_back(request.path);
        });
        server.Raw().Get("/docs/wood.jpg", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("wood bytes", "image/jpeg");
        });
        server.Raw().Get("/docs/plant_Vistrel_Maps/brick.jpg",
                         [](const httplib::Request &, httplib::Response &res) {
                             res.set_content("brick bytes", "image/jpeg");
                         });
        // Redirects: to another scheme (refused by the fetcher) and within
        // the server (followed).
        server.Raw().Get("/docs/away.jpg", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Raw().Get("/docs/ftp.jpg", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("ftp://127.0.0.1/wood.jpg");
        });
        server.Raw().Get("/docs/hop.jpg", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/docs/wood.jpg");
        });
        server.Raw().Get("/docs/tex/oak.jpg", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("oak bytes", "image/jpeg");
        });
        if (!server.Start())
            return std::string("no server");
        vistreltest::World world;
        Locator locator;
        locator.Install();
        ZurenderRuntime runtime;
        runtime.Activate(&world.kernel);
        // Saved as /home/someone/models/plant.tkd before it went to the server.
        runtime.SetDocumentOverride(server.Url("/docs/plant.tkd"), "/home/someone/models/plant.tkd");
        std::string text;
        for (const char *name :
             {"wood.jpg", "/home/someone/brick.jpg", "/home/someone/models/tex/oak.jpg", "hop.jpg"}) {
            std::string resolved, reference;
            const int result = runtime.ResolveFileNameUTF8(name, 1, &resolved, &reference);
            text += std::to_string(result) + " " + ReadAll(resolved) + " " +
                    reference.substr(reference.find("/docs/")) + "\n";
        }
        for (const char *name : {"../private/key.jpg", "sub/%2e%2e/%2e%2e/key.jpg", "file:///etc/passwd",
                                 "ftp://127.0.0.1/x.jpg", "away.jpg", "ftp.jpg"}) {
            std::string resolved, reference;
            runtime.ResolveFileNameUTF8(name, 1, &resolved, &reference);
            text += ZurenderFileNames::BaseName(resolved) + " ";
        }
        runtime.Deactivate();
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string &path : paths)
            if (path.find("key") != std::string::npos || path.find("passwd") != std::string::npos)
                text += "asked " + path + " ";
        return text;
    });
    EXPECT_EQ(answer, "1 wood bytes /docs/wood.jpg\n1 brick bytes /docs/plant_Vistrel_Maps/brick.jpg\n"
                      "1 oak bytes /docs/tex/oak.jpg\n1 wood bytes /docs/hop.jpg\n"
                      "Missing.bmp Missing.bmp Missing.bmp Missing.bmp Missing.bmp Missing.bmp ");
}
