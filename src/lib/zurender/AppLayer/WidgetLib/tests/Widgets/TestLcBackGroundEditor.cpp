// The background editor: the kinds it makes on a scene or sets on a
// background, a read-only entity, a browse that is cancelled, the values
// editors share, and the image preview checked against ImageMagick.
#include "CWidgets/RenderDriversSupport.h"

#include "SceneryDialogTestKit.h"

#include "TkTestCommandOutput.h"
#include "Widgets/LcBackGroundEditor.h"
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetBackgroundEditor.h"
#include "Widgets/LfBackgroundPreview.h"

#include "Api/LfShaderArg.h"
#include "Utils/LfEntityHelpers.h"
#include "liitface.h"
#include "sn_shidx.h"

#include <QDialog>
#include <QImage>
#include <QRadioButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
namespace fs = std::filesystem;
using Ed = LcBackGroundEditor;

// Answers the file chooser as the test says and counts the questions.
class FilePrompter : public LcPrompter
{
public:
    // Puts itself in as the current prompter and keeps the one it replaces for the destructor to
    // put back. The fixture holds it as a member, so it answers from before SetUp until after
    // TearDown.
    FilePrompter() { m_previous = LcPrompter::Set(this); }
    ~FilePrompter() override { LcPrompter::Set(m_previous); }
    // The clouds' settings dialog: the test's own steps, then its answer.
    int RunModal(QDialog *dialog) override
    {
        ++modal;
        // Calling an empty std::function throws, so a test that sets no steps skips this.
        if (whileModal)
            whileModal(dialog);
        return modalAnswer;
    }
    std::function<void(QDialog *)> whileModal;
    // The clouds test uses 1 for OK and 0 for cancel.
    int modalAnswer = 1;
    int modal = 0;
    bool ChooseFile(QWidget *, const std::string &current, std::string &chosen) override
    {
        // Recorded before the answer is looked at, so a cancelled question counts too.
        asked.push_back(current);
        // An empty answer plays the user's cancel, and chosen is left as the caller passed it.
        if (answer.empty())
            return false;
        chosen = answer;
        return true;
    }
    std::string answer;
    std::vector<std::string> asked;

private:
    LcPrompter *m_previous;
};

// Each test starts with an empty scene, a non-persistent editor that has no entity yet, and a
// temporary folder of its own. A test hands the editor either the scene, whose background is a
// child entity, or a background entity directly.
class BackgroundEditor : public SceneryDialogTest
{
protected:
    void SetUp() override
    {
        SceneryDialogTest::SetUp();
        InstallRenderDrivers();
        // The shared values outlive a single test, so they are put back to their defaults before
        // any editor is made. Otherwise a persistent editor could start with colours left by an
        // earlier test.
        LcBackGroundEditor::SharedValues() = LtBackgroundValues{};
        char pattern[] = "/tmp/wlbackground-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        scene = LiEntityCreateScene("background scene");
        ASSERT_NE(scene, nullptr);
        // The base fixture destroys the entities in this list, so no test destroys the scene
        // itself.
        made.push_back(scene);
        widget = Make();
        editor = dynamic_cast<Ed *>(widget->GetWindow());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        // The widget goes first, while the scene it may still refer to exists; the base's TearDown
        // destroys the scene after that.
        widget.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        SceneryDialogTest::TearDown();
    }
    // Makes an editor under the shared parent. With persistent set it holds the shared values
    // straight away: the persistence test reads them before it gives the editor an entity.
    std::unique_ptr<LcWidgetBackgroundEditor> Make(bool persistent = false)
    {
        auto w = std::make_unique<LcWidgetBackgroundEditor>();
        EXPECT_EQ(w->Create(&parent, "Background Editor", 0), 0u);
        w->ExposeCloudControl(1);
        if (persistent)
            w->EnablePersistentControls(1);
        return w;
    }
    // The null argument name asks for the number of the shader itself, which the tests compare
    // with the background's variable 0x1308002.
    static unsigned Shader(const char *name) { return LiShaderStringGetIndex("background", name, nullptr); }
    static unsigned Argument(const char *shader, const char *argument)
    {
        return LiShaderStringGetIndex("background", shader, argument);
    }
    static std::array<double, 3> ColourOf(_LtEntity *background, unsigned argument)
    {
        LtData d{};
        // Only bit 2 of the status counts as a failure here; a status with other bits set still
        // passes.
        EXPECT_EQ(LfShaderArgGet(background, argument, kArgQueryValue, d) & 2, 0u);
        return {d.value.v[0], d.value.v[1], d.value.v[2]};
    }
    // Gives an empty string for a failed read, a value of another type or a null pointer, so a
    // comparison with a real path fails as an ordinary expectation and no string is built from
    // null.
    static std::string TextOf(_LtEntity *background, unsigned argument)
    {
        LtData d{};
        if ((LfShaderArgGet(background, argument, kArgQueryValue, d) & 2) || d.type != LtTypeString ||
            !d.value.str)
            return "";
        return d.value.str;
    }
    _LtEntity *SceneBackground() { return LfEntityGetChildOfType(scene, 19); }
    QRadioButton *Radio(unsigned id) { return static_cast<QRadioButton *>(LfControl(editor, id)); }
    // Has ImageMagick write a picture into the test's folder and returns its path. The arguments
    // reach the shell unquoted so that one string can carry several options, and the extension of
    // the name chooses the file format. That the file exists is the check that the command worked.
    std::string Convert(const std::string &arguments, const std::string &name)
    {
        const std::string path = folder + "/" + name;
        TkTestCommandOutput("convert " + arguments + " '" + path + "' 2>&1");
        EXPECT_TRUE(fs::exists(path)) << arguments;
        return path;
    }
    SceneryDialogParent parent;
    FilePrompter files;
    std::string folder;
    _LtEntity *scene = nullptr;
    std::unique_ptr<LcWidgetBackgroundEditor> widget;
    Ed *editor = nullptr;
};

