// The file render options panel: the size it takes and holds, the movie
// settings button, and the session view's settings put back after a
// render whatever its end.
#include "Api/RenderGate.h"
#include "CWidgets/RenderDriversSupport.h"

#include "WidgetLibTestSupport.h"

#include "CWidgets/LcOptionsFileRender.h"
#include "CWidgets/LfRenderViewToFile.h"
#include "PrintUtils/LfNotifyText.h"
#include "TkTestCommandOutput.h"
#include "Widgets/LcWidgetFileRenderOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <filesystem>

namespace
{
// Sends the focus-out event straight to the edit, so its leave handling runs without the window
// ever having real focus. sendEvent returns after delivery, so a test can check the panel on the
// next line, and the event may live on the stack.
void Leave(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

class FileRenderOptions : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        InstallRenderDrivers();
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/wlfileopts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        session = LiEntityCreateSession("file options", nullptr);
        LtView camera = LiViewCreate();
        nul = LiDriverFindFromName("lidrvnul");
        view = LiEntityCreateSessionView("file view", session, nul, nullptr, camera);
        LiViewDestroy(camera);
        ASSERT_NE(view, nullptr);
        // These values are the baseline of the tests: 320 by 200 is what the panel must show
        // first, and what the view must hold again after a render.
        const LtData method = RlDataNat32(0x200001, LtTypeEnum), w = RlDataNat32(320), h = RlDataNat32(200);
        LiEntitySetVariable(view, 0xB08014, &method);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        widget = std::make_unique<LcWidgetFileRenderOptions>();
        ASSERT_EQ(widget->Create(&parent, "File Render Options", 0), 0u);
        panel = dynamic_cast<LcOptionsFileRender *>(widget->GetWindow());
        ASSERT_NE(panel, nullptr);
    }
    // Runs even when an ASSERT has ended SetUp early, hence the null checks. The widget goes
    // first, while the view its panel was given still exists, then the view, then its session.
    void TearDown() override
    {
        widget.reset();
        if (view)
            LiEntityDestroy(view);
        if (session)
            LiEntityDestroy(session);
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        WidgetLibTest::TearDown();
    }
    QLineEdit *Edit(unsigned id) { return static_cast<QLineEdit *>(LfControl(panel, id)); }
    // The status is dropped, but d starts zeroed, so a read that writes nothing gives 0 and cannot
    // pass for 320 or 0x200001.
    LtData Variable(LtNat32 code) const
    {
        LtData d{};
        LiEntityGetVariable(view, code, &d);
        return d;
    }
    std::string folder;
    _LtEntity *session = nullptr;
    _LtEntity *view = nullptr;
    void *nul = nullptr;
    RecordingWnd parent;
    std::unique_ptr<LcWidgetFileRenderOptions> widget;
    LcOptionsFileRender *panel = nullptr;
};
} // namespace

TEST_F(FileRenderOptions, TypedSizesAreHeldToTheKitsRange)
{
    panel->LFM_SetSessionView(view, 1);
    // The view brings its own size.
    EXPECT_EQ(Edit(LcOptionsFileRender::kWidth)->text(), "320");
    EXPECT_EQ(Edit(LcOptionsFileRender::kHeight)->text(), "200");
    struct Case
    {
        const char *typed;
        int held;
    };
    // The rows run in order on one field, and the last depends on the row before it: empty text
    // puts back the held 640. Numbers outside the range go to its nearer end, so -5 becomes 1 and
    // 10000 becomes 8912.
    const Case cases[] = {{"0", 1}, {"-5", 1}, {"10000", 8912}, {"8912", 8912}, {"640", 640}, {"", 640}};
    for (const Case &c : cases) {
        Edit(LcOptionsFileRender::kWidth)->setText(c.typed);
        Leave(Edit(LcOptionsFileRender::kWidth));
        EXPECT_EQ(panel->Width(), c.held) << c.typed;
        EXPECT_EQ(Edit(LcOptionsFileRender::kWidth)->text().toInt(), c.held) << c.typed;
    }
    Edit(LcOptionsFileRender::kHeight)->clear();
    // Key clicks pass through the edit's own input filtering, which setText bypasses, so the x is
    // dropped and 48 remains.
    QTest::keyClicks(Edit(LcOptionsFileRender::kHeight), "4x8");
    EXPECT_EQ(Edit(LcOptionsFileRender::kHeight)->text(), "48");
}

