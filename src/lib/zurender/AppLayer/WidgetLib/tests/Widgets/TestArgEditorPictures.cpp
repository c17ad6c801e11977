// The argument editor as it is drawn on an X display: the plastic
// reflectance at levels 0 and 3, compared with stored pictures. Labels are
// drawn in DejaVu Sans.
#include "ShaderArgFixture.h"

#include "WidgetLibPictures.h"
#include "Widgets/LcShaderArgEditor.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>

namespace
{
using F = ShaderArgFixture;
constexpr unsigned kPlastic = 41;

class ArgEditorPictures : public WidgetLibTest
{
protected:
    WidgetLibPictures m_pictures;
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
        m_pictures.ExpectStored(editor.grab().toImage(), "arg-editor-plastic-level-" + std::to_string(level));
    }
    LiEntityDestroy(plastic);
}
