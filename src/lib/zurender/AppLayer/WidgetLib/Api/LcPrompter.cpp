#include "Api/LcPrompter.h"

#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>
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

bool LcPrompter::ChooseFileToOpenOrSave(QWidget *window, int save, const std::string &filter,
                                        const std::string &extension, const std::string &title,
                                        std::string &chosen)
{
    // "Text|pattern|Text|pattern||" becomes Qt's "Text (pattern);;...": the
    // text already names its pattern, so only the texts are kept.
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            filters << parts[i];
    QFileDialog dialog(window, QString::fromStdString(title));
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(extension));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles().front().toStdString();
    return !chosen.empty();
}

void LcPrompter::OpenAddress(const std::string &address)
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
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
