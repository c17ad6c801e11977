// The pages' entity list over a real kit directory: entries found and
// removed by their exact names (slashes, quotes, pattern characters and
// long names included), the session test, the replace-when-changed rule
// and the thumbnail refresh refused while a render cannot be stopped.
#include "RenderGate.h"

#include "KitTestRun.h"

#include "panels/ZurenderListCtrl.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderWidgets.h"
#include "Api/LcCallBackHandler.h"
#include "Utils/LfEntityHelpers.h"

#include "lishaddb.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Leaves the kit's interrupt polls to the framework and answers the rest
// itself, so no message box waits for a user.
struct PassingHost : LcCallBackHandler
{
    int SessionNotifyHandler(_LtEntity *, unsigned kind, unsigned, void *, LtData *, char *) override
    {
        return kind == 10 ? 7 : 0;
    }
};

// The number 5 carried in a pointer type: it is handed to LiEntityCreateDirectory as it stands and
// must not be dereferenced.
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

_LtEntity *NewLight(const char *name)
{
    return LiEntityCreateLight(name, LiShaderCreate(0x50008, "point"));
}

std::vector<std::string> Names(_LtEntity *directory)
{
    std::vector<std::string> out;
    for (_LtEntity *child : LfEntityChildren(directory))
        out.push_back(LfEntityName(child));
    return out;
}
} // namespace

// Near misses are put in together, so a lookup that trusted pattern matching would show: read as a
// pattern, "a*" also fits "a", "ab" and "axb". The lambda adds a bracketed note for each wrong
// answer, and with none the text starts at the count.
TEST(ZurenderListCtrlTest, EveryNameFindsItsOwnEntryAndOnlyThatOne)
{
    const std::string text = RunWithModule([] {
        std::string out;
        _LtEntity *directory = LiEntityCreateDirectory("list", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        // Names the kit's search reads as patterns, paths or quoted parts,
        // and one longer than a 255-character menu buffer.
        const std::vector<std::string> names = {
            "a",     "a*",    "*", "a?b",   "axb",      "ab",   "a/b",
            "/lead", "\"q\"", "q", "x'y/z", "both\"'/", "a\\*", std::string(300, 'm')};
        for (const std::string &name : names)
            list.PutEntity(NewLight(name.c_str()));
        if (list.GetEntryCount() != int(names.size()))
            return "count " + std::to_string(list.GetEntryCount());
        for (const std::string &name : names) {
            _LtEntity *found = list.FindByName(name.c_str());
            if (!found || LfEntityName(found) != name)
                out += "[" + name.substr(0, 20) + " -> " + (found ? LfEntityName(found) : "none") + "]";
        }
        // Absent names: none, and a removal of one changes nothing.
        for (const char *absent : {"missing", "a/", "\"a\"", "'a'", ""})
            if (list.FindByName(absent) || list.HasName(absent) || list.RemoveByName(absent))
                out += "[absent " + std::string(absent) + " found]";
        out += " count " + std::to_string(list.GetEntryCount());
        // Removing one takes only that one.
        out += " removed " + std::to_string(list.RemoveByName("a/b"));
        out += " " + std::to_string(list.RemoveByName("a*"));
        out += " again " + std::to_string(list.RemoveByName("a/b"));
        out += " left " + std::to_string(list.GetEntryCount());
        out += " a " + std::to_string(list.HasName("a")) + " * " + std::to_string(list.HasName("*"));
        // Renamed entries answer to the new name only.
        out += " renamed " + std::to_string(list.RenameEntry("a?b", "c/d"));
        // Four answers run together as 1100: the rename worked, the new name is found, the old one
        // is not, and renaming an absent entry answers 0.
        out += std::to_string(list.HasName("c/d"));
        out += std::to_string(list.HasName("a?b"));
        out += std::to_string(list.RenameEntry("nothing", "x"));
        list.Clear();
        out += " cleared " + std::to_string(list.GetEntryCount());
        LiEntityDestroy(directory);
        ZurenderListCtrl unbound;
        // Without a directory the count is -1, which differs from the 0 of an empty list; HasName
        // still answers 0, so the text ends in -1 and 0, written as -10.
        out += " unbound " + std::to_string(unbound.GetEntryCount());
        out += std::to_string(unbound.HasName("a"));
        return out;
    });
    EXPECT_EQ(text, " count 14 removed 1 1 again 0 left 12 a 1 * 1 renamed 1100 cleared 0 unbound -10");
}

// Double quotes go around a name with a slash or a single quote, single quotes around one with a
// double quote. A name holding both kinds and a slash can be enclosed by neither, so its pattern
// is empty, as for an empty name. "a*b" stays unquoted and can fit other names, so a match still
// needs its name compared.
TEST(ZurenderListCtrlTest, SearchPatternsQuoteWhatTheKitWouldReadAsAPath)
{
    struct Case
    {
        const char *name;
        const char *pattern;
    } cases[] = {{"plain", "plain"}, {"a*b", "a*b"},           {"a/b", "\"a/b\""}, {"\"q\"", "'\"q\"'"},
                 {"'q", "\"'q\""},   {"it's/x", "\"it's/x\""}, {"\"'/", ""},       {"", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZurenderListCtrl::SearchPattern(c.name), c.pattern);
    }
}

TEST(ZurenderListCtrlTest, OnlyEntitiesUnderTheSessionRootAreInSession)
{
    const std::string text = RunWithModule([] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        // Zeroed first, so a read that sets nothing leaves a null pointer and the test ends with
        // its own text.
        LtData value{};
        LiEntityGetVariable(session.GetLtSession(), 0xC08403, &value);
        auto *materials = static_cast<_LtEntity *>(value.value.ptr);
        if (!materials)
            return std::string("no material directory");
        ZurenderListCtrl list;
        list.SetContext(&facade, session.GetLtSession(), materials);
        _LtEntity *inside = LiEntityCreateMaterial("inside", LiMaterialCreate());
        list.PutEntity(inside);
        // A library's entity: a tree of its own.
        _LtEntity *library = LiEntityCreateDirectory("library", kEvery);
        _LtEntity *outside = LiEntityCreateMaterial("outside", LiMaterialCreate());
        // The library is attached to nothing of the session, so the tree above this material ends
        // at the library and not at the session root.
        LiEntitySetEntity(library, outside, nullptr, 0x30000);
        std::string out;
        // Answers in order: inside is in session (1), then outside, the library and null are not
        // (000); the list contains inside (1) and not outside (0), giving 100010.
        for (int answer :
             {list.IsInSession(inside), list.IsInSession(outside), list.IsInSession(library),
              list.IsInSession(nullptr), list.ContainsEntity(inside), list.ContainsEntity(outside)})
            out += std::to_string(answer);
        LiEntityDestroy(library);
        return out;
    });
    EXPECT_EQ(text, "100010");
}

