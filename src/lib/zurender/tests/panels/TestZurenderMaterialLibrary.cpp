// Material library files over a real review: a library written by save and
// read back by load, append and merge, damaged and unreadable libraries
// that leave the document's materials as they were, and the save command's
// arming.
#include "../element/VistrelElementTestKit.h"

#include "FuzzSeedFiles.h"
#include "ZurenderTestSupport.h"

#include "app/LcOmMessageBox.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderMaterialLibrary.h"
#include "panels/ZurenderMaterialListHost.h"
#include "resource/LcUResource.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <cstdio>
#include <functional>

using namespace vistreltest;
using Library = ZurenderMaterialLibrary;

namespace
{

// The material list's calls, in order.
struct RecordingHost : ZurenderMaterialListHost
{
    // Each call appends a word and a trailing space, so one string comparison checks which calls
    // came, in what order and with what argument. A load that closes the dialog, empties the list
    // and refreshes it reads "close0 remove refresh0 ".
    std::string calls;
    void RemoveDocumentMaterialsFromList() override { calls += "remove "; }
    void RefreshMaterialList(int rebuild) override { calls += "refresh" + std::to_string(rebuild) + " "; }
    void CloseMaterialEditDialog(int apply) override { calls += "close" + std::to_string(apply) + " "; }
};

// Runs body over a real review in a child, with the module's texts and a
// script that counts message boxes.
std::string RunWithReview(const std::function<std::string(World &, const ScratchDir &, int *boxes)> &body)
{
    // Declared outside the lambda handed to RunWithElement, so the folder exists before body runs
    // and is cleaned up after it has returned.
    ScratchDir scratch;
    return RunWithElement([&] {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives. The
        // application is not deleted here, so both must be static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "zurender_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        LcUResource::AddStrings(W(U16(ZURENDER_PLUGIN_FOLDER)), nullptr, nullptr);
        int boxes = 0;
        // The script answers OK in place of a user, so a command that reports an error does not
        // wait for a click. It captures boxes by reference and must therefore be removed before
        // boxes goes out of scope.
        LcOmMessageBox::SetScript([&](const QString &, unsigned) {
            ++boxes;
            return int(LcUError::eID_OK);
        });
        // The current library is state of the class, not of a world. Clearing it makes every body
        // start with save unarmed.
        Library::ClearCurrentLibraryFile();
        World world;
        const std::string text = body(world, scratch, &boxes);
        LcOmMessageBox::SetScript({});
        return text;
    });
}

void Add(World &world, const char *name, double r, double g, double b)
{
    world.Edit([&](LcOwVistrelElement *e) {
        _LtEntity *entity = MaterialEntity(name, r, g, b);
        e->EditMaterialDict().AddEntity(entity, name);
        // The entity made here is destroyed as soon as the dictionary has taken it in, so later
        // code has to reach the material through the element and not through this pointer.
        LiEntityDestroy(entity);
    });
}

// "name(r g b)" of every material in list order.
std::string Materials(const World &world)
{
    const LcOwVistrelElement *e = world.Element();
    if (!e)
        return "no element";
    std::string text;
    for (int i = 0; i < e->GetNumMaterials(); ++i) {
        LcOwMaterial *m = e->GetMaterial(i);
        // Stays at -1 when the material has no entity or the shader lookup finds nothing. That
        // prints as (-1 -1 -1), which no colour used in these tests can be mistaken for.
        double c[3] = {-1, -1, -1};
        if (_LtShader *shader = m->GetMaterial() ? LiMaterialGetShader(m->GetMaterial(), 0x50001) : nullptr)
            LcOwVistrelElement::GetColour(shader, &c);
        char colour[64];
        // %g drops trailing zeros, so 0.50 prints as 0.5 and 0.0 as 0. The expected texts depend
        // on this form.
        std::snprintf(colour, sizeof colour, "(%g %g %g)", c[0], c[1], c[2]);
        text += (text.empty() ? "" : " ") + Utf8(m->GetWideName()) + colour;
    }
    return text;
}

} // namespace

