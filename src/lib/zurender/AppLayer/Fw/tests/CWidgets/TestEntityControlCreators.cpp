// The widget register makes the real entity controls inside the given
// parent, titled, with their base types.
#include "FwTestSupport.h"

#include "Api/LcWidget.h"
#include "CWidgets/LcButtons.h"
#include "CWidgets/LcControlBar.h"
#include "CWidgets/LcDropZone.h"
#include "CWidgets/LcEntityExplorer.h"
#include "CWidgets/LcName.h"
#include "CWidgets/LcTextAndImage.h"
#include "CWidgets/LcTreeList.h"
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"

// Looks up a create function for each listed widget type, calls it first without a widget and then
// with one, and checks the control that the widget then holds. An ASSERT that fails ends the whole
// test, so later rows are not tried.
TEST_F(FwTest, TheEntityControlTypesMakeTheirControls)
{
    using Create = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);
    struct Case
    {
        unsigned short type, baseType;
        // Captureless lambdas convert to this plain function pointer; their dynamic_cast also
        // accepts a class derived from the one named.
        bool (*is)(QWidget *);
    };
    // The base type can differ from the type: the row {16, 11} asks the register for type 16,
    // expects an LcDropZone and then reads base type 11.
    const Case cases[] = {
        {5, 5, [](QWidget *w) { return dynamic_cast<LcListCtrl *>(w) != nullptr; }},
        {6, 6, [](QWidget *w) { return dynamic_cast<LcTreeCtrl *>(w) != nullptr; }},
        {16, 11, [](QWidget *w) { return dynamic_cast<LcDropZone *>(w) != nullptr; }},
        {10, 11, [](QWidget *w) { return dynamic_cast<LcTreeList *>(w) != nullptr; }},
        {15, 12, [](QWidget *w) { return dynamic_cast<LcEntityExplorer *>(w) != nullptr; }},
        {18, 11, [](QWidget *w) { return dynamic_cast<LcName *>(w) != nullptr; }},
        {19, 11, [](QWidget *w) { return dynamic_cast<LcButtons *>(w) != nullptr; }},
        {20, 11, [](QWidget *w) { return dynamic_cast<LcTextAndImage *>(w) != nullptr; }},
        {21, 21, [](QWidget *w) { return dynamic_cast<LcControlBar *>(w) != nullptr; }},
    };
    for (const Case &c : cases) {
        // The cast drops all type checking, so Create must match the registered function's real
        // signature.
        auto create = reinterpret_cast<Create>(LfApp()->GetCreateObjectFunc(2, c.type));
        ASSERT_NE(create, nullptr) << c.type;
        // Declared before the widget, the parent is destroyed after it, along with any control
        // that is still its child.
        QWidget parent;
        LcWidget widget(c.type);
        // A null widget must be refused with this code.
        EXPECT_EQ(create(nullptr, &parent, "x", 0, 0, 1), 0x40000002) << c.type;
        ASSERT_EQ(create(&widget, &parent, "Control", 0, 0, 1), 0) << c.type;
        ASSERT_NE(widget.GetWindow(), nullptr);
        EXPECT_TRUE(c.is(widget.GetWindow())) << c.type;
        EXPECT_EQ(widget.GetWindow()->parentWidget(), &parent);
        EXPECT_EQ(widget.GetWindow()->windowTitle(), "Control");
        EXPECT_EQ(widget.GetBaseType(), c.baseType) << c.type;
    }
}