// The mean absolute difference of each channel, in parts of 255.
std::array<double, 3> MeanDifference(const QImage &a, const QImage &b)
{
    // The sums are in levels of 0 to 255 and are divided by 255 times the pixel count, so the
    // result lies between 0 and 1. A red difference of 51 at every pixel gives 51 / 255 = 0.2.
    // Both pictures must have the same size, because b is read at the coordinates of a.
    std::array<double, 3> sum{0, 0, 0};
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QColor p = x.pixelColor(col, row), q = y.pixelColor(col, row);
            sum[0] += std::abs(p.red() - q.red());
            sum[1] += std::abs(p.green() - q.green());
            sum[2] += std::abs(p.blue() - q.blue());
        }
    for (double &s : sum)
        s /= 255.0 * x.width() * x.height();
    return sum;
}
} // namespace

TEST_F(BackgroundEditor, EachKindMakesABackgroundOfItsShaderWithTheRememberedValues)
{
    editor->LFM_SetEntity(scene, 1);
    EXPECT_EQ(editor->CurrentKind(), Ed::kNone);
    // Each kind differs from the one before it, so every click is a real change, and the list ends
    // with none, which the last check of this test relies on. The scaled image is left out because
    // choosing it asks for a file. The colours are the defaults, since nothing has been read from
    // a background yet.
    struct Case
    {
        unsigned radio;
        int kind;
        const char *shader;
        const char *argument;
        std::array<double, 3> colour;
    } cases[] = {{Ed::kKindPlain, Ed::kPlain, "plain", "colour", {1, 1, 1}},
                 {Ed::kKindGraduated, Ed::kGraduated, "graduated", "bottom colour", {0, 0, 0}},
                 {Ed::kKindClouds, Ed::kClouds, "clouds", "background colour", {0, 0, 1}},
                 {Ed::kKindNone, Ed::kNone, "none", nullptr, {}}};
    for (const Case &c : cases) {
        // Cleared for each kind so that the count of one preview message below belongs to this
        // click alone.
        parent.messages.clear();
        Radio(c.radio)->click();
        _LtEntity *background = SceneBackground();
        ASSERT_NE(background, nullptr) << c.shader;
        EXPECT_EQ(GetWord(background, 0x1308002), Shader(c.shader));
        // The none shader has no colour to compare.
        if (c.argument) {
            EXPECT_EQ(ColourOf(background, Argument(c.shader, c.argument)), c.colour) << c.shader;
        }
        EXPECT_EQ(editor->CurrentKind(), c.kind);
        EXPECT_TRUE(Radio(c.radio)->isChecked());
        EXPECT_EQ(parent.Of(0xC0004).size(), 1u) << c.shader;
        // Only the kind's own controls are enabled.
        EXPECT_EQ(LfControl(editor, Ed::kPlainSwatch)->isEnabled(), c.kind == Ed::kPlain);
        EXPECT_EQ(LfControl(editor, Ed::kTopSwatch)->isEnabled(), c.kind == Ed::kGraduated);
        EXPECT_EQ(LfControl(editor, Ed::kCloudsSettings)->isEnabled(), c.kind == Ed::kClouds);
    }
    // The scene holds one background: each kind took the role over.
    int backgrounds = 0;
    for (_LtEntity *child : LfEntityChildren(scene))
        backgrounds += LiEntityGetType(child, nullptr) == 19 ? 1 : 0;
    EXPECT_EQ(backgrounds, 1);
    // The kind already shown changes nothing.
    _LtEntity *before = SceneBackground();
    parent.messages.clear();
    editor->ChooseKind(Ed::kNone);
    EXPECT_EQ(SceneBackground(), before);
    EXPECT_TRUE(parent.messages.empty());
}

