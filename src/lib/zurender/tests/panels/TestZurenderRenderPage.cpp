// The render page's manager over a real review: a dropped style replaces
// the one shown and becomes the review's, the exposure box is one kernel
// edit that leaves the list as it was, removing the style leaves the box
// at the element's flag, and undo gives each step back.
#include "lisesman.h"
#include "lishader.h"
#include "liitface.h"
#include "sn_api.h"

#include "../element/VistrelElementTestKit.h"
#include "ZurenderTestSupport.h"

#include "element/LcOwRenderStyleElement.h"
#include "panels/ZurenderEditLightDialog.h"
#include "panels/ZurenderRenderManager.h"
#include "resource/LcUResource.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "state/LcOpAutoLock.h"
#include "Utils/LfEntityHelpers.h"

#include <QApplication>
#include <QCheckBox>

#include <string>

using namespace vistreltest;

namespace
{
// A number in the shape of a pointer: it may be passed on as a mask but must not be dereferenced.
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// The caller owns the returned style and has to destroy it; adding it to a manager does not change
// that.
_LtEntity *Style(const char *name, const char *shader)
{
    return LiEntityCreateRenderStyle(name, LiInterfaceCreate(0x8C0001, shader));
}

// A null entity, an answer with the bit of value 2 set and a null string all read as "none", so
// callers can pass on whatever they were given.
std::string NameOf(_LtEntity *entity)
{
    LtData d{};
    if (!entity || (LiEntityGetVariable(entity, 0x8001, &d) & 2) || !d.value.str)
        return "none";
    return d.value.str;
}

const LcOwRenderStyleElement *Element(LcOpState *state)
{
    return LcOpElementT<LcOwRenderStyleElement, LcOpElement>::Get(static_cast<const LcOpState *>(state));
}

// "list: names | style: shader | exposure: flag | box: state".
std::string Show(ZurenderRenderManager &manager, LcOpState *state, QCheckBox &box)
{
    // The names are not sorted, unlike in a list that may hold many: the list is expected to hold
    // one style at most, and a second name would show at once.
    std::string text = "list:";
    for (_LtEntity *entry : LfEntityChildren(manager.GetList().GetDirectory()))
        text += " " + NameOf(entry);
    const LcOwRenderStyleElement *e = Element(state);
    text += " | style: ";
    text += e ? NameOf(const_cast<LcOwRenderStyleElement *>(e)->Get()) : "none";
    // -1 marks a missing element, which would otherwise look like an exposure that is switched
    // off.
    text += " | exposure: " + std::to_string(e ? e->GetAutoExposure() : -1);
    text += std::string(" | box: ") + (box.isChecked() ? "1" : "0");
    return text;
}

// Reads the name of the step that the next Undo would take back, without taking it. With no step
// left the name is empty.
std::string NextUndo(World &world)
{
    LcUWideStringBuffer step;
    world.kernel.GetNextUndo(&step);
    return Utf8(step.GetString());
}
} // namespace

