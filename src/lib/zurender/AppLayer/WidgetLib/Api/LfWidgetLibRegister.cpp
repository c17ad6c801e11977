/*
 * Holds the library's widget types and pop-up menus as constant tables and turns them into
 * registrations, handles and Qt menus. LfWidgetLibRegister hands LfWidgetLibCreateMenu to the
 * application object first and then goes through the type table. LfNewWidgetLibHandle works apart
 * from that table: it picks the option class by a switch over the classes' own type numbers.
 * Display texts are kept as string numbers and fetched inside an LcResourceScope when a type is
 * registered or a menu is built.
 */
#include "Api/LfWidgetLibRegister.h"

#include "Api/LcApplication.h"
#include "CWidgets/LcEntityLocator.h"
#include "CWidgets/LcLightStudioEditor.h"
#include "CWidgets/LcArchiveManager.h"
#include "CWidgets/LcLibrary.h"
#include "CWidgets/LcOptionsFileRender.h"
#include "CWidgets/LcOptionsRender.h"
#include "CWidgets/LcRadiosityEditor.h"
#include "CWidgets/LcRadiosityEditorBasic.h"
#include "CWidgets/LcRadiosityRefEditor.h"
#include "CWidgets/LcRenderStyleEditor.h"
#include "CWidgets/LcViewEditor.h"
#include "CWidgets/LcRenderOptionsBasic.h"
#include "CWidgets/LcRenderOptionsStyle.h"
#include "CWidgets/LcRenderToFile.h"
#include "CWidgets/LcStudioLightOptions.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcInterPlacePlan.h"
#include "Widgets/LcMaterialScale.h"
#include "Widgets/LcInterPlaceSide.h"
#include "Widgets/LcShaderArgEditor.h"
#include "Widgets/LcShaderArgMaterialEditor.h"
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcTexSpEditor.h"
#include "Widgets/LcWidgetLightEditor.h"
#include "Widgets/LcWidgetRadiosityEditor.h"
#include "Widgets/LcWidgetLightingEditor.h"
#include "Widgets/LcWidgetLightingEditorPages.h"
#include "Widgets/LcWidgetMaterialEditor.h"
#include "Widgets/LcWidgetMaterialEditorPages.h"
#include "Widgets/LcBackGroundEditor.h"
#include "Widgets/LcSceneryEditorAttributes.h"
#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LcSceneryEditorBasic2.h"
#include "Widgets/LcSceneryEditorConfiguration.h"
#include "Widgets/LcSceneryEditor.h"
#include "Widgets/LcSceneryEditorOptions.h"
#include "Widgets/LcSceneryEditorSimple.h"
#include "Widgets/LcSceneryOptions.h"
#include "Widgets/LcSceneryParts.h"
#include "Widgets/LcSceneryRotation.h"
#include "Widgets/LcSceneryScaling.h"
#include "Widgets/LcTexSpShdrArgEditor.h"
#include "Widgets/LcWidgetSceneEditor.h"
#include "Widgets/LcWidgetSceneryEntityEditor.h"
#include "Widgets/LcWidgetTextureSpaceEdit.h"

#include <QMenu>
#include <new>
#include <string>