TEST_F(BackgroundEditor, ABackgroundEntityGetsItsShaderNumberChangedInPlace)
{
    LtShader shader = LiShaderCreateByIndex(0x50007, Shader("plain"));
    _LtEntity *background = LiEntityCreateBackground("own", shader);
    // The background is used on after this, so the shader handle is needed only to create it.
    LiShaderDestroy(shader);
    ASSERT_NE(background, nullptr);
    made.push_back(background);
    LtData red{};
    red.type = LtTypeColour;
    // The braces zeroed the other channels, so this alone makes the colour (1, 0, 0).
    red.value.v[0] = 1;
    ASSERT_EQ(LfShaderArgSet(background, Argument("plain", "colour"), red) & 2, 0u);
    editor->LFM_SetEntity(background, 1);
    EXPECT_EQ(editor->CurrentKind(), Ed::kPlain);
    // The editor took these from the entity: the default plain colour is white, so a green of 0
    // cannot come from the defaults.
    EXPECT_EQ(editor->Values().plain[0], 1);
    EXPECT_EQ(editor->Values().plain[1], 0);
    editor->ChooseKind(Ed::kGraduated);
    // A background entity is edited itself; with a scene the editor works on the scene's child.
    EXPECT_EQ(editor->Background(), background);
    EXPECT_EQ(GetWord(background, 0x1308002), Shader("graduated"));
    // Nothing was read for the graduated kind, so its top colour is the default white and not the
    // red of the plain kind.
    EXPECT_EQ(ColourOf(background, Argument("graduated", "top colour")), (std::array<double, 3>{1, 1, 1}));
    // Back to plain: the colour read from the background was remembered.
    editor->ChooseKind(Ed::kPlain);
    EXPECT_EQ(ColourOf(background, Argument("plain", "colour")), (std::array<double, 3>{1, 0, 0}));
}

TEST_F(BackgroundEditor, AnEntityThatMayNotBeWrittenShowsKindNoneAllDisabled)
{
    editor->LFM_SetEntity(scene, 1);
    editor->ChooseKind(Ed::kPlain);
    ASSERT_EQ(editor->CurrentKind(), Ed::kPlain);
    // Every write right taken away (owner, group and others).
    SetWord(scene, 0x8009, 0x80000000u | 0x92u, LtTypeBitfield);
    // Confirms that the change took effect. 0x92 is binary 1001 0010, one bit in each group of
    // three. GetWord returns 0xFFFFFFFF when the read fails, which has bit 2 set, so a failed read
    // stops the test here as well.
    ASSERT_EQ(GetWord(scene, 0x8000A) & 2, 0u);
    // Makes the editor look at the scene again. Its background is still plain, so the kind none
    // below comes from the lost write rights and not from the background.
    editor->LFM_EntityChanged(scene, 0);
    EXPECT_EQ(editor->CurrentKind(), Ed::kNone);
    EXPECT_TRUE(Radio(Ed::kKindNone)->isChecked());
    for (unsigned id : {Ed::kKindNone, Ed::kKindPlain, Ed::kKindImage, Ed::kKindGraduated, Ed::kKindClouds,
                        Ed::kPlainSwatch, Ed::kBrowse})
        EXPECT_FALSE(LfControl(editor, id)->isEnabled()) << id;
    // The plain button has to lose its mark too, although plain is still the scene's shader.
    for (unsigned id : {Ed::kKindPlain, Ed::kKindImage, Ed::kKindGraduated, Ed::kKindClouds})
        EXPECT_FALSE(Radio(id)->isChecked()) << id;
    // A click on a kind does nothing either.
    editor->ChooseKind(Ed::kGraduated);
    // Still plain, so neither showing none nor the refused choice wrote to the background.
    EXPECT_EQ(GetWord(SceneBackground(), 0x1308002), Shader("plain"));
}

