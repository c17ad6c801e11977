// The module's property sheet over a real kernel with the module's
// element: the material list kept to the document's materials, the
// selection's material selected when every selected item carries it, and
// the viewer's background colour turned into the module's plain
// background and back.
#include "../rules/RuleTestWorld.h"

#include "lidriver.h"
#include "lishaddb.h"
#include "sn_api.h"

#include "material/LcOwMaterial.h"
#include "panels/ZurenderListCtrl.h"
#include "panels/ZurenderPageManager.h"
#include "panels/ZurenderPropertySheet.h"

#include "Utils/LfEntityHelpers.h"
#include "standard/LcOpBackgroundElement.h"
#include "state/LcOpAutoLock.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ruletest;

namespace
{
// The names are sorted, so the expected text does not depend on the order in which the directory
// holds its entries. An empty directory gives "[]".
std::string ListNames(ZurenderListCtrl *list)
{
    std::vector<std::string> names;
    for (_LtEntity *entry : LfEntityChildren(list->GetDirectory()))
        names.push_back(LfEntityName(entry));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ",") + name;
    return "[" + text + "]";
}

// The platform is set first because QApplication picks it while it is constructed; offscreen needs
// no display. QApplication keeps references to argc and argv, hence the statics. The object is
// left alive until the process ends, and Qt allows one at a time, so a test body calls this once.
void StartQt()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "sheet";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The edit has to happen while the lock on the element's class is held, and the lock ends with
// this function. If Edit gives no element the colour stays as it was.
void SetViewerBackground(LcOpState *state, float r, float g, float b)
{
    LcOpAutoLock lock(LcOpBackgroundElement::GetClass(), state, 0);
    if (LcOpBackgroundElement *e = LcOpBackgroundElement::Edit(state, lock))
        e->SetColor(LcLVec3f(r, g, b));
}

// The module background's shader name and colour, "none" without one.
std::string ModuleBackground(LcOpState *state)
{
    auto *e =
        const_cast<LcOwVistrelElement *>(LcOwVistrelElement::Get(static_cast<const LcOpState *>(state)));
    _LtEntity *shader = e ? e->GetBackgroundShader() : nullptr;
    if (!shader)
        return "none";
    // The colour starts at -1, which no test sets, so a call that fills nothing in reads as
    // "-1.00" and cannot pass for black.
    double c[3] = {-1, -1, -1};
    LcOwVistrelElement::GetColour(shader, &c);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", c[0], c[1], c[2]);
    return text;
}
} // namespace

// Only the first and last readings follow an explicit refresh. Those after the removal of B and
// the addition of C do not, so they show that the sheet follows the document's changes by itself.
TEST(ZurenderPropertySheetTest, TheMaterialListShowsExactlyTheDocumentsMaterials)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        std::string out;
        {
            ZurenderPageManager manager("Archive Width", 0);
            ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
            // The manager owns the list that the sheet works on, so it is handed over before the
            // list is asked for. It is declared before the sheet and therefore outlives it.
            sheet.SetMaterialManager(&manager);
            ZurenderListCtrl *list = sheet.GetMaterialList();
            if (!list || !list->GetDirectory())
                return std::string("no material list");
            // An entry that is no material of the document goes.
            list->PutEntity(MaterialEntity("Stray", 0, 1, 0));
            // The list held A, B and Stray; the document has only A and B, so the refresh must
            // drop Stray and keep the other two.
            sheet.RefreshMaterialList(0);
            out += ListNames(list);
            // A material the document loses leaves the list.
            _LtEntity *b = LiEntityCopy(list->FindByName("B"), "B");
            // b is the test's own copy of the entry. The list drops its B during this call, so
            // passing the entry itself would leave the test holding an entity that the list had
            // let go.
            LcOwVistrelElement::DeltaRemoveMaterial(&world.kernel, b);
            LiEntityDestroy(b);
            out += " removed " + ListNames(list);
            world.AddMaterials({"C"});
            out += " added " + ListNames(list);
            // With document and list already in step, a refresh with the other flag must neither
            // double an entry nor lose one.
            sheet.RefreshMaterialList(1);
            out += " reset " + ListNames(list);
            // The list lets go of its context while the sheet, the manager and the world it came
            // from are still there.
            list->SetContext(nullptr, nullptr, nullptr);
        }
        return out;
    });
    EXPECT_EQ(text, "[A,B] removed [A] added [A,C] reset [A,C]");
}

