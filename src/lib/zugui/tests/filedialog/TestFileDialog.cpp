// The file dialogs: extensions that follow the chosen filter, the question
// before a name of another extension, filter texts, and the export dialog's
// file names, profile section and sizes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "error/LcUError.h"
#include "filedialog/LcOmExportDlg.h"
#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "offscreen/LcOmDIBViewer.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"

namespace
{

// Pairs of name and pattern divided by bars. PickFilter counts the pairs from 0: 0 is bmp, 1 jpg,
// 2 all files, 3 the one with two extensions and 4 avi.
const QString kFilter = QStringLiteral("Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|All files (*.*)|*.*|"
                                       "Images (*.jpg;*.png)|*.jpg;*.png|AVI movie (*.avi)|*.avi||");

// A dialog that records what it is asked and answers as told.
class AskingDialog : public LcOmFileDialog
{
public:
    using LcOmFileDialog::LcOmFileDialog;
    // Takes the place of a question to the user: it notes the extension and the filter's name,
    // then returns the scripted answer, 1 to accept the name and 0 to refuse it.
    int ConfirmFileExtension(const QString &chosen, const QString &filterName) override
    {
        asked.emplace_back(chosen, filterName);
        return answer;
    }
    std::vector<std::pair<QString, QString>> asked;
    int answer = 1;
};

// Picks the filter at index (0-based) as the user does in the type box.
void PickFilter(LcOmFileDialog *dialog, int index)
{
    // The combo is found by the object name Qt gives it in its own file dialog, so this works only
    // while that dialog is used and not the platform's native one.
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    // setCurrentIndex sends no activated signal, as that is kept for choices made by the user.
    // Both forms are sent by hand so that whichever one the dialog listens to arrives.
    emit combo->activated(index);
    emit combo->textActivated(combo->itemText(index));
}

// Like PickFilter, relies on the object name inside Qt's own dialog. A failed check here leaves
// only this helper, and the calling test goes on.
void Type(LcOmFileDialog *dialog, const QString &name)
{
    auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    box->setText(name);
}

// Gives each test a Qt application and a new folder of its own, so files from other runs cannot
// change what a dialog finds.
class FileDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        const char *tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name. An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-filedialog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = QString::fromStdString(pattern);
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder.toStdString(), ignored);
    }
    QString m_folder;
};

} // namespace

// These indexes count from 1, unlike those of PickFilter, so 0 finds nothing. The extension is the
// pattern without its leading "*.": "*.jpg;*.jpeg" gives "jpg;*.jpeg", with the rest left as it
// is, and a pattern without that start, such as "Makefile", is given whole.
TEST_F(FileDialogs, TheFilterListGivesNamesAndExtensions)
{
    LcOmFileDialog dialog(1, QString(), QString(), 0,
                          QStringLiteral("AVI movie (*.avi)|*.avi|All files (*.*)|*.*|JPEG (*.jpg;*.jpeg)|"
                                         "*.jpg;*.jpeg|Makefile|Makefile|Nothing||"));
    const struct
    {
        unsigned long index;
        int found;
        const char *name;
        const char *extension;
    } cases[] = {
        {0, 0, "", ""},
        {1, 1, "AVI movie (*.avi)", "avi"},
        {2, 1, "All files (*.*)", "*"},
        {3, 1, "JPEG (*.jpg;*.jpeg)", "jpg;*.jpeg"},
        {4, 1, "Makefile", "Makefile"},
        {5, 0, "", ""}, // empty pattern
        {6, 0, "", ""}, // past the list
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // Both texts start with a value no filter has, which shows that a failed search clears
        // them and does not leave them alone.
        QString name = QStringLiteral("stale");
        QString extension = QStringLiteral("stale");
        EXPECT_EQ(dialog.GetFilterNameAndExtension(c.index, name, extension), c.found);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(extension, QString::fromUtf8(c.extension));
    }
}

