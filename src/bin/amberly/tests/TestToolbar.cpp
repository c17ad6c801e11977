// The toolbar's pictures: every button shows a picture of its own, read
// from the program's folder; its tooltip shows the command's text without
// the mnemonic's mark.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <iterator>
#include <set>
#include <vector>

#include "AmberlyTestKit.h"
#include "LcAmMainFrame.h"
#include "resource/LcUResource.h"

namespace
{

// The picture an action shows at the toolbar's size, as bytes.
QByteArray Picture(const QAction *action)
{
    const QImage image =
        action->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
}

// How many pixels of an action's picture are not transparent.
int Covered(const QAction *action)
{
    const QImage image =
        action->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

TEST(Toolbar, EveryButtonShowsAPictureOfItsOwn)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    LcAmMainFrame frame(nullptr);
    ASSERT_TRUE(frame.Create());
    std::set<QByteArray> pictures;
    int buttons = 0;
    for (QAction *action : frame.GetToolBar()->actions()) {
        if (action->isSeparator())
            continue;
        // The saved-viewpoints button is a widget of its own with the
        // command as its action.
        const QToolButton *widget =
            qobject_cast<const QToolButton *>(frame.GetToolBar()->widgetForAction(action));
        const QAction *command = widget && widget->defaultAction() ? widget->defaultAction() : action;
        SCOPED_TRACE(command->data().toInt());
        ++buttons;
        ASSERT_FALSE(command->icon().isNull());
        EXPECT_GT(Covered(command), 40) << "a picture, not an empty square";
        EXPECT_LT(Covered(command), 24 * 24) << "a figure, not a filled square";
        EXPECT_TRUE(pictures.insert(Picture(command)).second) << "the same picture as another button";
    }
    EXPECT_EQ(buttons, 23);
}

// The navigation buttons in their order on the bar, each with the command's
// name and the picture drawn for that command (amberly_toolbar_<id>.png).
TEST(Toolbar, EachNavigationButtonShowsItsOwnCommandsPicture)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    LcAmMainFrame frame(nullptr);
    ASSERT_TRUE(frame.Create());
    const struct
    {
        int id;
        const char *name;
    } buttons[] = {
        {32782, "Walk"},  {32774, "Look around"}, {32775, "Zoom"}, {32778, "Zoom box"},  {32779, "Pan"},
        {32785, "Orbit"}, {32780, "Examine"},     {32783, "Fly"},  {32784, "Turntable"},
    };
    std::vector<const QAction *> shown;
    for (QAction *action : frame.GetToolBar()->actions())
        if (!action->isSeparator())
            shown.push_back(action);
    // Open, then the nine navigation modes.
    ASSERT_GE(shown.size(), 10u);
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const auto &b = buttons[i];
        SCOPED_TRACE(b.name);
        const QAction *action = shown[i + 1];
        EXPECT_EQ(action->data().toInt(), b.id);
        EXPECT_EQ(action->text().toStdString(), b.name);
        const QString resource =
            QCoreApplication::applicationDirPath() + QStringLiteral("/amberly_toolbar_%1.png").arg(b.id);
        QImage file;
        ASSERT_TRUE(file.load(resource, "PNG")) << resource.toStdString();
        const QImage button =
            action->icon().pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(button, file.convertToFormat(QImage::Format_ARGB32)) << resource.toStdString();
    }
}

TEST(Toolbar, TooltipsShowTheCommandsTextWithoutTheMnemonicsMark)
{
    ASSERT_TRUE(amberlytest::StartDisplay());
    // The program's texts, as its resource file gives them.
    LcUResource::AddString("Amberly_res_ABOUT",
                           reinterpret_cast<const unsigned short *>(u"&About Amberly..."));
    LcUResource::AddString("Amberly_res_ZOOM", reinterpret_cast<const unsigned short *>(u"Zoom && Pan"));
    LcAmMainFrame frame(nullptr);
    ASSERT_TRUE(frame.Create());
    LcUResource::RemoveString("Amberly_res_ABOUT");
    LcUResource::RemoveString("Amberly_res_ZOOM");
    const struct
    {
        int id;
        const char *text, *tip;
    } cases[] = {{57664, "&About Amberly...", "About Amberly..."}, {32775, "Zoom && Pan", "Zoom & Pan"}};
    for (const auto &c : cases) {
        const QAction *action = frame.GetAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text().toStdString(), c.text);
        EXPECT_EQ(action->toolTip().toStdString(), c.tip);
    }
}