namespace
{
// The create routines of the windows built so far.
constexpr LtWidgetCreateFunc kType51 = LcShaderEditor::CreateForWidget,
                             kType62 = LcTexSpEditor::CreateForWidget,
                             kType95 = LcWidgetMaterialEditorPages::CreateForWidget,
                             kType71 = LcWidgetMaterialEditor::CreateForWidget,
                             kType98 = LcWidgetLightingEditorPages::CreateForWidget,
                             kType97 = LcWidgetLightingEditor::CreateForWidget,
                             kType67 = LcShaderArgEditor::CreateForWidget,
                             kType68 = LcShaderArgMaterialEditor::CreateForWidget,
                             kType63 = LcTexSpShdrArgEditor::CreateForWidget,
                             kType56 = LcOptionsRender::CreateForWidget,
                             kType58 = LcOptionsFileRender::CreateForWidget,
                             kType74 = LcRenderOptionsBasic::CreateForWidget,
                             kType89 = LcRenderOptionsStyle::CreateForWidget,
                             kType75 = LcRenderToFile::CreateForWidget,
                             kType59 = LcInterPlacePlan::CreateForWidget,
                             kType60 = LcInterPlaceSide::CreateForWidget,
                             kType90 = LcEntityLocator::CreateForWidget,
                             kType79 = LcMaterialScale::CreateForWidget,
                             kType93 = LcEntityLocatorInteractive::CreateForWidget;
// The scenery windows.
constexpr LtWidgetCreateFunc kType52 = LcSceneryEditor::CreateForWidget,
                             kType53 = LcSceneryScaling::CreateForWidget,
                             kType54 = LcSceneryParts::CreateForWidget,
                             kType55 = LcSceneryOptions::CreateForWidget,
                             kType57 = LcSceneryRotation::CreateForWidget,
                             kType85 = LcSceneryEditorOptions::CreateForWidget,
                             kType99 = LcSceneryEditorSimple::CreateForWidget;
// The scenery and background editors.
constexpr LtWidgetCreateFunc kType84 = LcSceneryEditorConfiguration::CreateForWidget,
                             kType70 = LcBackGroundEditor::CreateForWidget,
                             kType76 = LcSceneryEditorBasic::CreateForWidget,
                             kType83 = LcSceneryEditorAttributes::CreateForWidget,
                             kType77 = LcSceneryEditorBasic2::CreateForWidget;
// The light studio editors.
constexpr LtWidgetCreateFunc kType69 = LcLightStudioEditor::CreateForWidget,
                             kType61 = LcStudioLightOptions::CreateForWidget;
constexpr LtWidgetCreateFunc kType78 = LcArchiveManager::CreateForWidget,
                             kType64 = LcLibrary::CreateForWidget;
constexpr LtWidgetCreateFunc kType80 = LcRadiosityEditor::CreateForWidget,
                             kType81 = LcRadiosityEditorBasic::CreateForWidget;
constexpr LtWidgetCreateFunc kType91 = LcRenderStyleEditor::CreateForWidget,
                             kType92 = LcRadiosityRefEditor::CreateForWidget,
                             kType96 = LcViewEditor::CreateForWidget;
// The sheets of ready-made editors.
constexpr LtWidgetCreateFunc kType73 = LcWidgetLightEditor::CreateForWidget,
                             kType72 = LcWidgetSceneEditor::CreateForWidget,
                             kType94 = LcWidgetSceneryEntityEditor::CreateForWidget,
                             kType87 = LcWidgetTextureSpaceEdit::CreateForWidget;
// The library's types with the strings of their display names.
const LtWidgetLibType kTypes[] = {
    {51, 8545, kType51}, {67, 8595, kType67}, {68, 8600, kType68}, {52, 8546, kType52}, {53, 8547, kType53},
    {54, 8548, kType54}, {57, 8549, kType57}, {55, 8550, kType55}, {56, 8551, kType56}, {74, 8623, kType74},
    {75, 8624, kType75}, {89, 8699, kType89}, {58, 8552, kType58}, {59, 8553, kType59}, {60, 8554, kType60},
    {61, 8555, kType61}, {62, 8556, kType62}, {87, 8556, kType87}, {63, 8557, kType63}, {64, 8558, kType64},
    {69, 8616, kType69}, {71, 8619, kType71}, {95, 8723, kType95}, {79, 8622, kType79}, {73, 8620, kType73},
    {72, 8621, kType72}, {70, 8617, kType70}, {76, 8633, kType76}, {77, 8633, kType77}, {78, 8638, kType78},
    {80, 8641, kType80}, {81, 8642, kType81}, {83, 8654, kType83}, {84, 8661, kType84}, {85, 8672, kType85},
    {90, 8720, kType90}, {93, 8721, kType93}, {91, 8702, kType91}, {92, 8707, kType92}, {94, 8722, kType94},
    {96, 8725, kType96}, {97, 8730, kType97}, {98, 8731, kType98}, {99, 8732, kType99},
};

// One entry of a pop-up: the string number of its label and the command number stored in the
// action's data. In menu 12 the entry {9309, 1309} shows text 9309 and carries command 1309.
struct MenuItem
{
    int text;
    int command;
};
// One pop-up menu: its number, the string number of its title and its entries in display order.
struct MenuRow
{
    int menu;
    int title;
    // An initializer_list only refers to its elements. They last here because the braces
    // initialise a namespace-scope table directly; a row assigned from a temporary list later
    // would be left pointing at dead storage.
    std::initializer_list<MenuItem> items;
};
// Menu 14 labels 1304 with 9303 and 1303 with 9304 (the steps 0.1 and 1);
// in menu 16 command 1402 takes the text of 1401.
const MenuRow kMenus[] = {
    {12, 9313, {{9309, 1309}, {9310, 1310}, {9311, 1311}, {9312, 1312}}},
    {13, 9319, {{9314, 1314}, {9315, 1315}, {9316, 1316}, {9317, 1317}, {9318, 1318}}},
    {14,
     9308,
     {{9300, 1300},
      {9301, 1301},
      {9302, 1302},
      {9303, 1304},
      {9304, 1303},
      {9305, 1307},
      {9306, 1306},
      {9307, 1308}}},
    {16,
     9403,
     {{9393, 1393},
      {9394, 1394},
      {9399, 1399},
      {9395, 1395},
      {9396, 1396},
      {9397, 1397},
      {9398, 1398},
      {9400, 1400},
      {9401, 1401},
      {9401, 1402}}},
    {17, 9525, {{9521, 1303}, {9522, 1307}, {9523, 1306}, {9524, 1308}}},
};
} // namespace