TEST(ZurenderListCtrlTest, AnEntryIsReplacedOnlyWhenItsLightSwitchOrShaderDiffers)
{
    const std::string text = RunWithModule([] {
        _LtEntity *directory = LiEntityCreateDirectory("lights", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        list.PutEntity(NewLight("lamp"));
        // A difference in name alone does not count: the copy is called "other" and the update
        // still answers 0.
        _LtEntity *same = LiEntityCopy(list.FindByName("lamp"), "other");
        std::string out = "same " + std::to_string(list.UpdateIfChanged("lamp", same));
        // Switched off: bit 0 of the switch flags.
        LtData flags{};
        LiEntityGetVariable(same, ZurenderListCtrl::kLightSwitchVariable, &flags);
        // The OR keeps the other switch bits as they were, and the type read from the light is
        // kept; Nat32 is used when none was set.
        const LtData off = RlDataNat32(flags.value.n32 | 1u, flags.type ? flags.type : LtTypeNat32);
        LiEntitySetVariable(same, ZurenderListCtrl::kLightSwitchVariable, &off);
        out += " off " + std::to_string(list.UpdateIfChanged("lamp", same));
        // The same entity again answers 0, which shows that the call before brought the entry's
        // switch into line.
        out += " then " + std::to_string(list.UpdateIfChanged("lamp", same));
        // Another shader.
        _LtEntity *spot = LiEntityCreateLight("spot", LiShaderCreate(0x50008, "spot"));
        out += " shader " + std::to_string(list.UpdateIfChanged("lamp", spot));
        out += " absent " + std::to_string(list.UpdateIfChanged("none", spot));
        // Neither call adds an entry for an unknown name; both answer 0 and the directory still
        // has one child.
        out += std::to_string(list.AssignByName("none", spot));
        out += " names " + std::to_string(Names(directory).size());
        out += LfEntityName(list.FindByName("lamp"));
        LiEntityDestroy(same);
        LiEntityDestroy(spot);
        LiEntityDestroy(directory);
        return out;
    });
    EXPECT_EQ(text, "same 0 off 1 then 0 shader 1 absent 00 names 1lamp");
}

TEST(ZurenderListCtrlTest, TheThumbnailIsNotRefreshedWhileARenderCannotBeStopped)
{
    const std::string text = RunWithModule([] {
        // Must come before the QApplication, which picks its platform while it is constructed;
        // offscreen needs no display.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps references to argc and argv for as long as it lives, so these are
        // static and outlast the lambda.
        static int argc = 1;
        static char name[] = "list";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        if (LfInitialise(6) != 0)
            return std::string("no framework");
        // The module's list and tree types, as the module registers them.
        ZurenderWidgetsInitialise();
        PassingHost host;
        LfApp()->SetCallBackHandler(&host);
        _LtEntity *directory = LiEntityCreateDirectory("lights", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        list.PutEntity(NewLight("lamp"));
        std::string out;
        {
            RenderGate gate;
            // With metric 6 at 0 the render runs beside this thread, so RenderExecute can return
            // and AwaitPoll can wait for a render that is under way.
            LfApp()->SetMetrics(6, 0);
            LfApp()->SetRenderSessionView(gate.View());
            LfApp()->RenderExecute(0x30);
            gate.AwaitPoll();
            // Rendering on the calling thread: the cancel cannot wait.
            LfApp()->SetMetrics(6, 1);
            out += "busy " + std::to_string(list.RegenerateImage("lamp"));
            // The 1 shows that the refusal left the render running instead of cancelling it.
            out += " still " + std::to_string(LfApp()->IsRendererBusy());
            // The gate opens before the wait, or the held render would never end. The view is
            // taken from the application before the gate that supplied it goes out of scope.
            gate.Open();
            LfApp()->SetMetrics(6, 0);
            LfApp()->WaitForRenderer();
            LfApp()->SetRenderSessionView(nullptr);
        }
        // Idle, but without a window the widget cannot take the change.
        out += " idle " + std::to_string(list.RegenerateImage("lamp"));
        out += " absent " + std::to_string(list.RegenerateImage("none"));
        LiEntityDestroy(directory);
        // The host lives on this lambda's stack, so the application lets go of it before the
        // lambda ends; the widget types then go before the framework, the reverse of the start.
        LfApp()->SetCallBackHandler(nullptr);
        ZurenderWidgetsTerminate();
        LfTerminate();
        return out;
    });
    EXPECT_EQ(text, "busy 0 still 1 idle 0 absent 0");
}
