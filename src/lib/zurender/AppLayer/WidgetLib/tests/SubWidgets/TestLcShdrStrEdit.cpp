// The string and file-name argument control over a kit image shader:
// when typed text is written, the browse through the prompter, long and
// multibyte texts, and the row's layout.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LcShdrStrEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <string>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kWrappedImage = 1630, kFileName = 1631;

// Answers the file choice instead of the user.
class FilePrompter : public RecordingPrompter
{
public:
    bool ChooseFile(QWidget *, const std::string &current, std::string &chosen) override
    {
        offered.push_back(current);
        if (cancel)
            return false;
        chosen = answer;
        return true;
    }
    std::vector<std::string> offered;
    std::string answer;
    bool cancel = false;
};

class StringArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        image = F::Make(kWrappedImage);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(SetText("wood.png") & 2, 0u);
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        LiEntityDestroy(image);
        WidgetLibTest::TearDown();
    }
    LtStatus SetText(const std::string &text)
    {
        LtData value{};
        value.type = 10;
        value.value.str = text.c_str();
        return LfShaderArgSet(image, kFileName, value);
    }
    std::string Stored() const
    {
        const LtData v = F::Get(image, kFileName);
        return v.type == 10 && v.value.str ? v.value.str : "";
    }
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }
    // The box loses the focus, as a click elsewhere makes it.
    static void Leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(box, &out);
    }

    FilePrompter prompter;
    _LtEntity *image = nullptr;
    ReportingParent parent;
    unsigned next = 1;
};
} // namespace

TEST_F(StringArgument, RefusesAnArgumentThatIsNoString)
{
    _LtEntity *wood = F::Make(F::kWood);
    LcShdrStrEdit box(&parent);
    EXPECT_EQ(box.Initialise(&next, wood, F::kWoodScale, 20, 0, 0, nullptr), 0x40000102u);
    EXPECT_EQ(box.GetLabel(), nullptr);
    EXPECT_EQ(box.GetBrowseButton(), nullptr);
    LiEntityDestroy(wood);
}

TEST_F(StringArgument, LeavingTheBoxWritesOnlyAChangedText)
{
    LcShdrStrEdit box(&parent);
    ASSERT_EQ(box.Initialise(&next, image, kFileName, 20, 0, 0, nullptr), 0u);
    EXPECT_EQ(box.text().toStdString(), "wood.png");
    Leave(&box);
    EXPECT_EQ(Changes(), 0u) << "unchanged";
    box.setFocus();
    box.selectAll();
    // Letters are typed: the number filter of the value box does not apply.
    QTest::keyClicks(&box, "oak floor.png");
    Leave(&box);
    EXPECT_EQ(Stored(), "oak floor.png");
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(StringArgument, EnterCommitsOnceAndTheFocusLossAfterItWritesNothing)
{
    LcShdrStrEdit box(&parent);
    ASSERT_EQ(box.Initialise(&next, image, kFileName, 20, 0, 0, nullptr), 0u);
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, "pine.png");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(Stored(), "pine.png");
    EXPECT_EQ(Changes(), 1u);
    Leave(&box);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(StringArgument, ABrowseChangesTheNameOnlyOnAConfirmedChoice)
{
    LcShdrStrEdit box(&parent);
    ASSERT_EQ(box.Initialise(&next, image, kFileName, 20, 0, 0, nullptr), 0u);
    prompter.cancel = true;
    QTest::mouseClick(box.GetBrowseButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.offered, (std::vector<std::string>{"wood.png"}));
    EXPECT_EQ(Stored(), "wood.png") << "a cancel keeps the name";
    EXPECT_EQ(box.text().toStdString(), "wood.png");
    EXPECT_EQ(Changes(), 0u);
    prompter.cancel = false;
    prompter.answer = "/textures/marble.png";
    QTest::mouseClick(box.GetBrowseButton(), Qt::LeftButton);
    EXPECT_EQ(Stored(), "/textures/marble.png");
    EXPECT_EQ(box.text().toStdString(), "/textures/marble.png");
    EXPECT_EQ(Changes(), 1u);
    // The same file chosen again: nothing to tell.
    QTest::mouseClick(box.GetBrowseButton(), Qt::LeftButton);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(StringArgument, LongAndMultibyteTextsAreWrittenWhole)
{
    // 1,023 and 1,024 characters, a text whose character 1,023 is a
    // two-byte one, and a long one.
    std::string twoByte(1022, 'a');
    twoByte += "\xC3\xA9\xC3\xA9.png";
    for (const std::string &text :
         {std::string(1023, 'x'), std::string(1024, 'y'), twoByte, std::string(20000, 'z')}) {
        ASSERT_EQ(SetText("wood.png") & 2, 0u);
        LcShdrStrEdit box(&parent);
        ASSERT_EQ(box.Initialise(&next, image, kFileName, 20, 0, 0, nullptr), 0u);
        box.setText(QString::fromStdString(text));
        box.CommitText();
        EXPECT_EQ(Stored(), text) << text.size();
        box.Refresh();
        EXPECT_EQ(box.text().toStdString(), text);
    }
    EXPECT_TRUE(prompter.texts.empty());
}

TEST_F(StringArgument, TheRowAtWidth400)
{
    LcShdrStrEdit box(&parent);
    ASSERT_EQ(box.Initialise(&next, image, kFileName, 20, 0, 10, nullptr), 0u);
    EXPECT_EQ(box.GetLabel()->geometry(), QRect(10, 10, 120, 20));
    // (260 - 140) + (390 - 270 - 20) wide, the button a 20-pixel square
    // ending at 390.
    EXPECT_EQ(box.geometry(), QRect(140, 10, 220, 20));
    EXPECT_EQ(box.GetBrowseButton()->geometry(), QRect(370, 10, 20, 20));
    EXPECT_EQ(next, 3u);
}

TEST_F(StringArgument, AWriteTheKitRefusesIsToldAndNotReportedAsAChange)
{
    _LtEntity *gone = F::Make(kWrappedImage);
    LcShdrStrEdit box(&parent);
    ASSERT_EQ(box.Initialise(&next, gone, kFileName, 20, 0, 0, nullptr), 0u);
    // The shader goes away under the box: the kit refuses the write.
    LiEntityDestroy(gone);
    box.setText(QStringLiteral("walnut.png"));
    box.CommitText();
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0],
              "The text cannot be stored in this argument; the stored text is shown again.");
    EXPECT_EQ(Changes(), 0u);
    // The busy mark is off again: a second commit is tried and told again.
    box.CommitText();
    EXPECT_EQ(prompter.texts.size(), 2u);
}
