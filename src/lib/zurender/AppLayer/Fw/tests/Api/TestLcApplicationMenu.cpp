// The standard menus: built from catalogue texts, or asked of the menu
// functions in registration order.
#include "FwTestSupport.h"

#include <QMenu>

#include <memory>

namespace
{
// Menus returned by CreateMenu are flattened into one string by Shape, so a whole tree is checked
// by a single comparison. A separator gives "-", a submenu its title and content in brackets, and
// a plain entry its text and command number, as in "Cut=1006;". Menus without a catalogue form are
// tested with registered functions instead.
std::string Shape(QMenu *menu)
{
    std::string shape;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            shape += "-";
        else if (a->menu())
            shape += "[" + a->text().toStdString() + ":" + Shape(a->menu()) + "]";
        else
            shape += a->text().toStdString() + "=" + std::to_string(a->data().toInt()) + ";";
    }
    return shape;
}

// Held in a global because a lambda that captures cannot become the plain function pointer
// RegisterMenuFunc takes.
QMenu *g_seven = nullptr;
} // namespace

TEST_F(FwTest, StandardMenusAreBuiltFromTheCatalogue)
{
    struct Case
    {
        int which;
        const char *shape;
    };
    const Case cases[] = {
        {3, "[Clipboard:Cut=1006;Copy=1007;Paste=1008;-Delete=1012;]"},
        {2, "[File:New=57600;Save=57603;]"},
        {9, "[Debug:Debug=1097;]"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QMenu> menu(static_cast<QMenu *>(LfApp()->CreateMenu(c.which)));
        ASSERT_NE(menu, nullptr) << c.which;
        EXPECT_EQ(Shape(menu.get()), c.shape) << c.which;
    }
    std::unique_ptr<QMenu> edit(static_cast<QMenu *>(LfApp()->CreateMenu(0)));
    ASSERT_EQ(edit->actions().size(), 1);
    QMenu *popup = edit->actions()[0]->menu();
    EXPECT_EQ(popup->title(), "Edit");
    ASSERT_NE(popup->actions()[0]->menu(), nullptr);
    EXPECT_EQ(popup->actions()[0]->menu()->title(), "New");
    EXPECT_EQ(popup->actions()[0]->menu()->actions().size(), 26);
}

TEST_F(FwTest, OtherMenusComeFromTheFirstMenuFunctionThatAnswers)
{
    EXPECT_EQ(LfApp()->CreateMenu(7), nullptr);
    QMenu seven;
    g_seven = &seven;
    auto none = +[](int) -> void * { return nullptr; };
    auto mine = +[](int which) -> void * { return which == 7 ? g_seven : nullptr; };
    // The function that answers null comes first, so menu 7 is found only if the search goes on to
    // the next one.
    ASSERT_EQ(LfApp()->RegisterMenuFunc(none), 0u);
    ASSERT_EQ(LfApp()->RegisterMenuFunc(mine), 0u);
    EXPECT_EQ(LfApp()->CreateMenu(7), &seven);
    EXPECT_EQ(LfApp()->CreateMenu(12), nullptr);
}
