// The preview widget: the control codes and values its setters send, its
// tool-bar styles, and its hooks, which see the control's events first.
#include "../CWidgets/PreviewTestSupport.h"

#include <QTest>

#include <cstring>

namespace
{
// A control that records the codes it is sent, with their values as words
// and (for the aspect ratio) as the double they point to.
class RecordingControl : public LcCWnd
{
public:
    unsigned LFM_ModifyControl(unsigned id, void *value, int children) override
    {
        codes.push_back(id);
        words.push_back(reinterpret_cast<uintptr_t>(value));
        if (id == 0x70017 && value)
            ratio = *static_cast<const double *>(value);
        if (id == 0x70000 && value)
            std::memcpy(size, value, sizeof size);
        return LcCWnd::LFM_ModifyControl(id, value, children);
    }
    std::vector<unsigned> codes;
    std::vector<uintptr_t> words;
    double ratio = 123;
    int size[2] = {};
};

unsigned DownFunc(int, int)
{
    return 0;
}
unsigned UpFunc(int, int)
{
    return 0;
}
} // namespace

TEST_F(FwTest, ThePreviewWidgetPacksTheAspectRatioIntoOneDouble)
{
    RecordingControl control;
    LcWidgetPreview widget;
    widget.SetWindow(&control);
    const struct
    {
        double ratio;
        int fromImage;
        double sent;
    } cases[] = {{-1.5, 0, 1.5}, {1.5, 1, -1.5}, {0.0, 1, -999999.0}, {0.0, 0, 0.0}, {-2.0, 1, -2.0}};
    for (const auto &c : cases) {
        control.ratio = 123;
        EXPECT_EQ(widget.SetAspectRatio(c.ratio, c.fromImage), 0u);
        EXPECT_EQ(control.codes.back(), 0x70017u);
        EXPECT_EQ(control.ratio, c.sent) << c.ratio << " " << c.fromImage;
    }
    // The two button functions go by codes of their own.
    widget.SetLButtonDownFunc(DownFunc);
    EXPECT_EQ(control.codes.back(), 0x70011u);
    EXPECT_EQ(control.words.back(), reinterpret_cast<uintptr_t>(&DownFunc));
    widget.SetLButtonUpFunc(UpFunc);
    EXPECT_EQ(control.codes.back(), 0x70012u);
    EXPECT_EQ(control.words.back(), reinterpret_cast<uintptr_t>(&UpFunc));
    widget.SetSize(300, 200);
    EXPECT_EQ(control.codes.back(), 0x70000u);
    EXPECT_EQ(control.size[0], 300);
    EXPECT_EQ(control.size[1], 200);
    widget.SetWindow(nullptr);
    // Without a window every setter answers 0x40000082.
    EXPECT_EQ(widget.SetAspectRatio(1, 0), 0x40000082u);
    EXPECT_EQ(widget.Refresh(0), 0x40000082u);
}

TEST(LcWidgetPreview, ToolBarStylesChooseTheToolBarResource)
{
    const struct
    {
        int style, resource;
    } cases[] = {{0, -1}, {1, 551}, {2, 552}, {3, 553}, {4, 554}, {5, 558}, {7, 558}, {-1, 558}};
    for (const auto &c : cases) {
        LcWidgetPreview widget;
        widget.SetPreviewToolBarStyle(c.style);
        EXPECT_EQ(widget.GetToolBarResource(), c.resource) << c.style;
    }
}

namespace
{
// A preview whose button-up hook answers as told and counts its calls.
class HookedPreview : public LcWidgetPreview
{
public:
    unsigned OnLButtonUp(int, int) override
    {
        ++ups;
        return answer;
    }
    unsigned OnPostMouseAction(unsigned code) override
    {
        posts.push_back(code);
        return 0;
    }
    unsigned answer = 0;
    int ups = 0;
    std::vector<unsigned> posts;
};
} // namespace

TEST_F(FwTest, AButtonUpHookAnswering2StopsThePreviewsOwnHandling)
{
    ASSERT_TRUE(InstallWindowDriver());
    LfApp()->SetMetrics(6, 1);
    QWidget parent;
    parent.resize(200, 100);
    HookedPreview widget;
    ASSERT_EQ(widget.Create(&parent, "preview", 0), 0u);
    auto *control = static_cast<LcPreview *>(widget.GetWindow());
    control->setGeometry(0, 0, 200, 100);
    parent.show();
    for (const unsigned answer : {2u, 1u}) {
        widget.answer = answer;
        widget.posts.clear();
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(control->Preview()->IsDragging());
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 10));
        // Stopped, the drag stays open and no release is reported after.
        EXPECT_EQ(control->Preview()->IsDragging(), answer == 2) << answer;
        EXPECT_EQ(widget.posts, (answer == 2 ? std::vector<unsigned>{1} : std::vector<unsigned>{1, 0}));
        control->Preview()->ButtonUp(Qt::NoModifier, 10, 10, 1);
    }
    EXPECT_EQ(widget.ups, 2);
    // A button-up function takes the hook's place.
    widget.SetLButtonUpFunc(UpFunc);
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(widget.ups, 2);
    EXPECT_FALSE(control->Preview()->IsDragging());
    LfApp()->DestroyWidget(&widget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
