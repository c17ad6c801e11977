// The default prompter's sub-shader dialog: the sub-shader opens in a
// shader editor, OK keeps its edits and Cancel rolls them back; in list
// mode the chosen kind becomes a new shader.
#include "ShaderArgFixture.h"

#include "Widgets/LcShaderEditor.h"

#include <QComboBox>
#include <QDialog>

namespace
{
using F = ShaderArgFixture;

// Runs the dialog as a user would: edits what it shows, then answers.
class DrivingPrompter : public LcPrompter
{
public:
    DrivingPrompter() { m_previous = LcPrompter::Set(this); }
    ~DrivingPrompter() override { LcPrompter::Set(m_previous); }
    int RunModal(QDialog *dialog) override
    {
        ++runs;
        LcShaderEditor *editor = nullptr;
        // The editor class has no meta-object of its own: found by its
        // C++ type.
        for (QWidget *child : dialog->findChildren<QWidget *>())
            if (!editor)
                editor = dynamic_cast<LcShaderEditor *>(child);
        if (editor) {
            shown = editor->Shader();
            if (shown)
                F::SetReal(shown, F::kGraniteScale, 7.25);
        }
        if (auto *combo = dialog->findChild<QComboBox *>(); combo && !editor)
            combo->setCurrentIndex(combo->count() - 1);
        return answer;
    }
    int answer = QDialog::Accepted;
    int runs = 0;
    _LtEntity *shown = nullptr;

private:
    LcPrompter *m_previous;
};

TEST_F(WidgetLibTest, SubShaderOpensInTheShaderEditorAndOkKeepsTheEdits)
{
    struct Case
    {
        int answer;
        bool kept;
    };
    for (const Case c : {Case{QDialog::Accepted, true}, Case{QDialog::Rejected, false}}) {
        _LtEntity *granite = F::Make(F::kGranite);
        ASSERT_NE(granite, nullptr);
        const double before = F::Get(granite, F::kGraniteScale).value.d;
        DrivingPrompter prompter;
        prompter.answer = c.answer;
        _LtEntity *chosen = nullptr;
        QWidget owner;
        const bool accepted = prompter.EditSubShader(&owner, granite, 0x50001, 0, &chosen);
        EXPECT_EQ(prompter.runs, 1);
        EXPECT_EQ(prompter.shown, granite);
        EXPECT_EQ(accepted, c.kept);
        EXPECT_EQ(chosen, c.kept ? granite : nullptr);
        EXPECT_DOUBLE_EQ(F::Get(granite, F::kGraniteScale).value.d, c.kept ? 7.25 : before);
        LiEntityDestroy(granite);
    }
}

TEST_F(WidgetLibTest, SubShaderListModeMakesAShaderOfTheChosenKind)
{
    DrivingPrompter prompter;
    _LtEntity *chosen = nullptr;
    QWidget owner;
    ASSERT_TRUE(prompter.EditSubShader(&owner, nullptr, 0x50001, 1, &chosen));
    ASSERT_NE(chosen, nullptr);
    LtData shaderClass{};
    ASSERT_EQ(LiEntityGetVariable(chosen, 71, &shaderClass) & 2, 0u);
    EXPECT_EQ(shaderClass.value.n32, 0x50001u);
    LiEntityDestroy(chosen);
    // Cancelled, nothing is made.
    prompter.answer = QDialog::Rejected;
    chosen = reinterpret_cast<_LtEntity *>(1);
    EXPECT_FALSE(prompter.EditSubShader(&owner, nullptr, 0x50001, 1, &chosen));
    EXPECT_EQ(chosen, nullptr);
    // Without a shader to edit there is nothing to open.
    EXPECT_FALSE(prompter.EditSubShader(&owner, nullptr, 0x50001, 0, &chosen));
    EXPECT_EQ(prompter.runs, 2);
}
} // namespace
