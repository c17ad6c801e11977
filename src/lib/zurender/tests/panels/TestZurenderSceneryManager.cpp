// The scenery page's manager over a real review: a second background
// replaces the first in the list and in the document, each change one
// kernel edit with its own title; the entity the list holds already
// changes nothing; deleting the foreground's entry deletes the foreground
// element; the document's background comes into the list without an edit.
#include "../element/VistrelElementTestKit.h"

#include "ZurenderTestSupport.h"

#include "element/LcOwForegroundElement.h"
#include "panels/ZurenderSceneryManager.h"
#include "resource/LcUResource.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include "Utils/LfEntityHelpers.h"

#include <QCoreApplication>

using namespace vistreltest;

namespace
{
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// The shader handle is destroyed as soon as the entity has been made from it, so callers are left
// with one thing to release: the returned entity, which the tests pass to LiEntityDestroy.
_LtEntity *PlainBackground(const char *name, double r, double g, double b)
{
    LtShader shader = LiShaderCreate(0x50007, "plain");
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = r;
    colour.value.v[1] = g;
    colour.value.v[2] = b;
    LiShaderSetArg(shader, "colour", &colour);
    _LtEntity *background = LiEntityCreateBackground(name, shader);
    LiShaderDestroy(shader);
    return background;
}

// The document's background colour as "r g b", or "none".
std::string DocumentBackground(World &world)
{
    // A document without the element and an element with an empty background both read as "none".
    const LcOwVistrelElement *element = world.Element();
    if (!element || element->GetBackground().IsEmpty())
        return "none";
    // Starting at -1, outside the 0 to 1 components the tests use, makes a component that was
    // never written show up in the text.
    double c[3] = {-1, -1, -1};
    if (!LcOwVistrelElement::GetColour(const_cast<LcOwShaderEntity &>(element->GetBackground()).GetEntity(0),
                                       &c))
        return "unreadable";
    char text[64];
    // With %g whole values lose their decimals, so 1.0, 0.0, 0.0 reads "1 0 0", the form the
    // expected strings rely on.
    std::snprintf(text, sizeof text, "%g %g %g", c[0], c[1], c[2]);
    return text;
}

// The names of the list's entries of a kit type.
std::string Entries(ZurenderSceneryManager &manager, unsigned type)
{
    // Names keep the directory's own order and are joined by a bare comma; no match gives an empty
    // string, which the tests print as "[]". They pass 19 for backgrounds and 18 for foregrounds.
    std::string names;
    for (_LtEntity *e : LfEntityChildren(manager.GetList().GetDirectory()))
        if (LiEntityGetType(e, nullptr) == type)
            names += (names.empty() ? "" : ",") + LfEntityName(e);
    return names;
}

// Reads the title of the step that the next Undo would take back, without undoing it. With no step
// left it gives an empty string, printed as "()".
std::string NextUndo(World &world)
{
    LcUWideStringBuffer step;
    world.kernel.GetNextUndo(&step);
    return step.IsNull() ? "" : Utf8(step.GetString());
}

// Sets up a world, a session and a manager bound to both, then hands world and manager to the
// body. The body reports by returning text, which each test compares as a whole, so the order in
// which it appends results is part of the expectation.
std::string RunWithSceneryPage(const std::function<std::string(World &, ZurenderSceneryManager &)> &body)
{
    return RunWithElement([&] {
        // QCoreApplication keeps referring to argc and argv for as long as it exists, and it is
        // not deleted here, so they have to be static.
        static int argc = 1;
        static char name[] = "zurender_tests";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        LcUResource::AddStrings(W(U16(ZURENDER_PLUGIN_FOLDER)), nullptr, nullptr);
        LcOwForegroundElement::Initialise();
        std::string text;
        {
            // The inner block destroys the manager, session, facade and world, in that order,
            // before the foreground element is terminated; the result text is declared outside so
            // that it survives them.
            World world;
            ZurenderStateFacade facade;
            ZurenderSession session(nullptr, &facade);
            _LtEntity *root = session.GetLtSession();
            _LtEntity *directory = LiEntityCreateDirectory("Empty Effects Entity", kEvery);
            LiEntitySetEntity(root, directory, nullptr, 0x30000);
            ZurenderSceneryManager manager;
            manager.GetList().SetContext(&facade, root, directory);
            manager.SetListDirectory(directory);
            manager.SetState(&world.kernel);
            // Discards any step recorded during setup, so the first title a body sees comes from
            // its own edits.
            world.kernel.ClearUndo();
            text = body(world, manager);
        }
        LcOwForegroundElement::Terminate();
        return text;
    });
}
} // namespace

