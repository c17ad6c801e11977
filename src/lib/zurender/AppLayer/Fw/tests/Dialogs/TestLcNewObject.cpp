// The list question: the chosen item's value on OK, -1 on Cancel, and the
// caller's answer kept on OK without a choice.
#include "Dialogs/LcNewObject.h"
#include "FwTestSupport.h"

#include <QListWidget>

TEST_F(FwTest, TheListQuestionAnswersTheChosenItemsValue)
{
    const LtWinfo items[] = {{40, nullptr, "Forty"}, {41, nullptr, "Forty-one"}, {42, nullptr, "Forty-two"}};
    int answer = 7;
    {
        LcNewObject dialog(&answer, "", items, 3, nullptr, nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Choose"); // the framework's caption
        ASSERT_EQ(dialog.List()->count(), 3);
        EXPECT_EQ(dialog.List()->item(2)->text(), "Forty-two");
        dialog.accept();
        EXPECT_EQ(answer, 7);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        LcNewObject dialog(&answer, "Pick a type", items, 3, nullptr, nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Pick a type");
        dialog.List()->setCurrentRow(1);
        dialog.accept();
        EXPECT_EQ(answer, 41);
    }
    {
        LcNewObject dialog(&answer, "Pick", items, 3, nullptr, nullptr);
        dialog.List()->setCurrentRow(2);
        // A double click on a row is OK.
        emit dialog.List()->itemDoubleClicked(dialog.List()->item(2));
        EXPECT_EQ(answer, 42);
        dialog.reject();
        EXPECT_EQ(answer, -1);
    }
    {
        // No items: nothing to choose, nothing read.
        answer = 3;
        LcNewObject dialog(&answer, "Pick", nullptr, 5, nullptr, nullptr);
        EXPECT_EQ(dialog.List()->count(), 0);
        dialog.accept();
        EXPECT_EQ(answer, 3);
    }
}
