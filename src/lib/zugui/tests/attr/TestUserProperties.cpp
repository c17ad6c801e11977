// The list page as the editor of user-defined properties: a category added,
// properties of the four types inserted and named, values edited in the
// user's number format, a boolean toggled, a row dragged, everything kept
// in the model and shown again, and kept through a file set saved and
// loaded into another kernel; refusals of bad numbers, a page that is not
// editable, and the clipboard as another program reads it.

#include "AttrTestKit.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <stdlib.h>

#include "../dialog/DialogTestSupport.h"
#include "attr/LcOmAttributeListCtrl.h"
#include "attr/LcOmListAttributePage.h"
#include "chunk/LcUChunkFileReplace.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include <QMessageBox>
#include "dialog/LcOmWin32InputBoxDlg.h"
#include "doc/LcOmEditHyperlinks.h"

namespace
{

using attrtest::AttrTest;
using attrtest::Q;
using attrtest::W;
using List = LcOmAttributeListCtrl;

// An environment variable set for the test and put back after it.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        const char *old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    std::string m_old;
};

class UserPropertiesTest : public AttrTest
{
protected:
    // The page of the node's new user-defined category, shown.
    LcOmListAttributePage *AddCategory()
    {
        auto *item = dynamic_cast<LcOmListAttributePage *>(Sheet()->GetAttributePage(0));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->GetList()->OnCommand(List::eCMD_NEW_CATEGORY, -1);
        auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("New Category"));
        EXPECT_NE(page, nullptr) << Tabs().join("|").toStdString();
        if (page)
            Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
        return page;
    }
    // Types a name into the label edit the insertion opened.
    static void Name(List *list, const QString &name)
    {
        QLineEdit *edit = list->GetLabelEdit();
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());
        QTest::keyClicks(edit, name);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_FALSE(edit->isVisible());
    }
    static QPoint CellCentre(List *list, int row, int column)
    {
        return list->visualRect(list->model()->index(row, column)).center();
    }
    static void DoubleClickValue(List *list, int row)
    {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, CellCentre(list, row, 1));
    }
    // Answers the value input box with text.
    static void Answer(const QString &text)
    {
        WhenModal("303", [text](QDialog *dialog) {
            auto *edit = ControlOf<QLineEdit>(dialog, LcOmWin32InputBoxDlg::eIDC_TEXT);
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->selectAll();
            QTest::keyClicks(edit, text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    // A left-button drag on the list's viewport from one row to another,
    // as the window system delivers it: press and moves on the list, then,
    // once the page holds the mouse, moves and the release on the page.
    static void DragRow(LcOmListAttributePage *page, int from, int to)
    {
        List *list = page->GetList();
        QWidget *viewport = list->viewport();
        const QPoint start = CellCentre(list, from, 0);
        const QPoint end = CellCentre(list, to, 0);
        auto send = [](QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        const QPoint g0 = viewport->mapToGlobal(start);
        const QPoint g1 = viewport->mapToGlobal(end);
        send(viewport, QEvent::MouseButtonPress, g0, Qt::LeftButton, Qt::LeftButton);
        send(viewport, QEvent::MouseMove, g0 + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
        ASSERT_EQ(page->IsDragging(), 1);
        send(page, QEvent::MouseMove, g1, Qt::NoButton, Qt::LeftButton);
        send(page, QEvent::MouseButtonRelease, g1, Qt::LeftButton, Qt::NoButton);
    }
    static QStringList Names(List *list)
    {
        QStringList out;
        for (int row = 0; row < list->rowCount(); ++row)
            out << list->RowName(row);
        return out;
    }
};

TEST_F(UserPropertiesTest, EditsOfEachTypeAreWrittenToTheModelAtOnceAndShownAgain)
{
    ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    locale_t german = newlocale(LC_NUMERIC_MASK, "", locale_t(0));
    ASSERT_NE(german, locale_t(0)) << "de_DE.UTF-8 is needed";
    freelocale(german);

    MakeBar();
    Select({"Pump"});
    LcOmListAttributePage *page = AddCategory();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetEditable(), 1);
    List *list = page->GetList();

    // One property of each type, before the clicked row or at the end.
    list->OnCommand(List::eCMD_INSERT_STRING, -1);
    EXPECT_EQ(list->RowName(0), "") << "the new row waits for its name";
    Name(list, "Name");
    list->OnCommand(List::eCMD_INSERT_BOOLEAN, 0);
    Name(list, "Flag");
    list->OnCommand(List::eCMD_INSERT_FLOAT, 1);
    Name(list, "Ratio");
    list->OnCommand(List::eCMD_INSERT_INT, -1);
    Name(list, "Count");
    EXPECT_EQ(Names(list), (QStringList{"Flag", "Ratio", "Name", "Count"}));
    EXPECT_EQ(Stored("Pump"), (std::vector<std::string>{"New Category: Flag=b0 Ratio=f0 Name=s Count=i0"}));

    // A number in the user's format; a string.
    Answer("1,5");
    DoubleClickValue(list, 1);
    Answer("Pumpe A");
    DoubleClickValue(list, 2);
    EXPECT_EQ(Stored("Pump"),
              (std::vector<std::string>{"New Category: Flag=b0 Ratio=f1.5 Name=sPumpe A Count=i0"}));

    // A boolean toggles without a question, and each toggle is written.
    DoubleClickValue(list, 0);
    EXPECT_EQ(Stored("Pump")[0], "New Category: Flag=b1 Ratio=f1.5 Name=sPumpe A Count=i0");
    DoubleClickValue(list, 0);
    EXPECT_EQ(Stored("Pump")[0], "New Category: Flag=b0 Ratio=f1.5 Name=sPumpe A Count=i0");

    // The first row dragged onto the third.
    DragRow(page, 0, 2);
    EXPECT_EQ(page->IsDragging(), 0);
    EXPECT_EQ(Names(list), (QStringList{"Ratio", "Name", "Flag", "Count"}));
    const std::vector<std::string> edited = {"New Category: Ratio=f1.5 Name=sPumpe A Flag=b0 Count=i0"};
    EXPECT_EQ(Stored("Pump"), edited);

    // The bar shown again for the node lists what the model keeps.
    Select({"Valve"});
    Select({"Pump"});
    page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("New Category"));
    ASSERT_NE(page, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    EXPECT_EQ(Names(page->GetList()), (QStringList{"Ratio", "Name", "Flag", "Count"}));
}

TEST_F(UserPropertiesTest, ANumberThatDoesNotReadIsRefusedAndChangesNothing)
{
    MakeBar();
    Select({"Pump"});
    LcOmListAttributePage *page = AddCategory();
    ASSERT_NE(page, nullptr);
    List *list = page->GetList();
    list->OnCommand(List::eCMD_INSERT_INT, -1);
    Name(list, "Count");
    list->OnCommand(List::eCMD_INSERT_FLOAT, -1);
    Name(list, "Ratio");
    const std::vector<std::string> before = Stored("Pump");
    const struct
    {
        int row;
        const char *typed;
        const char *message;
    } cases[] = {
        {0, "abc", "Please enter a whole number."},
        {0, "12abc", "Please enter a whole number."},
        {1, "abc", "Please enter a number."},
    };
    for (const auto &c : cases) {
        QStringList boxes;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->accept();
            }
        });
        watch.start(5);
        Answer(QString::fromUtf8(c.typed));
        DoubleClickValue(list, c.row);
        watch.stop();
        ASSERT_EQ(boxes.size(), 1) << c.typed;
        EXPECT_EQ(boxes[0], QString::fromUtf8(c.message));
        EXPECT_EQ(list->RowValue(c.row), "0");
        EXPECT_EQ(Stored("Pump"), before) << c.typed;
    }
    // A cancelled answer changes nothing.
    WhenModal("303", [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    DoubleClickValue(list, 0);
    EXPECT_EQ(Stored("Pump"), before);
}

TEST_F(UserPropertiesTest, APageThatIsNotEditableIgnoresEditsAndOffersOnlyCopyLinkAndNewCategory)
{
    MakeBar();
    Select({"Pump"});
    auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("alpha"));
    ASSERT_NE(page, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    List *list = page->GetList();
    ASSERT_EQ(page->GetEditable(), 0);

    // A double click opens no input box (one would be closed and reported).
    bool opened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
    });
    watch.start(5);
    DoubleClickValue(list, 0);
    QTest::qWait(20);
    watch.stop();
    EXPECT_FALSE(opened);
    EXPECT_EQ(list->RowValue(0), "red");
    EXPECT_EQ(list->EditLabel(0), 0);
    EXPECT_TRUE(!list->GetLabelEdit() || !list->GetLabelEdit()->isVisible());
    page->OnBeginDrag(0, list->viewport()->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(page->IsDragging(), 0);

    auto ids = [](QMenu *menu) {
        std::vector<unsigned> out;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                out.push_back(action->menu() ? 1u : action->data().toUInt());
        delete menu;
        return out;
    };
    using V = std::vector<unsigned>;
    EXPECT_EQ(ids(list->BuildContextMenu(0)), (V{43302, 43306, 43307, 43305, 43542}));
    EXPECT_EQ(ids(list->BuildContextMenu(-1)), (V{43307, 43305, 43542}));

    // The hyperlink command opens the node's hyperlinks.
    const int calls = LcOmEditHyperlinksCalls();
    LcOpState *state = nullptr;
    const LcOaPathLink *item = nullptr;
    // The hyperlinks dialog comes up modal: cancelled as soon as it is up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);
    list->OnCommand(List::eCMD_EDIT_HYPERLINKS, 0);
    closer.stop();
    EXPECT_EQ(LcOmEditHyperlinksCalls(&state, &item), calls + 1);
    EXPECT_EQ(state, m_kernel.get());
    EXPECT_EQ(item, Path("Pump"));

    // The same node's user category, by contrast, offers the editing
    // commands; the boolean row its true/false choice in place of the edit.
    LcOmListAttributePage *own = AddCategory();
    ASSERT_NE(own, nullptr);
    own->GetList()->OnCommand(List::eCMD_INSERT_BOOLEAN, -1);
    QTest::keyClick(own->GetList()->GetLabelEdit(), Qt::Key_Escape);
    EXPECT_EQ(ids(own->GetList()->BuildContextMenu(0)),
              (V{1, 43554, 1, 43544, 43302, 43306, 43307, 43305, 43542, 43555, 43543}));
}

TEST_F(UserPropertiesTest, CopyAllPutsEveryRowOnTheClipboardForOtherPrograms)
{
    MakeBar();
    Select({"Swatch"});
    auto *page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage("Paint"));
    ASSERT_NE(page, nullptr);
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    List *list = page->GetList();
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }));

    // The user opens the menu below the rows and chooses Copy All.
    QTimer::singleShot(0, [] {
        QMenu *menu = nullptr;
        ASSERT_TRUE(
            WaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == List::eCMD_COPY_ALL)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, list->viewport()->height() - 5));

    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    ASSERT_TRUE(xclip.waitForStarted(60000)) << "xclip is needed";
    ASSERT_TRUE(WaitFor([&] { return xclip.state() == QProcess::NotRunning; }));
    EXPECT_EQ(xclip.exitCode(), 0);
    EXPECT_EQ(xclip.readAllStandardOutput(), QByteArray("Colour:red\r\nHeight:3\r\n"));
}

