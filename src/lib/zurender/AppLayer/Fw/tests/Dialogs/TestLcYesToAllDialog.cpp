// The yes-to-all question: each button's answer and the dialog's end, and
// the close box answering No.
#include "FwTestSupport.h"

#include "Dialogs/LcYesToAllDialog.h"

#include <QPushButton>
#include <QTimer>

TEST_F(FwTest, YesToAllAnswersByButtonAndTheCloseBoxIsNo)
{
    struct Case
    {
        const char *press; // "yes", "no", "all" or "close"
        int answer;
        int ended;
    };
    const Case cases[] = {
        {"yes", 0, QDialog::Accepted},
        {"no", 1, QDialog::Rejected},
        {"all", 2, QDialog::Accepted},
        {"close", 1, QDialog::Rejected},
    };
    for (const Case &c : cases) {
        int answer = -1;
        LcYesToAllDialog dialog(nullptr, QStringLiteral("Delete \"Red\"?"), QStringLiteral("Delete"),
                                &answer);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Delete"));
        EXPECT_EQ(dialog.Message(), QStringLiteral("Delete \"Red\"?"));
        const std::string press = c.press;
        // Pressed once the dialog runs its own loop.
        QTimer::singleShot(0, &dialog, [&] {
            if (press == "yes")
                dialog.YesButton()->click();
            else if (press == "no")
                dialog.NoButton()->click();
            else if (press == "all")
                dialog.YesToAllButton()->click();
            else
                dialog.close();
        });
        EXPECT_EQ(dialog.exec(), c.ended) << c.press;
        EXPECT_EQ(answer, c.answer) << c.press;
    }
    // The buttons carry the framework's texts.
    int answer = -1;
    LcYesToAllDialog dialog(nullptr, QString(), QString(), &answer);
    EXPECT_EQ(dialog.YesButton()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dialog.NoButton()->text(), QStringLiteral("No"));
    EXPECT_EQ(dialog.YesToAllButton()->text(), QStringLiteral("Yes to All"));
}
