/*
 * Puts the controls' questions to the user through virtual calls, so a replacement installed with
 * Set can answer them in place of the Qt boxes and dialogs here. Callers reach the prompter in use
 * through Get, as LfPromptMessage does once it has fetched its text. EditSubShader builds its own
 * dialog but runs it through the virtual RunModal, so a subclass can answer it by overriding that
 * one call.
 */
#include "Api/LcPrompter.h"

#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcShaderEditor.h"
#include "Widgets/LcWidgetShaderEditor.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace
{
LcPrompter g_default;
// Null means g_default is in use. The pointer is not owned, so whoever installs a prompter must
// keep it alive until it is replaced.
LcPrompter *g_current = nullptr;
} // namespace

int LcPrompter::Message(QWidget *window, const char *text)
{
    return LfMessageBox(window, text, "", QMessageBox::Ok, 1);
}

bool LcPrompter::Question(QWidget *window, const char *text, const char *caption)
{
    // Only Yes gives true; every other answer counts as No.
    return LfMessageBox(window, text, caption, QMessageBox::Yes | QMessageBox::No, 1) == QMessageBox::Yes;
}

int LcPrompter::RunModal(QDialog *dialog)
{
    // A null dialog gives 0, the same result as a rejected one.
    return dialog ? dialog->exec() : 0;
}

bool LcPrompter::ChooseFile(QWidget *window, const std::string &current, std::string &chosen)
{
    const QString name = QFileDialog::getOpenFileName(window, QString(), QString::fromStdString(current));
    // An empty name means the user cancelled; chosen then keeps its old value.
    if (name.isEmpty())
        return false;
    chosen = name.toStdString();
    return true;
}

bool LcPrompter::EditSubShader(QWidget *window, _LtEntity *shader, unsigned shaderClass, int listMode,
                               _LtEntity **chosen)
{
    // Cleared first, so each return of false leaves a null entity here rather than a stale one.
    if (chosen)
        *chosen = nullptr;
    QDialog dialog(window);
    dialog.setObjectName(QStringLiteral("sub-shader"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (listMode) {
        // One of the shaders of the class, made when the user confirms.
        LtNat32 flags = 0, count = 0;
        const uint16_t *indices = nullptr;
        // Bit 1 of the status marks failure. A failed call or a null array sets the count to 0, so
        // the copy below is empty and the dialog is never run.
        if (LiShaderClassGetIndices(shaderClass, 0, &flags, &count, &indices) & 2 || !indices)
            count = 0;
        std::vector<uint16_t> list(indices, indices + count);
        auto *combo = new QComboBox(&dialog);
        for (uint16_t index : list) {
            const char *name = LiShaderIndexGetString(index);
            // A shader without a name still gets a blank row: the combo row serves below as the
            // position in list, and leaving one out would shift every later choice.
            combo->addItem(QString::fromUtf8(name ? name : ""));
        }
        layout->addWidget(combo);
        layout->addWidget(buttons);
        if (list.empty() || RunModal(&dialog) != QDialog::Accepted || combo->currentIndex() < 0)
            return false;
        const uint16_t index = list[static_cast<size_t>(combo->currentIndex())];
        LtShader made = LiShaderCreateByIndex(shaderClass, index);
        // The entity takes the shader over; only a shader it refused is
        // destroyed here.
        _LtEntity *entity = made ? LiEntityCreateShader(LiShaderIndexGetString(index), made) : nullptr;
        if (made && !entity)
            LiShaderDestroy(made);
        if (chosen)
            *chosen = entity;
        return entity != nullptr;
    }
    if (!shader)
        return false;
    // The sub-shader in a shader editor of its class: OK keeps the edits,
    // Cancel rolls them back.
    LcWidgetShaderEditor editorWidget;
    if (editorWidget.Create(&dialog, "", 0x261) & 2)
        return false;
    auto *editor = dynamic_cast<LcShaderEditor *>(editorWidget.GetWindow());
    if (!editor)
        return false;
    editor->setMinimumSize(300, 300);
    layout->addWidget(editor);
    layout->addWidget(buttons);
    editorWidget.SetActive(1, 0);
    editorWidget.SetShaderEditorType(shaderClass);
    editorWidget.SetEntity(shader, 1);
    const bool accepted = RunModal(&dialog) == QDialog::Accepted;
    if (accepted)
        editor->LFM_Apply(0);
    else
        editor->LFM_Cancel(0);
    // The editor goes with nothing left to ask.
    delete editor;
    if (accepted && chosen)
        *chosen = shader;
    return accepted;
}

LcPrompter &LcPrompter::Get()
{
    return g_current ? *g_current : g_default;
}

// The result is null when the default was in use, and passing it back to Set restores that state.
LcPrompter *LcPrompter::Set(LcPrompter *prompter)
{
    LcPrompter *previous = g_current;
    g_current = prompter;
    return previous;
}

int LfPromptMessage(QWidget *window, int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return LcPrompter::Get().Message(window, text.c_str());
}