TEST(ZurenderRenderPage, StylesReplaceEachOtherTheBoxIsOneEditAndUndoGivesEachStepBack)
{
    const std::string text = RunWithElement([] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "render page";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        LcUResource::AddStrings(W(U16(ZURENDER_PLUGIN_FOLDER)), nullptr, nullptr);
        LcOwRenderStyleElement::Initialise();
        std::string out;
        {
            // The inner blocks fix the order of teardown: the manager goes first, then the
            // directory, the session and the world, and only then is the element class terminated.
            World world;
            LcOpState *state = &world.kernel;
            ZurenderStateFacade facade;
            ZurenderSession session(nullptr, &facade);
            _LtEntity *root = session.GetLtSession();
            _LtEntity *directory = LiEntityCreateDirectory("Empty Render Entity", kEvery);
            // The directory has to hang below the session's root before the list is given both as
            // its context.
            LiEntitySetEntity(root, directory, nullptr, 0x30000);
            QCheckBox box;
            {
                ZurenderRenderManager manager;
                manager.SetState(state);
                manager.GetList().SetContext(&facade, root, directory);
                manager.SetExposureBox(&box);
                _LtEntity *photo = Style("Photo", "photorealistic");
                _LtEntity *flat = Style("Flat", "simple shaded");
                // Earlier steps are forgotten, so the name read after the first drop can only come
                // from that drop.
                world.kernel.ClearUndo();
                // Each step first, then what it left (operands of one
                // expression have no order).
                const unsigned first = manager.OnAddEntity(directory, photo);
                out += "drop " + std::to_string(first) + " [" + NextUndo(world) + "] ";
                out += Show(manager, state, box) + "\n";
                // The second drop must leave Flat alone in the list, with Photo gone from both
                // list and document.
                const unsigned second = manager.OnAddEntity(directory, flat);
                out += "drop " + std::to_string(second) + " " + Show(manager, state, box) + "\n";
                // The directory serves as an entity that is no render style. The answer is 2
                // instead of 0, and no undo step may result, or the three undos below would end
                // one step short of Photo.
                const unsigned refused = manager.OnAddEntity(directory, directory);
                out += "not a style " + std::to_string(refused) + "\n";
                // The entry's address is kept so that the check after the toggle can tell an
                // untouched list from one that was emptied and filled again under the same name.
                _LtEntity *entry = manager.FindCurrentStyle();
                // The handler takes no argument, so the box must already be in its new state when
                // it is called.
                box.setChecked(true);
                manager.OnExposureToggled();
                out += "box [" + NextUndo(world) + "] " + Show(manager, state, box);
                out += " same entry " + std::to_string(manager.FindCurrentStyle() == entry) + "\n";
                // The user takes the entry out: the manager hears of it
                // while it still lives.
                manager.OnListEntityRemoved(entry);
                // The order matters: the manager is told while the entry is still valid, and only
                // then does the list let it go. Afterwards the style is none but the exposure
                // stays 1, because the flag belongs to the element and not to the style.
                manager.GetList().RemoveByName("Flat");
                out += "removed [" + NextUndo(world) + "] ";
                out += Show(manager, state, box) + "\n";
                // Undo: the style comes back, then the exposure goes, then
                // the first drop's style returns.
                for (int i = 0; i < 3; ++i) {
                    // Four steps are on the stack: Photo, Flat, the box and the clearing. Three
                    // undos take back the last three in reverse, so Flat returns with exposure 1,
                    // then exposure falls to 0, then Photo returns.
                    world.kernel.Undo();
                    // The list and the box are brought in line with the document before they are
                    // shown, so each line compares all of them after the same step.
                    manager.RefreshFromDocument();
                    out += "undo " + Show(manager, state, box) + "\n";
                }
                // Both styles still belong to the test after the drops, so it frees them itself.
                LiEntityDestroy(photo);
                LiEntityDestroy(flat);
            }
            // The list's context refers to this directory, so it is destroyed only after the
            // manager holding the list is gone.
            LiEntityDestroy(directory);
        }
        LcOwRenderStyleElement::Terminate();
        return out;
    });
    EXPECT_EQ(text, "drop 0 [Set Render Style] list: Photo | style: Photo | exposure: 0 | box: 0\n"
                    "drop 0 list: Flat | style: Flat | exposure: 0 | box: 0\n"
                    "not a style 2\n"
                    "box [Switch Automatic Exposure] list: Flat | style: Flat | exposure: 1 | box: 1 "
                    "same entry 1\n"
                    "removed [Clear Render Style] list: | style: none | exposure: 1 | box: 1\n"
                    "undo list: Flat | style: Flat | exposure: 1 | box: 1\n"
                    "undo list: Flat | style: Flat | exposure: 0 | box: 0\n"
                    "undo list: Photo | style: Photo | exposure: 0 | box: 0\n");
}