// Each entry of the material list shows the kit's thumbnail of its
// material: the preview scene's ball in the material's own colour, which
// the document's material keeps too; a material that has its thumbnail is
// not rendered again.
TEST(ZurenderPropertySheetTest, TheMaterialListsEntriesShowTheirMaterialsThumbnails)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        RuleWorld world;
        world.AddMaterials({"Red"});
        _LtEntity *green = MaterialEntity("Green", 0, 1, 0);
        LcOwVistrelElement::DeltaAddMaterial(&world.kernel, green);
        // The test gives up its own green at once; the entry found by name below shows that the
        // document does not depend on it.
        LiEntityDestroy(green);
        std::string out;
        ZurenderPageManager manager("Archive Width", 0);
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        sheet.SetMaterialManager(&manager);
        ZurenderListCtrl *list = sheet.GetMaterialList();
        const LcOwVistrelElement *element =
            LcOwVistrelElement::Get(static_cast<const LcOpState *>(&world.kernel));
        if (!list || !list->GetDirectory() || !element)
            return std::string("no material list");
        // The value counts only when the answer's bit of value 2 is clear; with that bit set, or
        // with no entity, the result is null. The pointer is passed on as it is and stays the
        // property of whoever holds the image, so callers must not free it.
        auto preview = [](_LtEntity *entity) {
            LtData value{};
            return entity && !(LiEntityGetVariable(entity, 0x8040, &value) & 2)
                       ? static_cast<const _LtImage *>(value.value.ptr)
                       : nullptr;
        };
        sheet.RefreshMaterialList(0);
        for (const char *name : {"Red", "Green"}) {
            const _LtImage *image = preview(list->FindByName(name));
            out += std::string(name) + ": ";
            if (!image || !image->data) {
                out += "no thumbnail; ";
                continue;
            }
            // Pixels of the material's own hue: the ball.
            long own = 0;
            const int bytes = static_cast<int>(RlImagePixelBytes(image->depth));
            for (LtNat32 y = 0; y < image->height; ++y)
                for (LtNat32 x = 0; x < image->width; ++x) {
                    // Rows lie stride bytes apart, which can be more than width times pixel size.
                    // The casts to size_t widen the products before they are added to the pointer.
                    const unsigned char *p = image->data + size_t(y) * image->stride + size_t(x) * bytes;
                    const int r = p[0], g = p[1], b = p[2];
                    // A pixel counts when its own channel leads both others by more than 60. For
                    // Red, (200, 40, 40) leads by 160 and counts, while a grey (180, 180, 180)
                    // leads by 0 and does not, so neutral background and white highlights are left
                    // out.
                    if ((name[0] == 'R' ? r - std::max(g, b) : g - std::max(r, b)) > 60)
                        ++own;
                }
            // Only whether the count passes 300 goes into the text. Of the 48 x 48 = 2304 pixels
            // that is about 13 percent, so small changes in the rendering do not break the test.
            out += std::to_string(image->width) + "x" + std::to_string(image->height) + " ball " +
                   std::to_string(own > 300) + "; ";
        }
        // The document's material holds the thumbnail its entry copied; a
        // second refresh keeps it.
        LcOwMaterial *red = element->GetMaterial(0);
        // The address is remembered before the second refresh. Material 0 is Red, the first one
        // added.
        const _LtImage *held = red ? preview(red->GetEntity()) : nullptr;
        sheet.RefreshMaterialList(1);
        // Addresses are compared, not pixels, so "kept 1" means the same image is still in place.
        // Two nulls would also compare equal; the "document" flag before it rules that case out.
        out += "document " + std::to_string(held != nullptr) + " kept " +
               std::to_string(red && preview(red->GetEntity()) == held);
        list->SetContext(nullptr, nullptr, nullptr);
        return out;
    });
    EXPECT_EQ(text, "Red: 48x48 ball 1; Green: 48x48 ball 1; document 1 kept 1");
}

