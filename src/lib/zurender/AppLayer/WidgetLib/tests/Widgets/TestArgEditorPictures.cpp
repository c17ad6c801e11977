// The argument editor as it is drawn on an X display: the plastic
// reflectance at levels 0 and 3, compared with stored pictures pixel for
// pixel by ImageMagick. Labels are drawn in DejaVu Sans. With
// WIDGETLIB_WRITE_PICTURES set the pictures are written to the stored
// folder instead (to renew them).
#include "ShaderArgFixture.h"

#include "TkTestRunProgram.h"
#include "Widgets/LcShaderArgEditor.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kPlastic = 41;

class ArgEditorPictures : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        char pattern[] = "/tmp/wleditorpictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        WidgetLibTest::TearDown();
    }
    void ExpectStored(const QImage &picture, const std::string &name)
    {
        const std::string stored = std::string(WIDGETLIB_PICTURES) + "/" + name + ".png";
        if (std::getenv("WIDGETLIB_WRITE_PICTURES")) {
            ASSERT_TRUE(picture.save(QString::fromStdString(stored)));
            return;
        }
        const std::string made = m_folder + "/" + name + ".png";
        ASSERT_TRUE(picture.save(QString::fromStdString(made)));
        std::string out;
        EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", made, stored, "null:"}, &out), 0)
            << name << ": " << out;
    }
    std::string m_folder;
};
} // namespace

TEST_F(ArgEditorPictures, ThePlasticReflectanceAtLevelsZeroAndThree)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display";
    _LtEntity *plastic = F::Make(kPlastic);
    ASSERT_NE(plastic, nullptr);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    for (unsigned level : {0u, 3u}) {
        LcShaderArgEditor editor;
        editor.resize(400, 200);
        editor.LFM_SetFont(&font);
        editor.LFM_ModifyControl(LcShaderArgEditor::kRawLevelControl,
                                 reinterpret_cast<void *>(uintptr_t{level}), 0);
        editor.LFM_SetEntity(plastic, 1);
        editor.show();
        ASSERT_GT(editor.ControlCount(), 0u) << level;
        ExpectStored(editor.grab().toImage(), "arg-editor-plastic-level-" + std::to_string(level));
    }
    LiEntityDestroy(plastic);
}