TEST(ZurenderMaterialLibrary, DefaultLibraryIsTheDocumentsPathWithItsFileNamesExtensionReplaced)
{
    struct Case
    {
        const char *document, *library;
    };
    // An extension starts at the last dot of the file name. A dot in a folder does not count, so
    // /home/a.b/plant gains .tkp; plant.v2.tkd loses just its last part; a leading dot, as in
    // .hidden, belongs to the name. Both slash and backslash end a folder, and an empty path stays
    // empty.
    for (const Case &c :
         {Case{"/home/models/plant.tkd", "/home/models/plant.tkp"},
          Case{"/home/a.b/plant", "/home/a.b/plant.tkp"},
          Case{"/home/a.b/plant.v2.tkd", "/home/a.b/plant.v2.tkp"},
          Case{"C:\\models.old\\plant", "C:\\models.old\\plant.tkp"},
          Case{"C:\\models\\plant.tkd", "C:\\models\\plant.tkp"}, Case{"plant.tkd", "plant.tkp"},
          Case{"/home/.hidden", "/home/.hidden.tkp"}, Case{"", ""}})
        EXPECT_EQ(Library::DefaultLibraryPath(c.document), c.library) << c.document;
}

// A library written by save reads back through load as exactly the
// materials saved, whatever the document held before.
TEST(ZurenderMaterialLibrary, SavedLibraryLoadsBackAsExactlyItsMaterials)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *boxes) {
        Add(world, "Brick", 0.5, 0.25, 0);
        Add(world, "Slate", 0.2, 0.2, 0.3);
        const std::string path = scratch / "walls.tkp";
        std::string out = std::to_string(Library::SaveAs(&world.kernel, &path));
        out += " " + std::to_string(Library::CanSave());
        out += Library::GetCurrentLibraryFile() == path ? " current" : " not current";
        // The saved materials are taken out and a stranger is put in, so the load has to bring
        // back Brick and Slate and also drop Glass. Without this step the check would pass even if
        // load did nothing.
        world.Edit([](LcOwVistrelElement *e) { e->EditMaterialDict().RemoveAllMaterials(); });
        Add(world, "Glass", 0.9, 0.9, 1);
        RecordingHost host;
        const Library::Status loaded = Library::Load(&world.kernel, path, &host);
        out += " | " + std::to_string(loaded) + " " + host.calls + "| " + Materials(world);
        // Without a list to empty, load empties the dictionary itself.
        Add(world, "Glass", 0.9, 0.9, 1);
        const Library::Status again = Library::Load(&world.kernel, path, nullptr);
        out += " | " + std::to_string(again) + " " + Materials(world);
        out += " | boxes " + std::to_string(*boxes);
        return out;
    });
    EXPECT_EQ(text, "0 1 current | 0 close0 remove refresh0 | Brick(0.5 0.25 0) Slate(0.2 0.2 0.3)"
                    " | 0 Brick(0.5 0.25 0) Slate(0.2 0.2 0.3) | boxes 0");
}

// Append takes the union, the dictionary giving a library material whose
// name is taken a name of its own (qualified by the library's file name);
// merge replaces the material of a name and rebuilds the list.
TEST(ZurenderMaterialLibrary, AppendTakesTheUnionAndMergeReplacesByName)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *) {
        Add(world, "Brick", 0.5, 0.25, 0);
        Add(world, "Slate", 0.2, 0.2, 0.3);
        const std::string path = scratch / "walls.tkp";
        Library::SaveAs(&world.kernel, &path);
        world.Edit([](LcOwVistrelElement *e) { e->EditMaterialDict().RemoveAllMaterials(); });
        // The document now covers three cases against the library: Brick is the same in both,
        // Slate shares the name but is red here, and Glass is missing from the library. Append
        // renames even the identical Brick, and leaves the red Slate alone.
        Add(world, "Brick", 0.5, 0.25, 0);
        Add(world, "Slate", 1, 0, 0);
        Add(world, "Glass", 0.9, 0.9, 1);
        RecordingHost host;
        const Library::Status appended = Library::Append(&world.kernel, path, &host);
        std::string out = std::to_string(appended) + " " + host.calls + "| " + Materials(world);
        // Append left five materials behind, so the document is set up afresh for merge, this time
        // without Brick.
        world.Edit([](LcOwVistrelElement *e) { e->EditMaterialDict().RemoveAllMaterials(); });
        Add(world, "Slate", 1, 0, 0);
        Add(world, "Glass", 0.9, 0.9, 1);
        host.calls.clear();
        // Slate turns from (1 0 0) to (0.2 0.2 0.3) and keeps its place, Glass stays, and Brick,
        // whose name was free, comes last under its plain name. The host sees refresh1 here where
        // append gave refresh0.
        const Library::Status merged = Library::Merge(&world.kernel, path, &host);
        out += " || " + std::to_string(merged) + " " + host.calls + "| " + Materials(world);
        return out;
    });
    EXPECT_EQ(text,
              "0 refresh0 | Brick(0.5 0.25 0) Slate(1 0 0) Glass(0.9 0.9 1) Brick (walls.tkp)(0.5 0.25 0)"
              " Slate (walls.tkp)(0.2 0.2 0.3)"
              " || 0 close0 refresh1 | Slate(0.2 0.2 0.3) Glass(0.9 0.9 1) Brick(0.5 0.25 0)");
}