TEST_F(BackgroundEditor, ACancelledBrowseKeepsTheKindAndTheFileName)
{
    editor->LFM_SetEntity(scene, 1);
    // Gives the cancel a kind other than none to return to. The prompter's answer is still empty,
    // so the first question is cancelled.
    editor->ChooseKind(Ed::kGraduated);
    _LtEntity *graduated = SceneBackground();
    // Scaled image without a file: the chooser is asked, the cancel
    // returns to graduated.
    Radio(Ed::kKindImage)->click();
    EXPECT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(editor->CurrentKind(), Ed::kGraduated);
    EXPECT_TRUE(Radio(Ed::kKindGraduated)->isChecked());
    EXPECT_FALSE(Radio(Ed::kKindImage)->isChecked());
    // The same entity as before, so the cancelled choice did not put another background in its
    // place.
    EXPECT_EQ(SceneBackground(), graduated);

    const std::string first = Convert("-size 8x8 xc:blue", "first.png");
    files.answer = first;
    Radio(Ed::kKindImage)->click();
    _LtEntity *image = SceneBackground();
    EXPECT_EQ(GetWord(image, 0x1308002), Shader("scaled image"));
    EXPECT_EQ(TextOf(image, Argument("scaled image", "file name")), first);
    // Browsing again and cancelling keeps the file the background has.
    files.answer.clear();
    editor->OnBrowse();
    // The chooser is offered the file now in use as its starting point.
    EXPECT_EQ(files.asked.back(), first);
    EXPECT_EQ(TextOf(image, Argument("scaled image", "file name")), first);
    EXPECT_EQ(editor->Values().fileName, first);
    const std::string second = Convert("-size 8x8 xc:red", "second.png");
    files.answer = second;
    editor->OnBrowse();
    // Read through the pointer taken earlier: a browse changes the file name on the existing
    // background.
    EXPECT_EQ(TextOf(image, Argument("scaled image", "file name")), second);
    // The picture is one colour throughout, so a single pixel tells the second file from the blue
    // first one.
    EXPECT_EQ(editor->PreviewPicture().pixelColor(4, 4), QColor(255, 0, 0));
}