TEST(ZurenderSceneryManager, ASecondBackgroundReplacesTheFirstEachAnEditOfItsOwn)
{
    const std::string text = RunWithSceneryPage([](World &world, ZurenderSceneryManager &manager) {
        _LtEntity *red = PlainBackground("red", 1, 0, 0), *blue = PlainBackground("blue", 0, 0, 1);
        _LtEntity *directory = manager.GetListDirectory();
        // The returned code goes into the text: 0 for a background that was taken, 2 for the
        // material refused at the end.
        std::string out = std::to_string(manager.OnAddEntity(directory, red));
        out += " [" + Entries(manager, 19) + "] " + DocumentBackground(world) + " (" + NextUndo(world) + ")";
        out += " " + std::to_string(manager.OnAddEntity(directory, blue));
        out += " [" + Entries(manager, 19) + "] " + DocumentBackground(world);
        // The entity the list holds already: nothing is removed or added.
        _LtEntity *held = manager.GetList().FindByName("blue");
        manager.ShowBackground(held);
        // Compares pointers, not names, so an entry swapped for a new one also called "blue" would
        // give 0.
        out += " same " + std::to_string(manager.GetList().FindByName("blue") == held);
        // One undo step each, and nothing before them.
        out += " steps";
        // Three rounds for two edits: the titles read are "Set Background", "Set Background" and
        // then an empty one, which also proves that ShowBackground on the held entry recorded no
        // step.
        for (int i = 0; i < 3; ++i) {
            out += " (" + NextUndo(world) + ")";
            world.kernel.Undo();
        }
        // Another kind is refused.
        _LtEntity *material = LiEntityCreateMaterial("not a background", LiMaterialCreate());
        out += " other " + std::to_string(manager.OnAddEntity(directory, material));
        LiEntityDestroy(material);
        LiEntityDestroy(red);
        LiEntityDestroy(blue);
        return out;
    });
    EXPECT_EQ(text, "0 [red] 1 0 0 (Set Background) 0 [blue] 0 0 1 same 1 steps (Set Background) (Set "
                    "Background) () other 2");
}

TEST(ZurenderSceneryManager, DeletingTheForegroundEntryDeletesTheForegroundElement)
{
    const std::string text = RunWithSceneryPage([](World &world, ZurenderSceneryManager &manager) {
        LtShader shader = LiShaderCreate(0x50006, "fog");
        _LtEntity *fog = LiEntityCreateForeground("fog", shader);
        LiShaderDestroy(shader);
        const LcOpState *state = &world.kernel;
        std::string out = std::to_string(manager.OnAddEntity(manager.GetListDirectory(), fog));
        out += " [" + Entries(manager, 18) + "] element " +
               std::to_string(state->GetElement(LcOwForegroundElement::GetClassIndex()) != nullptr) + " (" +
               NextUndo(world) + ")";
        _LtEntity *entry = manager.GetList().FindByName("fog");
        // Only the bit of value 2 is kept from the result, so the expected 0 says nothing about
        // the other bits.
        out += " delete " + std::to_string(manager.OnDeleteEntity(entry) & 2);
        out += " [" + Entries(manager, 18) + "] element " +
               std::to_string(state->GetElement(LcOwForegroundElement::GetClassIndex()) != nullptr) + " (" +
               NextUndo(world) + ")";
        // Deletion and addition are separate steps: the first undo takes back "Remove Foreground"
        // and exposes "Set Foreground", the second leaves nothing to undo.
        world.kernel.Undo();
        out += " then (" + NextUndo(world) + ")";
        world.kernel.Undo();
        out += " (" + NextUndo(world) + ")";
        LiEntityDestroy(fog);
        return out;
    });
    EXPECT_EQ(text, "0 [fog] element 1 (Set Foreground) delete 0 [] element 0 (Remove Foreground) then (Set "
                    "Foreground) ()");
}

TEST(ZurenderSceneryManager, TheDocumentsBackgroundComesIntoTheListWithoutAnEdit)
{
    const std::string text = RunWithSceneryPage([](World &world, ZurenderSceneryManager &manager) {
        _LtEntity *green = PlainBackground("green", 0, 1, 0);
        // This edit bypasses the manager, so the list is brought up to date by the explicit
        // RefreshBackground that follows. Clearing the undo steps in between makes the empty title
        // afterwards evidence that the refresh itself recorded nothing.
        LcOwVistrelElement::DeltaChangeBackground(&world.kernel, green);
        LiEntityDestroy(green);
        world.kernel.ClearUndo();
        manager.RefreshBackground();
        std::string out = "[" + Entries(manager, 19) + "] " + DocumentBackground(world);
        out += " (" + NextUndo(world) + ")";
        // While the manager edits the document, a refresh is not taken.
        manager.BeginDocumentEdit(1);
        // A null entity takes the background out of the document, leaving the list's "green" entry
        // stale.
        LcOwVistrelElement::DeltaChangeBackground(&world.kernel, nullptr);
        manager.RefreshBackground();
        manager.BeginDocumentEdit(0);
        // The refresh made during the edit is dropped, not postponed: after the edit has ended the
        // list still shows "green", and it empties only with the next RefreshBackground.
        out += " [" + Entries(manager, 19) + "]";
        manager.RefreshBackground();
        out += " [" + Entries(manager, 19) + "]";
        return out;
    });
    EXPECT_EQ(text, "[green] 0 1 0 () [green] []");
}