// Libraries come from users: each damaged or unreadable one is reported,
// and load, append and merge leave the document's materials untouched.
TEST(ZurenderMaterialLibrary, DamagedLibrariesAreReportedAndChangeNothing)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *boxes) {
        Add(world, "Brick", 0.5, 0.25, 0);
        Add(world, "Slate", 0.2, 0.2, 0.3);
        const std::string good = scratch / "good.tkp";
        Library::SaveAs(&world.kernel, &good);
        const std::string bytes = FuzzSeedContents(good);
        const std::string before = Materials(world);
        struct Case
        {
            std::string name, contents;
            Library::Status status;
        };
        // The cut-off files are made from a library that was really saved, so they begin with
        // valid bytes. "less one" lacks a single byte and must still be refused.
        std::vector<Case> cases = {{"empty", "", Library::eDAMAGED},
                                   {"garbage", std::string(200, 'q'), Library::eDAMAGED},
                                   {"half", bytes.substr(0, bytes.size() / 2), Library::eDAMAGED},
                                   {"less one", bytes.substr(0, bytes.size() - 1), Library::eDAMAGED},
                                   {"header", bytes.substr(0, 40), Library::eDAMAGED}};
        std::string out;
        for (const Case &c : cases) {
            const std::string path = scratch / (c.name + ".tkp");
            WriteFile(path, c.contents);
            // The three commands share one signature, so a single loop runs each of them on each
            // file, fifteen runs in all.
            for (auto command : {&Library::Load, &Library::Append, &Library::Merge}) {
                RecordingHost host;
                const int before_boxes = *boxes;
                const Library::Status status = command(&world.kernel, path, &host);
                // Text is added just for a run that goes wrong: another status, not exactly one
                // message box, a call to the list, or changed materials. When all runs behave,
                // nothing precedes the "2 2" in the expected text.
                if (status != c.status || *boxes != before_boxes + 1 || !host.calls.empty() ||
                    Materials(world) != before)
                    out += c.name + ":" + std::to_string(status) + " " + host.calls + Materials(world) + "; ";
            }
        }
        // A folder with a library's name exists but cannot be read as a file. It must give the
        // same status as the missing file.
        mkdir((scratch / "folder.tkp").c_str(), 0700);
        for (const std::string &path : {scratch / "missing.tkp", scratch / "folder.tkp"}) {
            const Library::Status status = Library::Load(&world.kernel, path, nullptr);
            out += std::to_string(status) + " ";
        }
        // The undamaged library has to pass the check, or a check that refused everything would
        // satisfy the cases above.
        out += Library::Check(good) == Library::eOK ? "good is good" : "good is damaged";
        out += " | " + Materials(world);
        return out;
    });
    EXPECT_EQ(text, "2 2 good is good | Brick(0.5 0.25 0) Slate(0.2 0.2 0.3)");
}