TEST_F(BackgroundEditor, PersistentEditorsShareTheirLastValuesAndOthersStartFromDefaults)
{
    LtShader shader = LiShaderCreateByIndex(0x50007, Shader("plain"));
    _LtEntity *background = LiEntityCreateBackground("own", shader);
    LiShaderDestroy(shader);
    made.push_back(background);
    LtData green{};
    green.type = LtTypeColour;
    // The colour (0, 0.5, 0) differs from the default white in every channel, so no channel can
    // match by accident. 0.5 is exact in binary, which lets the checks compare for equality.
    green.value.v[1] = 0.5;
    LfShaderArgSet(background, Argument("plain", "colour"), green);
    {
        auto first = Make(true);
        static_cast<Ed *>(first->GetWindow())->LFM_SetEntity(background, 1);
        EXPECT_EQ(static_cast<Ed *>(first->GetWindow())->Values().plain[1], 0.5);
        // The window is deleted while its widget still exists, the same order the shader editor's
        // fixture uses. What the store holds afterwards cannot depend on a living window.
        delete first->GetWindow();
    }
    // The first editor is gone: its values are in the shared store.
    EXPECT_EQ(LcBackGroundEditor::SharedValues().plain[1], 0.5);
    auto second = Make(true);
    // This editor has been given no entity, so the value can only come from the shared store.
    EXPECT_EQ(static_cast<Ed *>(second->GetWindow())->Values().plain[1], 0.5);
    EXPECT_EQ(static_cast<Ed *>(second->GetWindow())->Values().plain[0], 0);
    // The store holds (0, 0.5, 0) at this point, so the white read below shows that an editor
    // without persistence ignores it.
    auto plain = Make(false);
    const LtBackgroundValues &defaults = static_cast<Ed *>(plain->GetWindow())->Values();
    EXPECT_EQ(defaults.plain[0], 1);
    EXPECT_EQ(defaults.plain[1], 1);
    EXPECT_EQ(defaults.cloudsBackground[2], 1);
    EXPECT_EQ(defaults.cloudsScale, 1.0);
    EXPECT_EQ(defaults.cloudsDetail, 2);
    // A new scene's plain background takes the shared colour.
    static_cast<Ed *>(second->GetWindow())->LFM_SetEntity(scene, 1);
    static_cast<Ed *>(second->GetWindow())->ChooseKind(Ed::kPlain);
    EXPECT_EQ(ColourOf(SceneBackground(), Argument("plain", "colour")), (std::array<double, 3>{0, 0.5, 0}));
}

TEST_F(BackgroundEditor, ThePreviewOfAGradientMatchesImageMagicksResize)
{
    const std::string png = Convert("-size 64x48 gradient:red-blue", "gradient.png");
    const QSize box = editor->PreviewBox();
    // With a box of at least 64 by 48 the image would be shown at its own size and no scaling
    // would be tested.
    ASSERT_TRUE(box.width() < 64 || box.height() < 48) << "the box must make the image shrink";
    QImage picture;
    ASSERT_TRUE(LfBackgroundPreview(png, box.width(), box.height(), picture));
    // The tighter side decides, which keeps the proportions, and the sizes are then cut to whole
    // pixels. A box of 48 by 48 would give min(0.75, 1) = 0.75 and a picture of 48 by 36.
    const double ratio = std::min(box.width() / 64.0, box.height() / 48.0);
    const int w = static_cast<int>(64 * ratio), h = static_cast<int>(48 * ratio);
    EXPECT_EQ(picture.size(), QSize(w, h));
    const std::string expected = folder + "/expected.png";
    // The exclamation mark makes convert keep exactly this size; without it the proportions could
    // change a side by a pixel.
    TkTestCommandOutput("convert '" + png + "' -resize " + std::to_string(w) + "x" + std::to_string(h) +
                        "! '" + expected + "'");
    QImage reference(QString::fromStdString(expected));
    // MeanDifference reads both pictures at the same coordinates, so the sizes must agree first.
    ASSERT_EQ(reference.size(), picture.size());
    const auto difference = MeanDifference(picture, reference);
    // 0.02 is about 5 of 255 levels on average, which leaves room for a different resampling
    // filter but not for swapped channels.
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(difference[c], 0.02) << "channel " << c;
    // A smaller image is shown at its own size.
    const std::string small = Convert("-size 16x12 gradient:red-blue", "small.png");
    ASSERT_TRUE(LfBackgroundPreview(small, box.width(), box.height(), picture));
    EXPECT_EQ(picture.size(), QSize(16, 12));
}

TEST_F(BackgroundEditor, GreyImagesShowGrey)
{
    // The same gradient at 8 and 16 bits and in three file formats, since each may store grey in
    // its own way.
    struct Case
    {
        const char *arguments;
        const char *name;
    } cases[] = {{"-size 40x40 gradient:white-black -colorspace Gray -depth 8", "grey.png"},
                 {"-size 40x40 gradient:white-black -colorspace Gray -depth 16", "grey16.png"},
                 {"-size 40x40 gradient:white-black -colorspace Gray -depth 8 -compress none", "grey.tif"},
                 {"-size 40x40 gradient:white-black -colorspace Gray -depth 8 -type Grayscale", "grey.bmp"}};
    for (const Case &c : cases) {
        const std::string path = Convert(c.arguments, c.name);
        QImage picture;
        // The box is smaller than the 40 by 40 image, so the grey also has to survive the scaling.
        ASSERT_TRUE(LfBackgroundPreview(path, 32, 32, picture)) << c.name;
        int brightest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor p = picture.pixelColor(x, y);
                ASSERT_EQ(p.red(), p.green()) << c.name << " at " << x << "," << y;
                ASSERT_EQ(p.red(), p.blue()) << c.name << " at " << x << "," << y;
                brightest = std::max(brightest, p.red());
            }
        // An all-black picture would pass the equal-channel checks as well; the white end of the
        // gradient must still be bright.
        EXPECT_GT(brightest, 200) << c.name;
    }
}

