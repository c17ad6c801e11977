// The pages' right-click menus over a real kernel: which commands the
// material list and the material archive tree offer for what is selected
// (an archive material the document already has is neither added nor
// assigned again), the records' form, and the assignments the commands
// make and remove.
#include "../rules/RuleTestWorld.h"

#include "lishader.h"
#include "sn_api.h"

#include "panels/ZurenderContextMenus.h"
#include "panels/ZurenderListCtrl.h"

#include <gtest/gtest.h>

#include <string>

using namespace ruletest;

namespace
{
_LtEntityMask *const kEvery = reinterpret_cast<_LtEntityMask *>(5);

// The commands of the records, a separator as "|".
std::string Commands(_rclickmenu *records, unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        const LtMenuItemInfo &item = records[i].item;
        if (item.fType == LtMenuItemInfo::kTypeSeparator)
            text += item.wID == 1 && item.fState == 3 ? "|" : "?";
        else
            text +=
                std::to_string(item.wID) + (item.cch == std::strlen(item.dwTypeData) && item.cch ? "" : "!");
        text += " ";
    }
    return text;
}

std::string MaterialListMenu(LcOpState *state, _LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildMaterialListMenu(&records, state, selected);
    return Commands(records, count);
}

std::string ArchiveMenu(LcOpState *state, ZurenderListCtrl *list, _LtEntity *selected)
{
    _rclickmenu *records = nullptr;
    const unsigned count = ZurenderBuildMaterialArchiveMenu(&records, state, list, selected);
    return Commands(records, count);
}
} // namespace

TEST(ZurenderContextMenusTest, TheMaterialMenusOfferWhatTheSelectionAllows)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        _LtEntity *directory = LiEntityCreateDirectory("list", kEvery);
        ZurenderListCtrl list;
        list.SetContext(nullptr, nullptr, directory);
        list.PutEntity(MaterialEntity("A", 1, 0, 0));
        _LtEntity *a = list.FindByName("A");
        std::string out;
        out += "nothing [" + MaterialListMenu(&world.kernel, nullptr) + "]\n";
        out += "A [" + MaterialListMenu(&world.kernel, a) + "]\n";
        world.Select({"x"});
        out += "A, x selected [" + MaterialListMenu(&world.kernel, a) + "]\n";
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "A", world.Link("x"));
        out += "A on x [" + MaterialListMenu(&world.kernel, a) + "]\n";
        // The archive tree: a material the list has, one it has not, a
        // light.
        _LtEntity *inDocument = MaterialEntity("A", 0, 1, 0);
        _LtEntity *fresh = MaterialEntity("Z", 0, 0, 1);
        _LtEntity *light = LiEntityCreateLight("lamp", LiShaderCreate(0x50008, "point"));
        out += "archive A [" + ArchiveMenu(&world.kernel, &list, inDocument) + "]\n";
        out += "archive Z [" + ArchiveMenu(&world.kernel, &list, fresh) + "]\n";
        out += "archive lamp [" + ArchiveMenu(&world.kernel, &list, light) + "]\n";
        world.Select({});
        out += "archive Z, nothing selected [" + ArchiveMenu(&world.kernel, &list, fresh) + "]";
        for (_LtEntity *e : {inDocument, fresh, light, directory})
            LiEntityDestroy(e);
        return out;
    });
    EXPECT_EQ(text, "nothing [| 20 ]\n"
                    "A [| 21 | 20 ]\n"
                    "A, x selected [| 8 22 | 21 | 20 ]\n"
                    "A on x [| 8 22 9 10 | 21 | 20 ]\n"
                    "archive A [| 20 ]\n"
                    "archive Z [| 12 | 8 22 | 20 ]\n"
                    "archive lamp [| 20 ]\n"
                    "archive Z, nothing selected [| 12 | 20 ]");
}

TEST(ZurenderContextMenusTest, AssignmentsGoToPathsOrNodesAndComeOffEverywhere)
{
    const std::string text = RuleWorld::Run([] {
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        std::string out;
        LcOpSelection none;
        out += "empty " + std::to_string(ZurenderAssignMaterialToSelection(&world.kernel, "A", &none, 0));
        LcOpSelection two;
        two.AddPath(world.Link("x"));
        two.AddPath(world.Link("s1"));
        out += " paths " + std::to_string(ZurenderAssignMaterialToSelection(&world.kernel, "A", &two, 0));
        out += " [" + world.Assignments() + "]";
        LcOpSelection shared;
        shared.AddPath(world.Link("s2"));
        ZurenderAssignMaterialToSelection(&world.kernel, "B", &shared, 1);
        out += " node [" + world.Assignments() + "]";
        out += " removed " + std::to_string(ZurenderRemoveMaterialEverywhere(&world.kernel, "A"));
        out += " [" + world.Assignments() + "]";
        out += " unknown " + std::to_string(ZurenderRemoveMaterialEverywhere(&world.kernel, "Nowhere"));
        out += " null " + std::to_string(ZurenderAssignMaterialToSelection(nullptr, "A", &two, 0));
        return out;
    });
    EXPECT_EQ(text, "empty 0 paths 1 [s1>A x>A] node [s*>B s1>A x>A] removed 2 [s*>B] unknown 0 null 0");
}
