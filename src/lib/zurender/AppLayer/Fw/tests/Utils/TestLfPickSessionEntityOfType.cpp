// Picking an entity of a kind from the current session: no container or
// no entity of the kind asks nothing, and the pick dialog opens where the
// last one was left, keeping no position beyond 0 to 1024; its list shows
// the session's entities of the kind and OK gives the one chosen.
#include "lishader.h"
#include "sn_api.h"

#include "FwTestSupport.h"

#include "CWidgets/LcListCtrl.h"
#include "DialogWnd/LcDialogWnd.h"
#include "Utils/LfPickSessionEntityOfType.h"
#include "lisesman.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
class PickTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        session = LiEntityCreateSession("pick", nullptr);
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(LiSessionSet(session), 0u);
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        LiEntityDestroy(session);
        FwTest::TearDown();
    }
    // Runs a pick of materials, moving the dialog to where before Cancel;
    // the dialog's corner when it opened.
    QPoint PickAndMove(QPoint where)
    {
        // Acts once the dialog is up, from the dialog's own event loop.
        QPoint opened(-1, -1);
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            LcDialogWnd *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = dynamic_cast<LcDialogWnd *>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            timer.stop();
            opened = dialog->pos();
            dialog->move(where);
            QTimer::singleShot(0, dialog, [dialog] { dialog->Button(LcDialogWnd::kCancel)->click(); });
        });
        timer.start(0);
        EXPECT_EQ(LfPickSessionEntityOfType(3, &parent, nullptr, 0), nullptr);
        return opened;
    }
    _LtEntity *session = nullptr;
    QWidget parent;
};
} // namespace

TEST_F(PickTest, NoEntityOfTheKindTellsTheUserAndOpensNoDialog)
{
    bool opened = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    timer.start(0);
    EXPECT_EQ(LfPickSessionEntityOfType(3, &parent, nullptr, 1), nullptr);
    EXPECT_FALSE(opened);
    ASSERT_EQ(m_callBack.Count(8165), 1);
    EXPECT_EQ(m_callBack.notices.back().group, 2u);
    // Bad arguments ask nothing at all.
    EXPECT_EQ(LfPickSessionEntityOfType(0, &parent, nullptr, 1), nullptr);
    EXPECT_EQ(LfPickSessionEntityOfType(3, nullptr, nullptr, 1), nullptr);
    EXPECT_EQ(m_callBack.Count(8165), 1);
}

TEST_F(PickTest, ThePickDialogReopensWhereItWasLeftWithinBounds)
{
    PickAndMove(QPoint(300, 200));
    EXPECT_EQ(PickAndMove(QPoint(2000, 150)), QPoint(300, 200));
    // The left edge past 1024 is not kept; the top is.
    EXPECT_EQ(PickAndMove(QPoint(10, 10)), QPoint(300, 150));
    EXPECT_EQ(LfPickDialogPosition().left, 10);
}

TEST_F(PickTest, ThePickDialogListsTheKindAndOkGivesTheChosenOne)
{
    LtData holder{};
    ASSERT_EQ(LiEntityGetVariable(nullptr, 0xC08400 + 3, &holder) & 2, 0u);
    auto *materials = static_cast<_LtEntity *>(holder.value.ptr);
    ASSERT_NE(materials, nullptr);
    std::vector<_LtEntity *> made;
    for (const char *name : {"oak", "steel"}) {
        LtMaterial m = LiMaterialCreate();
        _LtEntity *material = LiEntityCreateMaterial(name, m);
        LiMaterialDestroy(m);
        ASSERT_NE(material, nullptr);
        ASSERT_EQ(LiEntitySetEntity(materials, material, nullptr, 0x20000), 0u);
        made.push_back(material);
    }
    // Chooses the row named `row` (none: presses OK with nothing chosen,
    // or Cancel with `cancel`) once the dialog is up.
    const auto pick = [&](const QString &row, bool cancel) {
        QStringList shown;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            LcDialogWnd *dialog = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = dynamic_cast<LcDialogWnd *>(w); d && d->isVisible())
                    dialog = d;
            auto *list = dialog ? dialog->findChild<LcListCtrl *>() : nullptr;
            if (dialog && (!list || list->count() == 0) && ++ticks > 1000) {
                // No list ever came: the dialog is closed so the test fails
                // rather than waits.
                timer.stop();
                dialog->Button(LcDialogWnd::kCancel)->click();
                return;
            }
            if (!list || list->count() == 0)
                return;
            timer.stop();
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == row)
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(i)).center());
            QPushButton *button = dialog->Button(cancel ? LcDialogWnd::kCancel : LcDialogWnd::kOk);
            QTimer::singleShot(0, button, &QPushButton::click);
        });
        timer.start(0);
        _LtEntity *picked = LfPickSessionEntityOfType(3, &parent, nullptr, 1);
        return std::make_pair(picked, shown);
    };
    const auto chosen = pick("steel", false);
    EXPECT_EQ(chosen.first, made[1]);
    EXPECT_TRUE(chosen.second.contains("oak")) << chosen.second.join(",").toStdString();
    EXPECT_TRUE(chosen.second.contains("steel"));
    EXPECT_EQ(pick("oak", true).first, nullptr);
    EXPECT_EQ(pick("", false).first, nullptr);
    EXPECT_EQ(m_callBack.Count(8165), 0);
}
