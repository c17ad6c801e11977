// The image size dialog: what typed sizes become, refused letters, and
// Cancel writing nothing.
#include "WidgetLibTestSupport.h"

#include "PrintUtils/LcCustomiseSize.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
// Drives the modal size dialog from inside its own event loop and checks what reaches the caller's
// two ints. Input is queued on a zero timer before Run, which blocks until a button is clicked, so
// the queued step has to end with a click. Accepted sizes are stored through the pointers, while a
// rejected run leaves both ints as they were.
class ImageSize : public FwTest
{
protected:
    // Runs the dialog on width and height, types into both edits and
    // presses OK (or Cancel): the modal result.
    int RunTyping(int &width, int &height, const QString &typedWidth, const QString &typedHeight,
                  bool ok = true)
    {
        LcCustomiseSize dialog(nullptr, nullptr);
        // Queued before Run because nothing after that call executes until the dialog closes. The
        // captured references stay valid since Run returns within this scope.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.WidthEdit()->setText(typedWidth);
            dialog.HeightEdit()->setText(typedHeight);
            (ok ? dialog.OkButton() : dialog.CancelButton())->click();
        });
        return dialog.Run(&width, &height);
    }
};
} // namespace

TEST_F(ImageSize, TypedSidesArePositiveAndHeldTo8912)
{
    struct Case
    {
        const char *typed;
        int stored;
    };
    // The sign is dropped before the limits 1 and 8912 apply, so -20000 gives 8912. The value
    // -2147483648 has no positive int counterpart, and 99999999999 does not fit 32 bits. Text
    // without a digit keeps the caller's 333.
    const Case cases[] = {{"-640", 640},
                          {"0", 1},
                          {"20000", 8912},
                          {"8912", 8912},
                          {"8913", 8912},
                          {"1", 1},
                          {" 768", 768},
                          {"+576", 576},
                          {"-20000", 8912},
                          {"-2147483648", 8912},
                          {"99999999999", 8912},
                          {"12.7", 12},
                          {"", 333},
                          {"-", 333}};
    for (const Case &c : cases) {
        int width = 333, height = 444;
        ASSERT_EQ(RunTyping(width, height, c.typed, "576"), QDialog::Accepted) << c.typed;
        EXPECT_EQ(width, c.stored) << c.typed;
        EXPECT_EQ(height, 576) << c.typed;
    }
}

TEST_F(ImageSize, TheEditsShowTheCallersSizeAndRefuseLetters)
{
    int width = 768, height = 576;
    LcCustomiseSize dialog(nullptr, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.WidthEdit()->text(), "768");
        EXPECT_EQ(dialog.HeightEdit()->text(), "576");
        dialog.HeightEdit()->clear();
        // Key events go through the edit's input filtering. The minus stays, yet "120-" is stored
        // as 120.
        QTest::keyClicks(dialog.HeightEdit(), "1a2Bc0-x");
        EXPECT_EQ(dialog.HeightEdit()->text(), "120-");
        dialog.OkButton()->click();
    });
    ASSERT_EQ(dialog.Run(&width, &height), QDialog::Accepted);
    EXPECT_EQ(width, 768);
    EXPECT_EQ(height, 120);
}

TEST_F(ImageSize, CancelAndMissingOutputsWriteNothing)
{
    int width = 768, height = 576;
    EXPECT_EQ(RunTyping(width, height, "100", "200", false), QDialog::Rejected);
    EXPECT_EQ(width, 768);
    EXPECT_EQ(height, 576);
    LcCustomiseSize dialog(nullptr, nullptr);
    // No click is queued here, so a null output must be rejected before the modal loop starts, or
    // the test would hang.
    EXPECT_EQ(dialog.Run(nullptr, &height), QDialog::Rejected);
    EXPECT_EQ(dialog.Run(&width, nullptr), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}