TEST(ZurenderPropertySheetTest, TheSelectionsMaterialIsSelectedOnlyWhenAllItemsCarryIt)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        RuleWorld world;
        world.AddMaterials({"A", "B"});
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "A", world.Link("x"));
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "A", world.Link("y"));
        LcOwVistrelElement::DeltaAddMapping(&world.kernel, "B", world.Link("g"));
        std::string out;
        ZurenderPageManager manager("Archive Width", 0);
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        sheet.SetMaterialManager(&manager);
        sheet.RefreshMaterialList(0);
        // By the mappings above x and y carry A, g carries B and h carries nothing. The order of
        // the items matters: x then h gives no material, while h then x gives A. Two different
        // materials, as with x and g, give an empty name.
        struct Case
        {
            std::vector<std::string> items;
            const char *label;
        } cases[] = {{{"x", "y"}, "same"},
                     {{"x", "h"}, "mapped then unmapped"},
                     {{"h", "x"}, "unmapped then mapped"},
                     {{"x", "g"}, "two materials"},
                     {{"h"}, "unmapped"},
                     {{"g"}, "one"}};
        for (const Case &c : cases) {
            // The selection's change reaches the sheet as a notification.
            world.Select(c.items);
            out += std::string(c.label) + ": " + sheet.GetSelectionMaterial() + "; ";
        }
        // The list is reached through the manager here, and it is the same list the sheet
        // refreshed; it is detached before either goes.
        manager.GetList().SetContext(nullptr, nullptr, nullptr);
        return out;
    });
    EXPECT_EQ(
        text,
        "same: A; mapped then unmapped: ; unmapped then mapped: A; two materials: ; unmapped: ; one: B; ");
}

TEST(ZurenderPropertySheetTest, ABlackViewerClearsAPlainBackgroundAndAnyOtherColourMakesOne)
{
    const std::string text = RuleWorld::Run([] {
        StartQt();
        RuleWorld world;
        world.AddMaterials({"A"});
        std::string out;
        ZurenderPropertySheet sheet(&world.kernel, nullptr, nullptr, nullptr);
        out += "start " + ModuleBackground(&world.kernel);
        // These values are exact in binary, so passing from float to double and printing two
        // decimals cannot shift the expected text.
        SetViewerBackground(&world.kernel, 0.25f, 0.5f, 0.75f);
        sheet.SyncBackgroundFromViewer();
        out += "; coloured " + ModuleBackground(&world.kernel);
        // Black in the viewer stands for no background: the sync that follows must remove the
        // shader made for the colour before, not make a black one.
        SetViewerBackground(&world.kernel, 0, 0, 0);
        sheet.SyncBackgroundFromViewer();
        out += "; black " + ModuleBackground(&world.kernel);
        // A plain background the module is given goes to the viewer.
        LtShader plain = LiShaderCreate(0x50007, "plain");
        LtData grey{};
        grey.type = LtTypeColour;
        // The three channels are set alike, which is why reading back a single one is enough at
        // the end.
        grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.5;
        LiShaderSetArg(plain, "colour", &grey);
        _LtEntity *background = LiEntityCreateBackground("grey", plain);
        LiShaderDestroy(plain);
        LcOwVistrelElement::DeltaChangeBackground(&world.kernel, background);
        // The shader was released once the background was built from it, and the background is
        // released once the document has it. The colour still reaches the viewer, so neither
        // release may come before the call that uses the object.
        LiEntityDestroy(background);
        const LcLVec3f c =
            LcOpBackgroundElement::Get(static_cast<const LcOpState *>(&world.kernel))->GetColor();
        // std::to_string writes 0.5 as "0.500000"; the first four characters give "0.50". No sync
        // is called before this reading, so the change must have reached the viewer by
        // notification.
        out += "; viewer " + std::to_string(c[0]).substr(0, 4);
        return out;
    });
    EXPECT_EQ(text, "start none; coloured 0.25 0.50 0.75; black none; viewer 0.50");
}
