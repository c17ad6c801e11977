// The culling options, the missing-reference and input dialogs, and the
// check of localised formats.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>

#include "DialogTestSupport.h"
#include "TkTestCommaLocale.h"
#include "dialog/LcOmWin32CullingDlg.h"
#include "dialog/LcOmWin32InputBoxDlg.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "dialog/LcOmWin32XRefDlg.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Culling = LcOmWin32CullingDlg;

// Reinterprets the 16-bit units in place without a copy, so the result is valid only as long as
// the text passed in.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Copies up to the terminator. A null pointer gives an empty string, so a comparison through this
// function does not tell null from empty.
std::u16string U16(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// Each test gets its own Initialise and Terminate. No kernel is set up, so the dialogs here run on
// plain values or a null state.
class LocaleDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        LcOmWin32LocaleDlgCreator::Initialise();
    }
    void TearDown() override { LcOmWin32LocaleDlgCreator::Terminate(); }

    // Collects the texts of the messages raised during a test, which lets a test check that there
    // were none or exactly one.
    DialogMessages m_messages;
};

// Runs a culling dialog over the values with step as the user.
Culling::Values RunCulling(const Culling::Values &start, int *result, std::function<void(QDialog *)> step)
{
    Culling::Values defaults;
    defaults.m_area = 1.0;
    // 0.25 and 800 are the camera's distances, which the near and far edits show while they are
    // automatic.
    Culling dialog(start, defaults, 0.25, 800.0, nullptr);
    WhenModal("104", step);
    *result = dialog.DoModal();
    // Read after the dialog has closed. After Cancel these are the start values, whatever the
    // controls held.
    return dialog.GetValues();
}

} // namespace