TEST_F(FileRenderOptions, TheMovieSettingsButtonIsOnlyForTheObjectMovie)
{
    panel->LFM_SetSessionView(view, 1);
    auto *types = static_cast<QComboBox *>(LfControl(panel, LcOptionsFileRender::kTypeList));
    ASSERT_EQ(types->count(), 7);
    EXPECT_EQ(types->itemText(0), "Windows Bitmap");
    EXPECT_EQ(types->itemText(6), "QTVR Object Movie");
    for (int i = 0; i < 7; ++i) {
        types->setCurrentIndex(i);
        // isHidden tells the button's own state, whereas isVisible would also be false whenever a
        // parent is not shown.
        EXPECT_EQ(LfControl(panel, LcOptionsFileRender::kMovieSettings)->isHidden(), i != 6) << i;
    }
    // Only the notification is sent; the view itself lives on until TearDown destroys it.
    panel->LFM_DeleteEntity(view, nullptr);
    EXPECT_FALSE(LfControl(panel, LcOptionsFileRender::kRender)->isEnabled());
}

TEST_F(FileRenderOptions, AfterARenderTheViewHasItsOwnSettingsAgain)
{
    panel->LFM_SetSessionView(view, 1);
    Edit(LcOptionsFileRender::kWidth)->setText("64");
    Leave(Edit(LcOptionsFileRender::kWidth));
    // The second name lies in a folder that is never created, so that render fails. It has to come
    // last: the notices are cleared on each pass, and the checks after the loop read those of the
    // failing one.
    const std::string names[] = {folder + "/view.bmp", folder + "/missing/view.bmp"};
    for (const std::string &name : names) {
        m_callBack.notices.clear();
        Edit(LcOptionsFileRender::kFileName)->setText(QString::fromStdString(name));
        panel->OnRender();
        // The view must again have the driver it was created with, and the width must be 320 and
        // not the typed 64.
        EXPECT_EQ(Variable(0xB08017).value.ptr, nul) << name;
        EXPECT_EQ(Variable(0xB08014).value.n32, 0x200001u) << name;
        EXPECT_EQ(Variable(0xB08015).value.n32, 320u) << name;
        EXPECT_EQ(Variable(0xB08016).value.n32, 200u) << name;
        EXPECT_EQ(Variable(0xB08018).value.ptr, nullptr) << name;
    }
    // The file that cannot be made is named (the last render's notices).
    ASSERT_EQ(m_callBack.Count(kRenderNoticeCannotWrite), 1);
    for (const FwNotice &n : m_callBack.notices)
        if (n.id == kRenderNoticeCannotWrite) {
            EXPECT_EQ(n.text, "The file \"" + names[1] + "\" cannot be written.");
        }
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing"));
}

TEST_F(FileRenderOptions, ABitmapRenderHasTheTypedSize)
{
    panel->LFM_SetSessionView(view, 1);
    Edit(LcOptionsFileRender::kWidth)->setText("64");
    Leave(Edit(LcOptionsFileRender::kWidth));
    const std::string path = folder + "/view.bmp";
    Edit(LcOptionsFileRender::kFileName)->setText(QString::fromStdString(path));
    // The host renders on its own thread (metric 6): the image file
    // drivers write only there.
    ASSERT_EQ(LfApp()->SetMetrics(6, 1), 0u);
    // An EXPECT, so that a failed render still reaches the next line, which sets metric 6 back on
    // the application object.
    EXPECT_EQ(panel->OnRender(), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(6, 0), 0u);
    // Only the width was typed, so the image is 64 wide and keeps the view's height of 200.
    EXPECT_EQ(TkTestCommandOutput("identify -format '%w %h %m' '" + path + "'"), "64 200 BMP3");
    EXPECT_EQ(Variable(0xB08015).value.n32, 320u);
}