// The table has static storage, so the caller must not free it. count may be null when only the
// rows are wanted; otherwise it receives the number of rows, 44 with the present table, worked out
// from the array so that it follows added rows.
const LtWidgetLibType *LfWidgetLibTypes(unsigned *count)
{
    if (count)
        *count = sizeof kTypes / sizeof kTypes[0];
    return kTypes;
}

unsigned LfWidgetLibRegister()
{
    // Declared before anything else so that it lives through all the string lookups below.
    LcResourceScope scope;
    LcApplication *app = LfApp();
    // This status has bit 1 set (0x40000082 & 2 is 2), so the test used for the menu status below
    // also recognises it as a failure.
    if (!app)
        return 0x40000082;
    // The menu function goes first, and a failure here returns before any type is registered.
    const unsigned menus = app->RegisterMenuFunc(LfWidgetLibCreateMenu);
    if (menus & 2)
        return menus;
    unsigned result = 0;
    for (const LtWidgetLibType &row : kTypes) {
        // A row without a create routine is passed over and leaves result as it was.
        if (!row.create)
            continue;
        std::string name;
        // The status is not tested, so a type is registered even when its display name cannot be
        // fetched. This differs from the menu code, where an entry without text is dropped.
        LfGetNotifyResourceString(row.nameString, name);
        // The create routine travels as a plain function pointer and must be cast back to
        // LtWidgetCreateFunc before it is called. The name's characters last only until the end of
        // this pass of the loop.
        result = app->RegisterObject(2, row.type, reinterpret_cast<void (*)(void)>(row.create), name.c_str());
    }
    return result;
}

namespace
{
// Makes a default-constructed Handle and returns it as its base, so Handle must derive from
// LcWidget. Only std::bad_alloc becomes null; another exception from the constructor passes
// through to the caller.
template <class Handle>
std::unique_ptr<LcWidget> NewHandle()
{
    try {
        return std::make_unique<Handle>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
} // namespace

std::unique_ptr<LcWidget> LfNewWidgetLibHandle(unsigned short type)
{
    // The labels are the classes' own kType members, not the kType constants with numbers at the
    // top. A new option class needs a case here, or its type falls through to the plain LcWidget
    // below.
    switch (type) {
    case LcWidgetMaterialEditorPages::kType:
        return NewHandle<LcWidgetMaterialEditorPages>();
    case LcWidgetMaterialEditor::kType:
        return NewHandle<LcWidgetMaterialEditor>();
    case LcWidgetLightingEditorPages::kType:
        return NewHandle<LcWidgetLightingEditorPages>();
    case LcWidgetLightingEditor::kType:
        return NewHandle<LcWidgetLightingEditor>();
    case LcWidgetLightEditor::kType:
        return NewHandle<LcWidgetLightEditor>();
    case LcWidgetSceneEditor::kType:
        return NewHandle<LcWidgetSceneEditor>();
    case LcWidgetSceneryEntityEditor::kType:
        return NewHandle<LcWidgetSceneryEntityEditor>();
    case LcWidgetTextureSpaceEdit::kType:
        return NewHandle<LcWidgetTextureSpaceEdit>();
    // The radiosity editor's bar reaches the window's radiosity commands
    // through the container's handler.
    case LcWidgetRadiosityEditor::kType:
        return NewHandle<LcWidgetRadiosityEditor>();
    default:
        break;
    }
    try {
        // The plain handle is told its type, while the classes above are constructed without one.
        // The number is not looked up in kTypes, so an unregistered type gets a handle too.
        return std::make_unique<LcWidget>(type);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// The result is a QMenu passed as void, so the caller must cast it back to exactly that type. Null
// means only that the number is not in kMenus; a known menu whose title cannot be fetched still
// gives a QMenu, but an empty one.
void *LfWidgetLibCreateMenu(int menu)
{
    LcResourceScope scope;
    const MenuRow *row = nullptr;
    // The loop runs on after a match, so the last row would win if two had the same number; the
    // numbers in kMenus are distinct.
    for (const MenuRow &r : kMenus)
        if (r.menu == menu)
            row = &r;
    if (!row)
        return nullptr;
    auto *bar = new QMenu;
    // As a child of bar the pop-up is deleted together with it, so the caller has just the one
    // object to free.
    auto *popup = new QMenu(bar);
    for (const MenuItem &item : row->items) {
        std::string text;
        // An item whose text cannot be found is left out.
        if (LfGetNotifyResourceString(item.text, text) == 0)
            popup->addAction(QString::fromStdString(text))->setData(item.command);
    }
    std::string title;
    // The title is fetched after the entries are in place. When that fails, deleting the pop-up
    // also frees its actions and takes it out of bar's children, so bar does not delete it a
    // second time.
    if (LfGetNotifyResourceString(row->title, title) == 0) {
        popup->setTitle(QString::fromStdString(title));
        bar->addMenu(popup);
    } else {
        // Without its title the pop-up is not part of the menu.
        delete popup;
    }
    return bar;
}