// A filter with exactly one real extension replaces the one typed, or adds it when there is none:
// "view.bmp" and "view" both become "view.jpg". A wildcard or a list of extensions gives no single
// answer, so the name stays.
TEST_F(FileDialogs, AnotherFilterPutsItsExtensionOnTheTypedName)
{
    const struct
    {
        const char *typed;
        int filter;
        const char *shown;
    } cases[] = {
        {"view.bmp", 1, "view.jpg"}, {"view", 1, "view.jpg"},
        {"view.bmp", 4, "view.avi"}, {"view.bmp", 2, "view.bmp"}, // *.*
        {"view.bmp", 3, "view.bmp"},                              // several extensions
        {"view", 3, "view"},         {"", 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " -> " + std::to_string(c.filter));
        LcOmFileDialog dialog(0, QStringLiteral("bmp"), QString(), 0, kFilter);
        dialog.setDirectory(m_folder);
        // The name has to be there before the filter is picked, because it is the change of filter
        // that rewrites it.
        Type(&dialog, QString::fromUtf8(c.typed));
        PickFilter(&dialog, c.filter);
        EXPECT_EQ(dialog.GetTypedFileName(), QString::fromUtf8(c.shown));
    }
}

// The question comes only when the typed name has an extension and the filter has a single
// different one. Rows that expect no question carry the answer 0 and are still accepted, so the
// answer was not consulted.
TEST_F(FileDialogs, ANameOfAnotherExtensionIsConfirmedFirst)
{
    const struct
    {
        const char *typed;
        int filter;
        int answer;
        bool asks;
        bool accepted;
    } cases[] = {
        {"report.txt", 4, 1, true, true},  {"report.txt", 4, 0, true, false},
        {"report.avi", 4, 0, false, true}, {"report", 4, 0, false, true},
        {"report.AVI", 4, 0, true, false}, // the comparison is exact
        {"report.txt", 2, 0, false, true}, // *.*
        {"report.txt", 3, 0, false, true}, // several extensions
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
        AskingDialog dialog(0, QString(), QString(), 0, kFilter);
        dialog.setDirectory(m_folder);
        // The filter is picked before typing, the reverse of the test above. Picked afterwards, it
        // would turn "report.txt" into "report.avi" and leave nothing to ask.
        PickFilter(&dialog, c.filter);
        Type(&dialog, QString::fromUtf8(c.typed));
        dialog.answer = c.answer;
        // Starts from a known result, so an accepted one can only come from the call below.
        dialog.setResult(QDialog::Rejected);
        dialog.accept();
        if (c.asks) {
            // Exactly one question, checked before the first entry is read.
            ASSERT_EQ(dialog.asked.size(), 1u);
            // The extension is handed over without its dot, "txt" for "report.txt".
            EXPECT_EQ(dialog.asked[0].first, QFileInfo(QString::fromUtf8(c.typed)).suffix());
            EXPECT_EQ(dialog.asked[0].second, QStringLiteral("AVI movie (*.avi)"));
        } else {
            EXPECT_TRUE(dialog.asked.empty());
        }
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    }
    // The base dialog accepts the name.
    LcOmFileDialog plain(0, QString(), QString(), 0, kFilter);
    EXPECT_EQ(plain.ConfirmFileExtension(QStringLiteral("txt"), QStringLiteral("AVI movie (*.avi)")), 1);
}

// Typing and then picking a filter is the order that renames a single name, and "txt" under the
// avi filter is what raises the question, so both rules would have had their chance here.
TEST_F(FileDialogs, MultipleSelectionNeverAsksNorRenames)
{
    AskingDialog dialog(1, QString(), QString(), LcOmFileDialog::kAllowMultiSelect, kFilter);
    dialog.setDirectory(m_folder);
    Type(&dialog, QStringLiteral("report.txt"));
    PickFilter(&dialog, 4);
    EXPECT_EQ(dialog.OnFileNameOK(), 0);
    EXPECT_TRUE(dialog.asked.empty());
}