TEST_F(LocaleDialogs, AnAreaTypedWithADecimalCommaIsAccepted)
{
    TkTestCommaLocale comma;
    // Without the comma locale the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(comma.IsActive()) << "localedef is needed";
    Culling::Values start;
    start.m_area = 2.0;
    // 0 means automatic: the near edit is disabled and shows the camera's 0.25, while the far edit
    // can be typed in.
    start.m_near = 0.0;
    start.m_far = 500.0;
    int result = 0;
    Culling::Values values = RunCulling(start, &result, [](QDialog *dialog) {
        // Numbers are shown the locale's way too.
        EXPECT_EQ(ControlOf<QLineEdit>(dialog, Culling::eIDC_NEAR)->text(), QStringLiteral("0,25000"));
        EXPECT_FALSE(ControlOf<QLineEdit>(dialog, Culling::eIDC_NEAR)->isEnabled());
        EXPECT_TRUE(ControlOf<QLineEdit>(dialog, Culling::eIDC_FAR)->isEnabled());
        // The comma has to be read as the decimal sign; a reading that stopped at it would give 1
        // instead of 1.5.
        Type(dialog, Culling::eIDC_AREA, QStringLiteral("1,5"));
        Type(dialog, Culling::eIDC_FAR, QStringLiteral("750,25"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_EQ(result, LcOmWin32LocaleDlg::eIDOK);
    EXPECT_DOUBLE_EQ(values.m_area, 1.5);
    // Near automatic stores 0 though its edit shows the camera's distance.
    EXPECT_DOUBLE_EQ(values.m_near, 0.0);
    EXPECT_DOUBLE_EQ(values.m_far, 750.25);
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(LocaleDialogs, ANumberThatIsNoneKeepsTheDialogOpen)
{
    Culling::Values start;
    start.m_area = 2.0;
    start.m_backface = 2;
    int result = 0;
    bool stayed = false;
    QString focused;
    // Capturing by reference works because the step runs inside RunCulling, while the locals are
    // alive.
    Culling::Values values = RunCulling(start, &result, [&](QDialog *dialog) {
        EXPECT_EQ(ControlOf<QComboBox>(dialog, Culling::eIDC_BACKFACE)->currentData().toInt(), 2);
        Type(dialog, Culling::eIDC_AREA, QStringLiteral("1.5x"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
        // Sampled right after the first OK, as the dialog is closed by the time RunCulling
        // returns.
        stayed = dialog->isVisible();
        // The name of a control is its id in decimal, which the check below compares with the area
        // edit.
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        // A number, the area switched off and a mode chosen then close it.
        Type(dialog, Culling::eIDC_AREA, QStringLiteral("3"));
        ControlOf<QCheckBox>(dialog, Culling::eIDC_AREA_ENABLE)->click();
        EXPECT_FALSE(ControlOf<QLineEdit>(dialog, Culling::eIDC_AREA)->isEnabled());
        ControlOf<QComboBox>(dialog, Culling::eIDC_BACKFACE)->setCurrentIndex(0);
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(focused, QString::number(Culling::eIDC_AREA));
    // One message for two clicks on OK: the second click, with a valid number, raised none. The
    // size is asserted because the next line reads the first text.
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], QStringLiteral("\"1.5x\" is not a number."));
    EXPECT_EQ(result, LcOmWin32LocaleDlg::eIDOK);
    // The area is switched off, so 0 is stored and the typed 3 is dropped.
    EXPECT_DOUBLE_EQ(values.m_area, 0.0);
    EXPECT_EQ(values.m_backface, 0);
}

TEST_F(LocaleDialogs, DefaultsKeepTheBackFaceModeAndCancelChangesNothing)
{
    Culling::Values start;
    start.m_area = 7.0;
    start.m_near = 2.0;
    start.m_far = 90.0;
    start.m_backface = 1;
    int result = 0;
    Culling::Values values = RunCulling(start, &result, [](QDialog *dialog) {
        // The button changes the controls only. Near and far go to automatic and the far edit
        // shows the camera's 800, but the chosen back-face mode of 1 remains.
        Click(dialog, Culling::eIDC_DEFAULTS);
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_NEAR_AUTO)->isChecked());
        EXPECT_TRUE(ControlOf<QCheckBox>(dialog, Culling::eIDC_FAR_AUTO)->isChecked());
        EXPECT_EQ(ControlOf<QLineEdit>(dialog, Culling::eIDC_FAR)->text(), QStringLiteral("800.00000"));
        EXPECT_EQ(ControlOf<QComboBox>(dialog, Culling::eIDC_BACKFACE)->currentData().toInt(), 1);
        Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
    });
    EXPECT_EQ(result, LcOmWin32LocaleDlg::eIDCANCEL);
    // The defaults were in the controls when Cancel was clicked, yet the values are those the
    // dialog started with.
    EXPECT_DOUBLE_EQ(values.m_area, 7.0);
    EXPECT_DOUBLE_EQ(values.m_near, 2.0);
    EXPECT_DOUBLE_EQ(values.m_far, 90.0);
}

TEST_F(LocaleDialogs, AnEmptyBackFaceTextLeavesItsEntryOut)
{
    // Both texts are replaced for the length of this test. The empty one takes its entry out of
    // the list; the other shows under its new name.
    DialogTestText none("IDC_WIN32_CULLDLG_BACKFACE1", u"");
    DialogTestText renamed("IDC_WIN32_CULLDLG_BACKFACE2", u"Alle");
    Culling::Values start;
    start.m_backface = 2;
    int result = 0;
    RunCulling(start, &result, [](QDialog *dialog) {
        QComboBox *box = ControlOf<QComboBox>(dialog, Culling::eIDC_BACKFACE);
        ASSERT_EQ(box->count(), 2);
        // With the middle entry gone, position 1 carries mode 2. Code that took the position for
        // the mode would select or store the wrong one.
        EXPECT_EQ(box->itemData(1).toInt(), 2);
        EXPECT_EQ(box->currentText(), QStringLiteral("Alle"));
        Click(dialog, LcOmWin32LocaleDlg::eIDCANCEL);
    });
}

TEST(LcOmWin32XRefDlg, AReferenceNoPlugInMatchesOffersItsExtensionThenEveryFile)
{
    // The extension starts at the last dot, so the dot in the folder v1.2 does not count, and its
    // letter case is kept. A name without a dot gives a pattern that matches any name.
    const struct
    {
        const char16_t *reference;
        const char16_t *own;
    } cases[] = {
        {u"parts/pump.xyz", u"*.xyz"}, {u"C:\\models\\v1.2\\valve.XYZ", u"*.XYZ"}, {u"README", u"*"}};
    for (const auto &c : cases) {
        auto filters = LcOmWin32XRefDlg::BrowseFilters(QString::fromUtf16(c.reference));
        // Asserted, because the lines below index both entries.
        ASSERT_EQ(filters.size(), 2u);
        EXPECT_EQ(filters[0].first, QString::fromUtf16(c.own));
        EXPECT_EQ(filters[0].second, QString::fromUtf16(c.own));
        EXPECT_EQ(filters[1].first, QStringLiteral("*.*"));
        EXPECT_EQ(filters[1].second, QStringLiteral("*.*"));
    }
    // Qt wants the patterns in brackets, separated by blanks instead of semicolons. The pattern
    // for every file becomes a lone asterisk, which also matches a name without a dot, such as
    // README.
    QStringList names =
        LcOmWin32XRefDlg::QtNameFilters({{QStringLiteral("Meshes"), QStringLiteral("*.obj;*.objx")},
                                         {QStringLiteral("*.*"), QStringLiteral("*.*")}});
    EXPECT_EQ(names, QStringList({QStringLiteral("Meshes (*.obj *.objx)"), QStringLiteral("*.* (*)")}));
}

TEST_F(LocaleDialogs, AMissingReferenceIsResolvedIgnoredOrCancelled)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The block writes and closes the file before the dialog opens. OK depends on it: the button
    // is disabled for the missing path and enabled once the text names this file.
    const QString found = folder.path() + QStringLiteral("/pump.xyz");
    {
        FILE *file = fopen(found.toUtf8().constData(), "w");
        ASSERT_NE(file, nullptr);
        fputs("model", file);
        fclose(file);
    }
    const QString missing = folder.path() + QStringLiteral("/gone.xyz");
    QWidget owner;
    owner.show();
    bool ownerDisabled = false;
    WhenModal("302", [&](QDialog *dialog) {
        // Sampled while the dialog is up. The owner has to be disabled during the dialog and
        // enabled again after it, which is checked at the end.
        ownerDisabled = !owner.isEnabled();
        QLineEdit *location = ControlOf<QLineEdit>(dialog, LcOmWin32XRefDlg::eIDC_LOCATION);
        EXPECT_EQ(location->text(), missing);
        EXPECT_FALSE(ControlOf<QPushButton>(dialog, LcOmWin32LocaleDlg::eIDOK)->isEnabled());
        // OK of a disabled button does nothing, Return neither.
        QTest::keyClick(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        Type(dialog, LcOmWin32XRefDlg::eIDC_LOCATION, found);
        EXPECT_TRUE(ControlOf<QPushButton>(dialog, LcOmWin32LocaleDlg::eIDOK)->isEnabled());
        // Help does not end the dialog, so OK can still be clicked after it.
        Click(dialog, LcOmWin32XRefDlg::eIDC_HELP);
        EXPECT_TRUE(dialog->isVisible());
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    // Keeps the text alive, since W hands out a pointer into it; the loop further down uses it
    // too.
    std::u16string reference = missing.toStdU16String();
    LcUWideStringBuffer location;
    EXPECT_EQ(
        LcOmWin32LocaleDlgCreator::DoResolveXRef(nullptr, nullptr, W(reference.c_str()), &location, &owner),
        LcOpPlugin::eXREF_RESOLVED);
    EXPECT_EQ(U16(location.GetString()), found.toStdU16String());
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.isEnabled());

    // The three ways out without a location have to stay distinct for the caller: Cancel fails,
    // Ignore reports not found and Ignore All unresolved.
    const struct
    {
        int button;
        LcOpPlugin::XrefStatus status;
    } cases[] = {{LcOmWin32LocaleDlg::eIDCANCEL, LcOpPlugin::eXREF_FAILED},
                 {LcOmWin32XRefDlg::eIDC_IGNORE, LcOpPlugin::eXREF_NOT_FOUND},
                 {LcOmWin32XRefDlg::eIDC_IGNORE_ALL, LcOpPlugin::eXREF_UNRESOLVED}};
    for (const auto &c : cases) {
        int button = c.button;
        WhenModal("302", [button](QDialog *dialog) { Click(dialog, button); });
        // Starts with a text, so that a write to the buffer would show. The location is filled in
        // only for a resolved reference.
        LcUWideStringBuffer untouched(W(u"before"));
        EXPECT_EQ(LcOmWin32LocaleDlgCreator::DoResolveXRef(nullptr, nullptr, W(reference.c_str()), &untouched,
                                                           nullptr),
                  c.status);
        EXPECT_EQ(U16(untouched.GetString()), u"before");
    }
}

TEST_F(LocaleDialogs, TheInputBoxAnswersTheTextOrNothing)
{
    // Called with a null title, so the dialog shows its default one; the second run passes its
    // own.
    WhenModal("303", [](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Tarnwick"));
        EXPECT_EQ(ControlOf<QLabel>(dialog, LcOmWin32InputBoxDlg::eIDC_PROMPT)->text(),
                  QStringLiteral("Name:"));
        QLineEdit *edit = ControlOf<QLineEdit>(dialog, LcOmWin32InputBoxDlg::eIDC_TEXT);
        EXPECT_EQ(edit->text(), QStringLiteral("start"));
        EXPECT_EQ(dialog->focusWidget(), edit);
        // The typed text replaces the offered start instead of being added to it, which needs the
        // start text to be selected when the dialog opens.
        QTest::keyClicks(edit, QStringLiteral("Pumpe \u00C4"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    LcUWideString text = LcOmWin32LocaleDlgCreator::DoInputBox(nullptr, W(u"Name:"), W(u"start"), nullptr);
    // The umlaut must come back as the same 16-bit unit.
    EXPECT_EQ(U16(text.GetString()), u"Pumpe \u00C4");

    WhenModal("303", [](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Own title"));
        EXPECT_EQ(ControlOf<QLineEdit>(dialog, LcOmWin32InputBoxDlg::eIDC_TEXT)->maxLength(),
                  LcOmWin32InputBoxDlg::kMaxText);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    text = LcOmWin32LocaleDlgCreator::DoInputBox(nullptr, W(u"Name:"), W(u"start"), W(u"Own title"));
    // Cancel answers an empty string and not a null one, so a caller can ask for its length but
    // cannot tell Cancel from an emptied text.
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(text.GetLength(), 0);
}

TEST(LcOmWin32LocaleText, ReadsTheArgumentsOfAFormat)
{
    // The signature has one word per argument, separated by blanks: ws and ns for wide and narrow
    // text, i, l and ll for integers, d for a number with a fraction. A doubled percent sign takes
    // no argument, and an asterisk takes an int before the value, so the format with two asterisks
    // gives i i i ws. Widths and precisions are accepted up to 1024.
    const struct
    {
        const char16_t *format;
        int ok;
        const char *signature;
    } cases[] = {
        {u"plain", 1, ""},
        {u"100%% sure", 1, ""},
        {u"\"%s\" is %d%%", 1, "ws i"},
        {u"%-8.3f|%ld|%lld|%I64d|%zu|%td|%jd|%Lg|%I32d", 1, "d l ll ll z z j Ld i"},
        {u"%hs %S %ls %hhs %c %hc %C %lc %p", 1, "ns ns ws ws i i i i p"},
        {u"%*d %.*s", 1, "i i i ws"},
        // The formatter takes one length only: "%lhd" reads no number.
        {u"%lhd", 0, ""},
        {u"%qd", 0, ""},
        {u"%1024s|%.1024f", 1, "ws d"},
        {u"%1025s", 0, ""},
        {u"%.99999999999999999999d", 0, ""},
        {u"%n", 0, ""},
        {u"%1$s", 0, ""},
        {u"%y", 0, ""},
        {u"ends with %", 0, ""},
    };
    for (const auto &c : cases) {
        // Starts with a text so that a format without arguments has to clear it: the row "plain"
        // expects an empty signature.
        std::string signature = "unset";
        EXPECT_EQ(LcOmWin32LocaleText::Signature(W(c.format), &signature), c.ok) << U16(W(c.format)).size();
        if (c.ok) {
            EXPECT_EQ(signature, c.signature);
        }
    }
}

TEST_F(LocaleDialogs, ATranslationWithAStrayConversionIsNotUsed)
{
    // The fallback whenever a translation does not fit. It takes one wide text, and the
    // translations below are measured against that.
    const unsigned short *shipped = W(u"\"%s\" is not a number.");
    // A translation may take fewer arguments than the shipped text, as "Keine Zahl." does, but not
    // more or of another kind. An empty one is refused as well, and the shipped text is used.
    const struct
    {
        const char16_t *translation;
        const char16_t *expected;
    } cases[] = {
        {u"\u00AB%s\u00BB ist keine Zahl.", u"\u00ABabc\u00BB ist keine Zahl."},
        {u"Keine Zahl.", u"Keine Zahl."},
        // A stray text, a number and a write through an argument.
        {u"%s ist keine Zahl: %s", u"\"abc\" is not a number."},
        {u"%d ist keine Zahl", u"\"abc\" is not a number."},
        {u"%s%n", u"\"abc\" is not a number."},
        {u"%2$s", u"\"abc\" is not a number."},
        {u"", u"\"abc\" is not a number."},
    };
    for (const auto &c : cases) {
        // Lives for one pass of the loop, so each row sees its own translation.
        DialogTestText text("IDD_WIN32_CULLING_DLG_INVALID_FLOAT", c.translation);
        LcUWideStringBuffer out;
        LcOmWin32LocaleText::Format(&out, "IDD_WIN32_CULLING_DLG_INVALID_FLOAT", shipped, W(u"abc"));
        EXPECT_EQ(U16(out.GetString()), std::u16string(c.expected));
        // The dialog's own message goes the same way.
        EXPECT_EQ(Culling::InvalidNumberText(QStringLiteral("abc")).toStdU16String(),
                  std::u16string(c.expected));
    }
    // The expiry message takes two numbers; one stray text is refused.
    DialogTestText expiry("IDS_WIN32_PUBDLG_INVALID_EXPIRY_DATE", u"Datum zwischen %d und %s");
    // A narrow text read as a wide one would run past its end.
    EXPECT_EQ(LcOmWin32LocaleText::IsCompatible(W(u"%hhs"), W(u"%hs")), 0);
    // Both spellings mean a narrow text, so it is the kind of argument that is compared and not
    // the spelling.
    EXPECT_EQ(LcOmWin32LocaleText::IsCompatible(W(u"%S"), W(u"%hs")), 1);
    // ll and l count as different kinds, whatever their sizes on the platform.
    EXPECT_EQ(LcOmWin32LocaleText::IsCompatible(W(u"%lld"), W(u"%ld")), 0);
    // Held in a variable because the check below compares addresses: FindFormat has to return this
    // very pointer when it refuses the translation.
    const unsigned short *twoNumbers = W(u"%d %d");
    EXPECT_EQ(LcOmWin32LocaleText::FindFormat("IDS_WIN32_PUBDLG_INVALID_EXPIRY_DATE", twoNumbers),
              twoNumbers);
}

TEST_F(LocaleDialogs, ADialogAskedForFromAnotherThreadRunsOnTheInterfaceThread)
{
    // Atomic, as the worker sets it while the interface thread polls it. The answer is a plain
    // object and is read only after the join.
    std::atomic<bool> done{false};
    std::atomic<bool> onInterfaceThread{false};
    LcUWideString answer;
    // Drives the input box once it is up, from the interface thread's loop.
    QTimer driver;
    // An interval of 0 fires whenever the event loop has nothing else to do, including the
    // dialog's own modal loop.
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The timer also fires before the input box is up, and then there is nothing to drive yet.
        if (!dialog || dialog->objectName() != QStringLiteral("303"))
            return;
        // Stopped before the dialog is driven, so that the step runs once.
        driver.stop();
        onInterfaceThread = dialog->thread() == QThread::currentThread() &&
                            QThread::currentThread() == QCoreApplication::instance()->thread();
        Type(dialog, LcOmWin32InputBoxDlg::eIDC_TEXT, QStringLiteral("from a worker"));
        Click(dialog, LcOmWin32LocaleDlg::eIDOK);
    });
    driver.start();
    // The call in the worker returns only when the dialog has been closed on the interface thread.
    std::thread worker([&] {
        answer = LcOmWin32LocaleDlgCreator::DoInputBox(nullptr, W(u"Name:"), W(u""), nullptr);
        // Set before the wake-up is posted. The other way round, the loop below could wake, still
        // find false and go back to waiting.
        done = true;
        // Wakes the interface thread's wait below.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    // The interface thread has to keep handling events here. Joining the worker at once would
    // block both: the worker waits for a dialog that this thread has to run.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    EXPECT_TRUE(onInterfaceThread);
    EXPECT_EQ(U16(answer.GetString()), u"from a worker");
}