TEST_F(BackgroundEditor, KitImagesOfOneByteAPixelShowGreyAndOthersTheirFirstThreeBytes)
{
    // Only the first depth / 8 bytes of pixel are used: one for 8, three for 24, four for 32. The
    // 40 in the last case must have no effect on the colour shown.
    struct Case
    {
        LtNat32 depth;
        std::array<unsigned char, 4> pixel;
        QColor shown;
    } cases[] = {{8, {200, 0, 0, 0}, QColor(200, 200, 200)},
                 {24, {10, 20, 30, 0}, QColor(10, 20, 30)},
                 {32, {10, 20, 30, 40}, QColor(10, 20, 30)}};
    for (const Case &c : cases) {
        LtImage image = LiImageCreate();
        ASSERT_NE(image, nullptr);
        image->width = 96;
        image->height = 64;
        image->depth = c.depth;
        // The allocation is given nothing but the image, so width, height and depth must be set
        // before it.
        ASSERT_EQ(LiImageAllocateData(image), 0u);
        const LtNat32 bytes = c.depth / 8;
        // Rows are stride bytes apart, which may be more than width times bytes, so the row offset
        // uses the stride. At depth 24 the pixel at x 2, y 1 starts at stride + 6.
        for (LtNat32 y = 0; y < image->height; ++y)
            for (LtNat32 x = 0; x < image->width; ++x)
                std::copy(c.pixel.begin(), c.pixel.begin() + bytes,
                          image->data + y * image->stride + x * bytes);
        QImage picture;
        ASSERT_TRUE(LfBackgroundPreviewOfImage(image, 48, 48, picture)) << c.depth;
        // 96 by 64 into 48 by 48 gives min(0.5, 0.75) = 0.5, so 48 by 32.
        EXPECT_EQ(picture.size(), QSize(48, 32));
        EXPECT_EQ(picture.pixelColor(5, 5), c.shown) << c.depth;
        // The last pixel of the last row, to show that the scaling filled the whole picture.
        EXPECT_EQ(picture.pixelColor(47, 31), c.shown) << c.depth;
        LiImageDestroy(image);
    }
    // Depths the preview does not show are refused.
    LtImage deep = LiImageCreate();
    deep->width = deep->height = 4;
    deep->depth = 48;
    // The allocation itself must succeed, so that the refusal below is the preview's own.
    ASSERT_EQ(LiImageAllocateData(deep), 0u);
    QImage untouched;
    EXPECT_FALSE(LfBackgroundPreviewOfImage(deep, 48, 48, untouched));
    EXPECT_TRUE(untouched.isNull());
    LiImageDestroy(deep);
}