// Activating a style edits it: a library style first becomes the review's
// (one edit), then the dialog edits the list's copy; the review's own
// style is edited in place; an archive folder opens nothing.
TEST(ZurenderRenderPage, AnActivatedStyleIsEditedAsTheReviewsStyle)
{
    const std::string text = RunWithElement([] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "render page";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        LcUResource::AddStrings(W(U16(ZURENDER_PLUGIN_FOLDER)), nullptr, nullptr);
        LcOwRenderStyleElement::Initialise();
        std::string out;
        {
            World world;
            LcOpState *state = &world.kernel;
            ZurenderStateFacade facade;
            ZurenderSession session(nullptr, &facade);
            _LtEntity *root = session.GetLtSession();
            _LtEntity *directory = LiEntityCreateDirectory("Empty Render Entity", kEvery);
            LiEntitySetEntity(root, directory, nullptr, 0x30000);
            QCheckBox box;
            {
                ZurenderRenderManager manager;
                manager.SetState(state);
                manager.GetList().SetContext(&facade, root, directory);
                manager.SetExposureBox(&box);
                _LtEntity *photo = Style("Photo", "photorealistic");
                _LtEntity *folder = LiEntityCreateDirectory("Stock Render Styles", kEvery);
                world.kernel.ClearUndo();
                // The dialog is looked up anew on each call, since none exists before the first
                // style is activated. photo is captured by value, for comparing addresses.
                const auto dialog = [&manager, photo] {
                    ZurenderEditLightDialog *d = manager.FindEditDialog();
                    // A dialog that exists but is hidden counts as none, so one left over from an
                    // earlier activation cannot pass for a new one.
                    if (!d || !d->isVisible())
                        return std::string("no dialog");
                    // Never the library's own style.
                    if (d->GetEditedEntity() == photo)
                        return std::string("dialog on the library style");
                    // Only the last word of the title is compared, which works because the style's
                    // name is a single word; the wording before it is free to change.
                    return "dialog edits " + NameOf(d->GetEditedEntity()) + ", keeps " +
                           NameOf(d->GetSavedCopy()) + ", title " +
                           d->windowTitle().section(' ', -1).toStdString();
                };
                // The calls share one expression and may run in any order. That does not matter
                // for a folder, which opens no dialog and leaves no undo step, before or after.
                out += "folder " + std::to_string(manager.OnSetEntity(folder, nullptr)) + " " + dialog() +
                       " undo [" + NextUndo(world) + "]\n";
                // Called in a statement of its own, because the undo name, the list and the dialog
                // read next all depend on it having finished.
                manager.OnSetEntity(photo, nullptr);
                out += "library [" + NextUndo(world) + "] " + Show(manager, state, box) + " | " + dialog() +
                       "\n";
                // The dialog is closed first, so that the next reading shows one opened by the
                // second activation.
                manager.FindEditDialog()->CancelIfShown(1);
                // With the stack emptied, the empty name in the next line proves that activating
                // the review's own style adds no step.
                world.kernel.ClearUndo();
                // This passes the list's entry, not photo: the entry is already the review's
                // style, so nothing has to be copied in before the dialog opens.
                manager.OnSetEntity(manager.FindCurrentStyle(), nullptr);
                out += "review's [" + NextUndo(world) + "] " + Show(manager, state, box) + " | " + dialog();
                // The dialog is cancelled while the manager and the style it edits still exist.
                manager.FindEditDialog()->CancelIfShown(1);
                LiEntityDestroy(photo);
                LiEntityDestroy(folder);
            }
            LiEntityDestroy(directory);
        }
        LcOwRenderStyleElement::Terminate();
        return out;
    });
    EXPECT_EQ(text,
              "folder 0 no dialog undo []\n"
              "library [Set Render Style] list: Photo | style: Photo | exposure: 0 | box: 0 | dialog edits "
              "Photo, keeps Photo, title Photo\n"
              "review's [] list: Photo | style: Photo | exposure: 0 | box: 0 | dialog edits Photo, keeps "
              "Photo, title Photo");
}