TEST(FileDialogFilter, BuildsPairsAndTheAllFilesEntry)
{
    LcOmDesktopResourceModule module("tkfilter");
    // A string is found by the module's name, "_res_" and its number, so this key must match the
    // name given to the module above.
    LcUResource::AddString("tkfilter_res_61442",
                           reinterpret_cast<const unsigned short *>(u"All Files (*.*)"));
    LcOmFileDialogFilter filter(&module);
    // File types can be added as wide strings or as QString, and both end up in the same list in
    // the order of the calls. The pattern is put in brackets after the name and repeated after the
    // bar.
    filter.AddFileType(reinterpret_cast<const unsigned short *>(u"JPEG"),
                       reinterpret_cast<const unsigned short *>(u"*.jpg"));
    filter.AddFileType(QStringLiteral("AVI"), QStringLiteral("*.avi"));
    QString text;
    // The second argument asks for the all-files entry: 0 leaves it out, 1 puts it last. In both
    // cases one more bar closes the list.
    filter.GetFilter(&text, 0);
    EXPECT_EQ(text, QStringLiteral("JPEG (*.jpg)|*.jpg|AVI (*.avi)|*.avi||"));
    LcUWideStringBuffer wide;
    filter.GetFilter(&wide, 1);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(wide.GetString())),
              QStringLiteral("JPEG (*.jpg)|*.jpg|AVI (*.avi)|*.avi|All Files (*.*)|*.*||"));
    // Without the string there is no all-files entry.
    LcOmFileDialogFilter bare;
    // A ready text is taken as it is, with its single bar at the end; GetFilter adds the closing
    // one.
    bare.SetFilter(QStringLiteral("AVI (*.avi)|*.avi|"));
    // The text still holds the first result, so this also shows that GetFilter replaces the
    // contents and does not append.
    bare.GetFilter(&text, 1);
    EXPECT_EQ(text, QStringLiteral("AVI (*.avi)|*.avi||"));
}

