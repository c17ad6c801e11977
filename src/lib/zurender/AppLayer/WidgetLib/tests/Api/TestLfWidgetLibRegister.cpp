// The library's registration with the framework and its pop-up menus.
#include "WidgetLibTestSupport.h"

#include "Api/LcWidget.h"
#include "Utils/LfTexts.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace
{
// What a test compares of a menu: commands and texts run in parallel, one entry per action in
// display order.
struct MenuShape
{
    std::string title;
    std::vector<int> commands;
    std::vector<std::string> texts;
};

// Asks the framework, not the library's function, so the menus are reached only through the
// registration. The strings are copied out before the owning pointer deletes the menu; a null or
// empty menu gives an empty shape, which then fails the comparison instead of crashing.
MenuShape ShapeOf(int number)
{
    MenuShape shape;
    std::unique_ptr<QMenu> bar(static_cast<QMenu *>(LfApp()->CreateMenu(number)));
    if (!bar || bar->actions().isEmpty())
        return shape;
    QMenu *popup = bar->actions().first()->menu();
    shape.title = popup->title().toStdString();
    for (QAction *action : popup->actions()) {
        // An action without data reads as command 0, so a stray separator would show up as an
        // extra entry.
        shape.commands.push_back(action->data().toInt());
        shape.texts.push_back(action->text().toStdString());
    }
    return shape;
}

std::string Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}
} // namespace

using WidgetLibRegister = FwTest;
using WidgetLibMenus = WidgetLibTest;

TEST_F(WidgetLibRegister, AnswersNotReadyWithoutTheFramework)
{
    ASSERT_EQ(LfTerminate(), 0u);
    // Bit 2 marks a failure, as in the other results of the kit and the framework: 0x40000082 & 2
    // is 2.
    EXPECT_EQ(LfWidgetLibRegister(), 0x40000082u);
    std::unique_ptr<QMenu> menu(static_cast<QMenu *>(LfWidgetLibCreateMenu(14)));
    EXPECT_NE(menu, nullptr) << "the menu function needs no framework";
    // The checks above are expectations, which don't end the test, so the framework is started
    // again even when one fails.
    ASSERT_EQ(LfInitialise(6), 0u);
}

TEST_F(WidgetLibRegister, ASecondRegistrationStopsAtTheMenuFunction)
{
    ASSERT_EQ(LfWidgetLibRegister(), 0u);
    EXPECT_EQ(LfWidgetLibRegister(), 0x40000002u) << "the menu function is registered already";
}

TEST_F(WidgetLibRegister, TheTypeTableHoldsTheLibrarysNumbersOnce)
{
    unsigned count = 0;
    const LtWidgetLibType *types = LfWidgetLibTypes(&count);
    // 44 distinct numbers within 51 to 99, a range of 49, leave five unused, 86 among them.
    ASSERT_EQ(count, 44u);
    std::vector<unsigned short> seen;
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_GE(types[i].type, 51) << i;
        EXPECT_LE(types[i].type, 99) << i;
        // Looked up before the number is added, so a count above 0 means a duplicate.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), types[i].type), 0) << types[i].type;
        seen.push_back(types[i].type);
        EXPECT_FALSE(Text(types[i].nameString).empty()) << "name string " << types[i].nameString;
    }
    EXPECT_EQ(types[0].type, 51);
    EXPECT_EQ(types[count - 1].type, 99);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 86), 0) << "type 86 has no create routine";
}

TEST_F(WidgetLibMenus, ATypeWithoutWindowAnswersNoCreateRoutine)
{
    // Type 86 never has a create routine.
    for (unsigned short type : {86}) {
        // Adds nothing to the base class but a free choice of type number, so Create runs the
        // library's own lookup.
        struct Probe : LcWidget
        {
            explicit Probe(unsigned short t) : LcWidget(t) {}
        } probe(type);
        QWidget parent;
        // This answer has bit 2 clear (0x40000100 & 2 is 0), so a test of that bit alone doesn't
        // notice the absent window.
        EXPECT_EQ(probe.Create(&parent, "probe", 0), 0x40000100u) << type;
        EXPECT_FALSE(probe.HasWindow()) << type;
    }
}

TEST_F(WidgetLibMenus, BuildsTheLibrarysMenusInTheirOrder)
{
    // Titles and texts are string keys, commands literal numbers. They pair by position, not by
    // value: in menu 14 the fourth entry is command 1304 with text 9303. In menu 16 commands 1401
    // and 1402 share text 9401.
    struct Case
    {
        int menu;
        int title;
        std::vector<int> commands;
        std::vector<int> texts;
    } cases[] = {
        {12, 9313, {1309, 1310, 1311, 1312}, {9309, 9310, 9311, 9312}},
        {13, 9319, {1314, 1315, 1316, 1317, 1318}, {9314, 9315, 9316, 9317, 9318}},
        {14,
         9308,
         {1300, 1301, 1302, 1304, 1303, 1307, 1306, 1308},
         {9300, 9301, 9302, 9303, 9304, 9305, 9306, 9307}},
        {16,
         9403,
         {1393, 1394, 1399, 1395, 1396, 1397, 1398, 1400, 1401, 1402},
         {9393, 9394, 9399, 9395, 9396, 9397, 9398, 9400, 9401, 9401}},
        {17, 9525, {1303, 1307, 1306, 1308}, {9521, 9522, 9523, 9524}},
    };
    for (const Case &c : cases) {
        const MenuShape shape = ShapeOf(c.menu);
        EXPECT_EQ(shape.commands, c.commands) << c.menu;
        EXPECT_EQ(shape.title, Text(c.title)) << c.menu;
        std::vector<std::string> texts;
        for (int key : c.texts)
            texts.push_back(Text(key));
        EXPECT_EQ(shape.texts, texts) << c.menu;
    }
}

TEST_F(WidgetLibMenus, OtherNumbersGiveNoMenu)
{
    // 15 lies between two numbers the library does serve, so a plain range check from 12 to 17
    // would fail here.
    for (int number : {15, 18, 19, 99, -1, 1000})
        EXPECT_EQ(LfWidgetLibCreateMenu(number), nullptr) << number;
    // The framework's own menus stay its own.
    std::unique_ptr<QMenu> own(static_cast<QMenu *>(LfApp()->CreateMenu(15)));
    EXPECT_EQ(own, nullptr);
}
