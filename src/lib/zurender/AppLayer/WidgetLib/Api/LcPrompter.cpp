#include "Api/LcPrompter.h"

#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <string>

namespace
{
LcPrompter g_default;
LcPrompter *g_current = nullptr;
} // namespace

int LcPrompter::Message(QWidget *window, const char *text)
{
    return LfMessageBox(window, text, "", QMessageBox::Ok, 1);
}

bool LcPrompter::Question(QWidget *window, const char *text, const char *caption)
{
    return LfMessageBox(window, text, caption, QMessageBox::Yes | QMessageBox::No, 1) == QMessageBox::Yes;
}

int LcPrompter::RunModal(QDialog *dialog)
{
    return dialog ? dialog->exec() : 0;
}

bool LcPrompter::ChooseFile(QWidget *window, const std::string &current, std::string &chosen)
{
    const QString name = QFileDialog::getOpenFileName(window, QString(), QString::fromStdString(current));
    if (name.isEmpty())
        return false;
    chosen = name.toStdString();
    return true;
}

bool LcPrompter::EditSubShader(QWidget *, _LtEntity *, unsigned, int, _LtEntity **chosen)
{
    if (chosen)
        *chosen = nullptr;
    return false;
}

LcPrompter &LcPrompter::Get()
{
    return g_current ? *g_current : g_default;
}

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