// A folder of the test's own (mkdtemp), removed with what is in it.
class OwnFolder
{
public:
    OwnFolder()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-userprops-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~OwnFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

std::u16string Wide(const std::string &path)
{
    return QString::fromStdString(path).toStdU16String();
}

// The first node under root whose user name is name; null when none.
const LcOaPathLink *NodePath(LcOaPartition *root, const char16_t *name)
{
    for (int i = 0; root && i < root->GetNumChildren(); ++i) {
        const LcOaNode *node = root->GetChild(i);
        if (Q(node->GetUserNameEx()) == QString::fromUtf16(name))
            return root->GetRootLink()->FindChild(node);
    }
    return nullptr;
}

class UserPropertiesFileTest : public UserPropertiesTest
{
protected:
    // Answers the value input box with text put in whole (the test's key
    // clicks know only plain letters).
    static void AnswerWhole(const QString &text)
    {
        WhenModal("303", [text](QDialog *dialog) {
            auto *edit = ControlOf<QLineEdit>(dialog, LcOmWin32InputBoxDlg::eIDC_TEXT);
            if (!edit) {
                dialog->reject();
                return;
            }
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    // The kit's model written as a model file with the document writer and
    // loaded into the kernel in place of the model built in code, so that a
    // file set of the review can name it; the tests' node table follows.
    void LoadModelFile(const std::string &path)
    {
        LcOaPartition *root = MakePartition(true);
        root->Ref();
        LcOpTkdDocument document;
        document.SetPartition(root);
        root->Unref();
        ASSERT_EQ(root->Update(), 1);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(W(Wide(path)), &document, nullptr), LcOpTkdWriter::eSAVED);
        ASSERT_EQ(m_kernel->LoadFile(W(Wide(path)), nullptr), 0);
        m_partition = m_kernel->EditRootPartition();
        ASSERT_NE(m_partition, nullptr);
        m_nodes.clear();
        for (int i = 0; i < m_partition->GetNumChildren(); ++i) {
            LcOaNode *node = m_partition->GetChild(i);
            m_nodes[Q(node->GetUserNameEx()).toStdString()] = node;
        }
        ASSERT_EQ(m_nodes.count("Pump"), 1u);
        ASSERT_EQ(m_nodes.count("Valve"), 1u);
    }
};

TEST_F(UserPropertiesFileTest, EditedCategoriesAndPropertiesComeBackFromTheFileSetAsLeft)
{
    ScopedEnv locale("LC_ALL", "C");
    OwnFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string model = folder.Path() + "/attrbar.tkd";
    const std::string set = folder.Path() + "/review.tkf";
    ASSERT_NO_FATAL_FAILURE(LoadModelFile(model));
    // The model file brings no user-defined categories of its own.
    ASSERT_TRUE(Stored("Pump").empty());

    MakeBar();
    Select({"Pump"});
    // A category renamed, with one property of each type, values set and
    // the first row moved onto the third.
    LcOmListAttributePage *page = AddCategory();
    ASSERT_NE(page, nullptr);
    AnswerWhole(QString::fromUtf16(u"Prüfung"));
    page->GetList()->OnCommand(List::eCMD_RENAME_CATEGORY, -1);
    page = dynamic_cast<LcOmListAttributePage *>(Sheet()->FindPage(QString::fromUtf16(u"Prüfung")));
    ASSERT_NE(page, nullptr) << Tabs().join("|").toStdString();
    Sheet()->SetActivePage(Sheet()->GetPageIndex(page));
    List *list = page->GetList();
    list->OnCommand(List::eCMD_INSERT_STRING, -1);
    Name(list, "Name");
    list->OnCommand(List::eCMD_INSERT_BOOLEAN, -1);
    Name(list, "Flag");
    list->OnCommand(List::eCMD_INSERT_FLOAT, -1);
    Name(list, "Ratio");
    list->OnCommand(List::eCMD_INSERT_INT, -1);
    Name(list, "Count");
    AnswerWhole(QString::fromUtf16(u"Pumpe Ä"));
    DoubleClickValue(list, 0);
    DoubleClickValue(list, 1);
    Answer("-2.25");
    DoubleClickValue(list, 2);
    Answer("-42");
    DoubleClickValue(list, 3);
    DragRow(page, 0, 2);
    // A second category after it, with one row.
    LcOmListAttributePage *second = AddCategory();
    ASSERT_NE(second, nullptr);
    second->GetList()->OnCommand(List::eCMD_INSERT_INT, -1);
    Name(second->GetList(), "Stage");
    // The page whose command added the category goes once the command has
    // returned, as the event loop would delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The categories are kept in the order the sheet shows them, by name.
    const std::vector<std::string> edited = {
        "New Category: Stage=i0",
        "Prüfung: Flag=b1 Ratio=f-2.25 Name=sPumpe Ä Count=i-42",
    };
    ASSERT_EQ(Stored("Pump"), edited);

    {
        LcUChunkFileReplace file;
        ASSERT_EQ(file.Open(set.c_str()), 1) << file.GetError();
        ASSERT_EQ(m_kernel->SaveTKF(file.GetFile(), nullptr, W(Wide(set))), 1);
        ASSERT_EQ(file.Commit(), 1);
    }

    LcOpKernel fresh;
    ASSERT_EQ(fresh.LoadTKF(nullptr, nullptr, W(Wide(set))), 0);
    ASSERT_NE(fresh.GetPartition(), nullptr);
    const LcOaPathLink *pump = NodePath(fresh.EditRootPartition(), u"Pump");
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(Stored(&fresh, pump), edited);
    // The other nodes keep none.
    const LcOaPathLink *valve = NodePath(fresh.EditRootPartition(), u"Valve");
    ASSERT_NE(valve, nullptr);
    EXPECT_TRUE(Stored(&fresh, valve).empty());
}

} // namespace