// Only a dot in the last part of the path counts: "my.folder/view" gets ".jpg" added and the
// folder keeps its dot, while "x.tar.gz" loses just "gz". Both kinds of slash divide the parts.
TEST(ExportDialogNames, TheExtensionGoesAfterTheNamesLastDot)
{
    const struct
    {
        const char *filter;
        const char *fileName;
        const char *extension;
        const char *result;
        const char *section;
        const char *folder;
    } cases[] = {
        {"JPEG (*.jpg)|*.jpg|", "view", "jpg", "view.jpg", "jpg Settings", ""},
        {"JPEG (*.jpg)|*.jpg|", "a.jpeg", "jpg", "a.jpg", "jpg Settings", ""},
        {"JPEG (*.jpeg)|*.jpeg|", "a.jpg", "jpeg", "a.jpeg", "jpeg Settings", ""},
        {"JPEG (*.jpg)|*.jpg|", "my.folder/view", "jpg", "my.folder/view.jpg", "jpg Settings", "my.folder"},
        {"PNG (*.png)|*.png|", "C:\\out.d\\shot.bmp", "png", "C:\\out.d\\shot.png", "png Settings",
         "C:\\out.d"},
        {"TIFF (*.tiff)|*.tiff|", "/tmp/x.tar.gz", "tiff", "/tmp/x.tar.tiff", "tiff Settings", "/tmp"},
        {"*.bmp", "/v", "bmp", "/v.bmp", "bmp Settings", "/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileName);
        // The pattern is what counts, not the name: "*.bmp" alone, without bars, works too.
        const QString extension = LcOmExportDlg::ExtensionOfFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(extension, QString::fromUtf8(c.extension));
        EXPECT_EQ(LcOmExportDlg::ApplyExtension(QString::fromUtf8(c.fileName), extension),
                  QString::fromUtf8(c.result));
        // The section name is built from the extension alone, so each file type has its own saved
        // values.
        EXPECT_EQ(LcOmExportDlg::SectionName(extension), QString::fromUtf8(c.section));
        QString folder;
        QString name;
        LcOmExportDlg::SplitPath(QString::fromUtf8(c.fileName), &folder, &name);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        // Only the lengths are compared, so the slash used for joining may differ from the one
        // typed. For "/v" the folder is "/" and no second slash may appear.
        EXPECT_EQ(LcOmExportDlg::JoinPath(folder, name).size(), QString::fromUtf8(c.fileName).size());
    }
}

// The height is limited so that the width it gives fits too: at aspect 2 a width of 2000 allows a
// height of 1000, so 3000 and 1500 both become 1000. At 0.5 the height itself is the longer side
// and 2000 is its limit. Aspect 0 limits the height alone.
TEST(ExportDialogSizes, SidesStayWithinTheLimit)
{
    const struct
    {
        int height;
        double aspect;
        int limited;
        int width;
    } cases[] = {
        {3000, 2.0, 1000, 2000}, {1500, 2.0, 1000, 2000}, {900, 2.0, 900, 1800},   {3000, 0, 2000, 0},
        {2500, 0.5, 2000, 1000}, {1999, 0.5, 1999, 999},  {2000, 1.0, 2000, 2000}, {1200, 1.5, 1200, 1800},
        {1400, 1.5, 1334, 2001}, // the ceiling of 2000 / aspect, as the height is rounded up
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " at " + std::to_string(c.aspect));
        const int limited = LcOmExportDlg::LimitHeight(c.height, c.aspect);
        EXPECT_EQ(limited, c.limited);
        // The width is computed from the limited height and cut to a whole number: 1999 * 0.5 is
        // 999.5 and gives 999.
        EXPECT_EQ(LcOmExportDlg::WidthForHeight(limited, c.aspect), c.width);
    }
    // The width has a limit of its own that needs no aspect; a value below it passes unchanged.
    EXPECT_EQ(LcOmExportDlg::LimitWidth(2400), 2000);
    EXPECT_EQ(LcOmExportDlg::LimitWidth(640), 640);
}

namespace
{

// The message box hook is a plain function that can carry no state, so the scripted answer and the
// recorded questions are kept at file scope.
int s_answer = 0;
std::vector<QString> s_questions;

// Takes the place of the real message box, which would wait for a user. Only the text is recorded;
// the other arguments are ignored.
int ScriptedBox(const unsigned short *text, int, int, int)
{
    s_questions.push_back(QString::fromUtf16(reinterpret_cast<const char16_t *>(text)));
    return s_answer;
}

// Adds to the scratch folder what an export dialog needs: a resource module with its strings and
// template, and a message box that answers by itself.
class ExportDialog : public FileDialogs
{
protected:
    void SetUp() override
    {
        FileDialogs::SetUp();
        m_module = std::make_unique<LcOmDesktopResourceModule>("tkexport");
        LcUResource::AddString("tkexport_res_13108",
                               reinterpret_cast<const unsigned short *>(u"already exists."));
        LcUResource::AddString("tkexport_res_13279", reinterpret_cast<const unsigned short *>(u"8 samples"));
        // Ties the number 13400, which the tests pass to the dialog, to the function that builds
        // its controls, so it has to be done before a dialog is made.
        m_module->RegisterDialogTemplate(13400, LcOmExportDlg::BuildTemplate);
        // The list is static and outlives each test, so questions from the test before are
        // dropped.
        s_questions.clear();
        LcUError::SetMessageBoxFuncWcs(ScriptedBox);
    }
    void TearDown() override
    {
        // Removes the scripted box, so code that runs after this fixture does not reach it.
        LcUError::SetMessageBoxFuncWcs(nullptr);
        // The dialogs save under this key, and tests that expect defaults would otherwise read
        // what an earlier one stored.
        LcUSysRegistry::RegZapKey(9,
                                  (std::string(LcUSysRegistry::GetUserRoot()) + "\\jpeg Settings").c_str());
        m_module.reset();
        FileDialogs::TearDown();
    }
    // Gives null when the id is unknown or belongs to another kind of control; the tests use the
    // result without checking, so the id must be that of a line edit.
    QLineEdit *Edit(LcOmExportDlg *dialog, int id)
    {
        return qobject_cast<QLineEdit *>(LcOmDesktopResourceModule::FindControl(dialog, id));
    }
    QComboBox *Combo(LcOmExportDlg *dialog, int id)
    {
        return qobject_cast<QComboBox *>(LcOmDesktopResourceModule::FindControl(dialog, id));
    }
    std::unique_ptr<LcOmDesktopResourceModule> m_module;
};

} // namespace

