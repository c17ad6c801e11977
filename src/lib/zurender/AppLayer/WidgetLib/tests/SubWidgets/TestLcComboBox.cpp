// The combo box keeps its dropped-down list four closed heights tall.
#include "WidgetLibTestSupport.h"

#include "SubWidgets/LcComboBox.h"

#include <QAbstractItemView>

using ComboBox = FwTest;

TEST_F(ComboBox, FitHeightMakesTheListFourClosedHeightsTall)
{
    QWidget parent;
    auto *fitted = new LcComboBox(1, &parent);
    auto *plain = new LcComboBox(0, &parent);
    parent.show();
    for (LcComboBox *box : {fitted, plain}) {
        box->addItems({"a", "b", "c"});
        box->resize(100, 22);
    }
    // Four closed heights of 22 make 88; the list gets what the box itself leaves, 88 - 22 = 66.
    EXPECT_EQ(fitted->DroppedHeight(), 88);
    EXPECT_EQ(fitted->view()->maximumHeight(), 66) << "below the 22-pixel box";
    EXPECT_EQ(plain->DroppedHeight(), 0);
    EXPECT_NE(plain->view()->maximumHeight(), 66);
    // The limit follows a later resize: 4 * 30 - 30 = 90, without a new call from the test.
    fitted->resize(100, 30);
    EXPECT_EQ(fitted->view()->maximumHeight(), 90);
}