TEST_F(BackgroundEditor, AFileThatCannotBeReadLeavesThePreviewAsItWas)
{
    const std::string good = Convert("-size 8x8 xc:lime", "good.png");
    editor->LFM_SetEntity(scene, 1);
    files.answer = good;
    editor->ChooseKind(Ed::kImage);
    // The green picture is the state that each failed browse below must leave in place.
    ASSERT_EQ(editor->PreviewPicture().pixelColor(1, 1), QColor(0, 255, 0));
    const std::string bytes = TkTestCommandOutput("cat '" + good + "'");
    // The half file still begins as a real PNG does, so a look at the leading bytes alone would
    // not find it unreadable.
    struct Case
    {
        const char *name;
        std::string content;
    } cases[] = {
        {"empty.png", ""}, {"half.png", bytes.substr(0, bytes.size() / 2)}, {"text.png", "not an image"}};
    for (const Case &c : cases) {
        const std::string path = folder + "/" + c.name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read.
        std::ofstream(path, std::ios::binary) << c.content;
        // A picture with known content goes in, so any write to it on failure would show.
        QImage picture(2, 2, QImage::Format_RGB888);
        picture.fill(Qt::magenta);
        EXPECT_FALSE(LfBackgroundPreview(path, 32, 32, picture)) << c.name;
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::magenta)) << c.name;
        files.answer = path;
        editor->OnBrowse();
        EXPECT_EQ(editor->PreviewPicture().pixelColor(1, 1), QColor(0, 255, 0)) << c.name;
    }
    QImage untouched;
    EXPECT_FALSE(LfBackgroundPreview(folder + "/missing.png", 32, 32, untouched));
    // A folder exists as a path but is no image file, a different case from the missing name
    // above.
    EXPECT_FALSE(LfBackgroundPreview(folder, 32, 32, untouched));
    EXPECT_TRUE(untouched.isNull());
}

TEST_F(BackgroundEditor, TheCloudsSettingsEditTheBackgroundAndOkAppliesTheirValues)
{
    editor->LFM_SetEntity(scene, 1);
    editor->ChooseKind(Ed::kClouds);
    _LtEntity *clouds = SceneBackground();
    ASSERT_EQ(editor->CurrentKind(), Ed::kClouds);
    const unsigned scale = Argument("clouds", "scale");
    // Runs inside RunModal, that is, while the click on the settings button has not yet returned.
    files.whileModal = [&](QDialog *dialog) {
        // An editor of the background's arguments is in the dialog.
        EXPECT_FALSE(dialog->findChildren<QWidget *>().isEmpty());
        EXPECT_EQ(dialog->windowTitle(), LfNotifyText(9419));
        // The user sets the scale; the kit's notification does not refresh
        // the editor while the dialog runs.
        LfShaderArgSet(clouds, scale, RlDataReal(3.5, LtTypeFloat));
        // The kit tells every editor of the background, the dialog's shader
        // editor among them, which then holds the new value.
        for (QWidget *child : dialog->findChildren<QWidget *>())
            if (auto *hosted = dynamic_cast<LcShaderEditor *>(child))
                hosted->LFM_EntityChanged(clouds, 0);
        // The entity already holds 3.5, yet the editor must keep its own 1.0 until the dialog is
        // answered.
        editor->LFM_EntityChanged(clouds, 0);
        EXPECT_EQ(editor->Values().cloudsScale, 1.0);
    };
    parent.messages.clear();
    // click() does nothing on a disabled button, so the button is enabled first.
    LfControl(editor, Ed::kCloudsSettings)->setEnabled(true);
    static_cast<QAbstractButton *>(LfControl(editor, Ed::kCloudsSettings))->click();
    EXPECT_EQ(files.modal, 1);
    // The answer was 1, so the editor has now taken the value set in the dialog. 3.5 is exact as a
    // float and as a double, which allows the comparison for equality.
    EXPECT_EQ(editor->Values().cloudsScale, 3.5);
    LtData d{};
    ASSERT_EQ(LfShaderArgGet(clouds, scale, kArgQueryValue, d) & 2, 0u);
    EXPECT_EQ(d.value.d, 3.5);
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
    // Cancelled: the values stay as they were.
    files.modalAnswer = 0;
    // Empties the steps, so RunModal only counts and answers. Run again, they would expect a scale
    // of 1.0 although the editor now holds 3.5.
    files.whileModal = nullptr;
    static_cast<QAbstractButton *>(LfControl(editor, Ed::kCloudsSettings))->click();
    EXPECT_EQ(files.modal, 2);
    // The messages were not cleared after the first dialog, so a count of one means the cancelled
    // dialog sent no preview message.
    EXPECT_EQ(parent.Of(0xC0004).size(), 1u);
    // Only for clouds.
    editor->ChooseKind(Ed::kPlain);
    // Called directly, past the button, so the method itself must refuse any kind but clouds; the
    // dialog count stays at 2.
    editor->OnCloudsSettings();
    EXPECT_EQ(files.modal, 2);
}