// The first dialog is closed and destroyed before the second is made, so the saved profile is all
// that links them.
TEST_F(ExportDialog, KeepsFolderSizeAndAntiAliasingPerFileType)
{
    const QString filter = QStringLiteral("JPEG (*.jpeg)|*.jpeg|");
    {
        LcOmExportDlg dialog(nullptr, 13400, filter, m_folder + QStringLiteral("/my.folder/view"), nullptr,
                             m_module.get());
        dialog.OnInitDialog();
        // The extension is added when the dialog starts, and the dot in "my.folder" is not taken
        // for the start of one.
        EXPECT_EQ(Edit(&dialog, LcOmExportDlg::eFileNameEdit)->text(),
                  m_folder + QStringLiteral("/my.folder/view.jpeg"));
        QComboBox *aa = Combo(&dialog, LcOmExportDlg::eAntiAliasCombo);
        EXPECT_EQ(aa->itemText(3), QStringLiteral("8 samples"));
        aa->setCurrentIndex(3);
        // Setting the index alone does not tell the dialog of a user's choice, so the signal is
        // sent as well. Entry 3 is the one with 8 samples.
        emit aa->activated(3);
        EXPECT_EQ(dialog.GetAANum(), 8);
        QLineEdit *height = Edit(&dialog, LcOmExportDlg::eHeightEdit);
        height->clear();
        // Real key strokes are sent because setText does not count as editing by the user. The
        // height is corrected while typing: 300 still fits, and the last 0 makes it 3000, which is
        // cut to 2000.
        QTest::keyClicks(height, QStringLiteral("3000"));
        EXPECT_EQ(height->text(), QStringLiteral("2000"));
        Edit(&dialog, LcOmExportDlg::eWidthEdit)->setText(QStringLiteral("640"));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Nothing was created at that path, so there is no file to ask about.
        EXPECT_TRUE(s_questions.empty());
        EXPECT_EQ(dialog.GetFilename(), m_folder + QStringLiteral("/my.folder/view.jpeg"));
    }
    const std::string section = "jpeg Settings";
    LcUStringBuffer path;
    // No default is given, so a value that was not saved leaves the buffer null, which the next
    // line checks.
    LcUSysRegistry::GetString(section.c_str(), "path", nullptr, &path, LcUSysRegistry::eUser);
    ASSERT_FALSE(path.IsNull());
    // Only the folder is kept, not the file name.
    EXPECT_EQ(QString::fromUtf8(path.GetString()), m_folder + QStringLiteral("/my.folder"));

    // The next export of the type starts in the saved folder with the saved values.
    LcOmExportDlg again(nullptr, 13400, filter, QStringLiteral("elsewhere/shot.bmp"), nullptr,
                        m_module.get());
    // The given path is taken apart: "elsewhere" gives way to the saved folder, "shot" stays, and
    // "bmp" becomes the filter's "jpeg".
    again.OnInitDialog();
    EXPECT_EQ(Edit(&again, LcOmExportDlg::eFileNameEdit)->text(),
              m_folder + QStringLiteral("/my.folder/shot.jpeg"));
    EXPECT_EQ(Edit(&again, LcOmExportDlg::eWidthEdit)->text(), QStringLiteral("640"));
    EXPECT_EQ(Edit(&again, LcOmExportDlg::eHeightEdit)->text(), QStringLiteral("2000"));
    EXPECT_EQ(again.GetAANum(), 8);
}

