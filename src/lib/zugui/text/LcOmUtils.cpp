/*
 * Gives dialog controls numeric ids by tagging each widget with a dynamic Qt property, and finds
 * them again by walking the dialog's descendants. The radio binding builds on that lookup to move
 * one enumeration value between a button and a variable. Both folder pickers end in one modal
 * helper and differ in where they start and in what a cancel does to the caller's string.
 */
#include "text/LcOmUtils.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QVariant>
#include <QWidget>

void LcOmUtils::SetDlgCtrlID(QWidget *control, int controlId)
{
    if (control)
        control->setProperty(kControlIdProperty, controlId);
}

QWidget *LcOmUtils::GetDlgItem(const QWidget *dialog, int controlId)
{
    if (!dialog)
        return nullptr;
    for (QWidget *child : dialog->findChildren<QWidget *>()) {
        QVariant id = child->property(kControlIdProperty);
        // A widget without the property would read as 0, so the validity test keeps untagged
        // children from matching id 0. With duplicate ids the first match in Qt's child order
        // wins.
        if (id.isValid() && id.toInt() == controlId)
            return child;
    }
    return nullptr;
}

int LcOmUtils::DDX_RadioEnum(QWidget *dialog, bool saveAndValidate, int controlId, int *value, int enumValue)
{
    // The cast passes null through, so a missing control and a control of another type both end in
    // the 0 below.
    QAbstractButton *button = qobject_cast<QAbstractButton *>(GetDlgItem(dialog, controlId));
    if (!button || !value)
        return 0;
    if (saveAndValidate) {
        if (button->isChecked())
            *value = enumValue;
    } else {
        button->setChecked(*value == enumValue);
    }
    return 1;
}

namespace
{
bool PickFolder(QWidget *owner, const char *title, const QString &start, QString *folder)
{
    QFileDialog dialog(owner, QString::fromUtf8(title ? title : ""), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    *folder = dialog.selectedFiles().first();
    return true;
}
} // namespace

bool LcOmUtils::BrowseForFolder(QWidget *owner, const char *title, unsigned, QString *folder)
{
    if (!folder)
        return false;
    return PickFolder(owner, title, QDir::homePath(), folder);
}

bool LcOmUtils::BrowseForFolderEx(QWidget *owner, const char *title, const char *root, const char *initial,
                                  QString *folder)
{
    if (!folder)
        return false;
    // An empty string counts as not given, just like null.
    QString start = initial && *initial ? QString::fromUtf8(initial)
                    : root && *root     ? QString::fromUtf8(root)
                                        : QDir::homePath();
    if (!PickFolder(owner, title, start, folder)) {
        // BrowseForFolder leaves the caller's string as it was on cancel; here a cancel must not
        // leave an old path behind.
        folder->clear();
        return false;
    }
    return true;
}