// Save is offered only once a save-as saved; a cancelled or failed save-as
// leaves it unarmed, and opening another document disarms it.
TEST(ZurenderMaterialLibrary, SaveIsArmedOnlyByASaveAsThatSaved)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *boxes) {
        Add(world, "Brick", 0.5, 0.25, 0);
        std::string out = std::to_string(Library::CanSave());
        // A null path stands for a cancelled save-as. From here the digits come in pairs, status
        // then CanSave: "50" is cancelled and unarmed, "40" failed and unarmed, "01" saved and
        // armed.
        const Library::Status cancelled = Library::SaveAs(&world.kernel, nullptr);
        out += " " + std::to_string(cancelled) + std::to_string(Library::CanSave());
        // The parent folders do not exist, so the file cannot be created.
        const std::string nowhere = scratch / "no/such/folder/walls.tkp";
        const Library::Status failed = Library::SaveAs(&world.kernel, &nowhere);
        out += " " + std::to_string(failed) + std::to_string(Library::CanSave());
        const std::string path = scratch / "walls.tkp";
        const Library::Status saved = Library::SaveAs(&world.kernel, &path);
        out += " " + std::to_string(saved) + std::to_string(Library::CanSave());
        // Save writes the current library again, the old file replaced whole.
        Add(world, "Slate", 0.2, 0.2, 0.3);
        const Library::Status resaved = Library::Save(&world.kernel);
        out += " " + std::to_string(resaved);
        world.Edit([](LcOwVistrelElement *e) { e->EditMaterialDict().RemoveAllMaterials(); });
        // Slate was added after the save-as, so finding it after this load shows that Save wrote
        // the file anew to the remembered path.
        Library::Load(&world.kernel, path, nullptr);
        out += " " + Materials(world);
        Library::ClearCurrentLibraryFile();
        out += " " + std::to_string(Library::CanSave()) + " boxes " + std::to_string(*boxes);
        return out;
    });
    EXPECT_EQ(text, "0 50 40 01 0 Brick(0.5 0.25 0) Slate(0.2 0.2 0.3) 0 boxes 1");
}

TEST(ZurenderMaterialLibrary, WithoutAMaterialsElementNothingIsReadOrWritten)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *) {
        const std::string path = scratch / "walls.tkp";
        // No material is added in this test, and the file is present but is no library. All three
        // commands answer 1, as SaveAs does below, so the result comes from the document and not
        // from the file's contents.
        WriteFile(path, "anything");
        RecordingHost host;
        std::string out;
        for (auto command : {&Library::Load, &Library::Append, &Library::Merge}) {
            const Library::Status status = command(&world.kernel, path, &host);
            out += std::to_string(status) + " ";
        }
        const std::string other = scratch / "other.tkp";
        const Library::Status saved = Library::SaveAs(&world.kernel, &other);
        out += std::to_string(saved);
        out += IsFile(other) ? " written" : " not written";
        out += " [" + host.calls + "]";
        return out;
    });
    EXPECT_EQ(text, "1 1 1 1 not written []");
}

// A load is one undo step: undoing it gives the document its materials
// back.
TEST(ZurenderMaterialLibrary, LoadIsOneUndoStep)
{
    const std::string text = RunWithReview([](World &world, const ScratchDir &scratch, int *) {
        Add(world, "Brick", 0.5, 0.25, 0);
        const std::string path = scratch / "walls.tkp";
        Library::SaveAs(&world.kernel, &path);
        world.Edit([](LcOwVistrelElement *e) { e->EditMaterialDict().RemoveAllMaterials(); });
        Add(world, "Glass", 0.9, 0.9, 1);
        // Drops the steps left by the setup edits, so the next step to undo can only come from the
        // load.
        world.kernel.ClearUndo();
        Library::Load(&world.kernel, path, nullptr);
        std::string out = Materials(world);
        LcUWideStringBuffer step;
        world.kernel.GetNextUndo(&step);
        out += " [" + Utf8(step.GetString()) + "] ";
        // One undo must both remove Brick and bring Glass back. If load emptied and filled the
        // dictionary in separate steps, a single undo would stop halfway.
        const int undone = world.kernel.Undo();
        out += std::to_string(undone) + " " + Materials(world);
        return out;
    });
    EXPECT_EQ(text, "Brick(0.5 0.25 0) [Load Material Library] 1 Glass(0.9 0.9 1)");
}