TEST_F(ExportDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes)
{
    const QString file = m_folder + QStringLiteral("/view.jpeg");
    // The file has to be there before the dialog is confirmed, or no question would be asked.
    std::ofstream(file.toStdString()) << "old";
    // The refused case must come first. It expects nothing in the profile, and the accepted one
    // after it leaves a value there. Of the two answers only 10 lets the export go on.
    const struct
    {
        int answer;
        bool accepted;
    } cases[] = {{6, false}, {10, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        s_questions.clear();
        s_answer = c.answer;
        LcOmExportDlg dialog(nullptr, 13400, QStringLiteral("JPEG (*.jpeg)|*.jpeg|"), file, nullptr,
                             m_module.get());
        dialog.OnInitDialog();
        // Makes sure that an accepted result comes from OnOK.
        dialog.setResult(QDialog::Rejected);
        dialog.OnOK();
        ASSERT_EQ(s_questions.size(), 1u);
        // The text is the full path, a space and the resource string set up by the fixture.
        EXPECT_EQ(s_questions[0], file + QStringLiteral(" already exists."));
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // The profile is written only once the export is accepted: -1 is the fallback for a
        // missing value, and 0 is the index of the first anti-aliasing entry.
        EXPECT_EQ(LcUSysRegistry::GetInt32("jpeg Settings", "anti-alias", -1, LcUSysRegistry::eUser),
                  c.accepted ? 0 : -1);
    }
}

TEST_F(ExportDialog, BadProfileValuesAreBroughtIntoRange)
{
    // The values are stored before the dialog exists, because OnInitDialog reads them.
    LcUSysRegistry::SetInt32("jpeg Settings", "anti-alias", 40, LcUSysRegistry::eUser);
    LcUSysRegistry::SetInt32("jpeg Settings", "size selection", -3, LcUSysRegistry::eUser);
    LcUSysRegistry::SetInt32("jpeg Settings", "height", 90000, LcUSysRegistry::eUser);
    LcOmExportDlg dialog(nullptr, 13400, QStringLiteral("JPEG (*.jpeg)|*.jpeg|"), QStringLiteral("view"),
                         nullptr, m_module.get());
    dialog.OnInitDialog();
    // An index past the list goes back to the first entry, one sample, not to the last. The height
    // below is treated differently: it is cut to the nearest allowed value, 2000.
    EXPECT_EQ(dialog.GetAANum(), 1);
    EXPECT_EQ(Combo(&dialog, LcOmExportDlg::eSizeCombo)->currentIndex(), 0);
    EXPECT_EQ(Edit(&dialog, LcOmExportDlg::eHeightEdit)->text(), QStringLiteral("2000"));
}

namespace
{

// A review state whose present view is an image of 400 x 200 pixels.
class WideViewState : public LcOpState
{
public:
    const LcOaViewer *GetViewer() const override { return &m_viewer; }

private:
    // Owned by the state, so the pointer from GetViewer is good only as long as the state lives.
    // 400 by 200 gives an aspect of 2.
    LcOmDIBViewer m_viewer{400, 200, nullptr, nullptr};
};

} // namespace

TEST_F(ExportDialog, KeepingTheViewsAspectLetsTheHeightGiveTheWidth)
{
    // Made before the dialog that gets its address, so it is destroyed after it.
    WideViewState state;
    LcOmExportDlg dialog(&state, 13400, QStringLiteral("JPEG (*.jpeg)|*.jpeg|"), QStringLiteral("view"),
                         nullptr, m_module.get());
    dialog.OnInitDialog();
    QLineEdit *width = Edit(&dialog, LcOmExportDlg::eWidthEdit);
    QLineEdit *height = Edit(&dialog, LcOmExportDlg::eHeightEdit);
    // Free size starts at the view's.
    EXPECT_EQ(width->text(), QStringLiteral("400"));
    EXPECT_EQ(height->text(), QStringLiteral("200"));
    QComboBox *size = Combo(&dialog, LcOmExportDlg::eSizeCombo);
    // Entry 1 keeps the view's aspect, entry 2 takes the view's own size, and entry 0, where the
    // dialog starts, leaves both sides free.
    size->setCurrentIndex(1);
    emit size->activated(1);
    // The width is locked because it now follows from the height.
    EXPECT_FALSE(width->isEnabled());
    EXPECT_TRUE(height->isEnabled());
    height->clear();
    QTest::keyClicks(height, QStringLiteral("3000"));
    // At aspect 2 a height of 1000 already gives the widest allowed side, 2000, so the typed 3000
    // is cut further than it would be without a view.
    EXPECT_EQ(height->text(), QStringLiteral("1000"));
    EXPECT_EQ(width->text(), QStringLiteral("2000"));
    // The view's own size fixes both.
    size->setCurrentIndex(2);
    emit size->activated(2);
    EXPECT_EQ(width->text(), QStringLiteral("400"));
    EXPECT_EQ(height->text(), QStringLiteral("200"));
    EXPECT_FALSE(width->isEnabled());
    EXPECT_FALSE(height->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.GetWidth(), 400);
    EXPECT_EQ(dialog.GetHeight(), 200);
    // The chosen entry is saved by its index along with the sides.
    EXPECT_EQ(LcUSysRegistry::GetInt32("jpeg Settings", "size selection", -1, LcUSysRegistry::eUser), 2);
}

TEST_F(ExportDialog, BrowsePicksTheFileInASaveDialogStartedFromTheTypedName)
{
    // The picker is to open in this folder, so it must exist.
    std::filesystem::create_directory((m_folder + QStringLiteral("/sub")).toStdString());
    LcOmExportDlg dialog(nullptr, 13400, QStringLiteral("JPEG (*.jpeg)|*.jpeg|"), QStringLiteral("view"),
                         nullptr, m_module.get());
    dialog.OnInitDialog();
    // The colon is there to be replaced: the picker starts with "shot_1.jpeg".
    Edit(&dialog, LcOmExportDlg::eFileNameEdit)->setText(m_folder + QStringLiteral("/sub/shot:1.jpeg"));
    QString started;
    QString filters;
    // Has to be queued before the click, which does not return while the picker is open. The
    // picker's own event loop then runs this, so the variables taken by reference are still alive.
    QTimer::singleShot(0, [&] {
        auto *picker = dynamic_cast<LcOmFileDialog *>(QApplication::activeModalWidget());
        // A failed check leaves only this function, not the test.
        ASSERT_NE(picker, nullptr);
        // The name and filters are read before accept, which closes the picker and lets the click
        // return.
        started = picker->GetTypedFileName();
        filters = picker->nameFilters().join(u'|');
        picker->accept();
    });
    qobject_cast<QPushButton *>(LcOmDesktopResourceModule::FindControl(&dialog, LcOmExportDlg::eBrowseButton))
        ->click();
    EXPECT_EQ(started, QStringLiteral("shot_1.jpeg"));
    // The picker offers just the export's own filter, without an all-files entry.
    EXPECT_EQ(filters, QStringLiteral("JPEG (*.jpeg)"));
    // The picked path goes back into the edit with the replaced character, not the name first
    // typed.
    EXPECT_EQ(Edit(&dialog, LcOmExportDlg::eFileNameEdit)->text(),
              m_folder + QStringLiteral("/sub/shot_1.jpeg"));
}
