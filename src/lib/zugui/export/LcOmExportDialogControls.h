#pragma once
// Helpers of the export plug-ins and their dialogs: the localised texts of
// keys, the dialogs' controls found by control id, the host's numbered
// strings, whole numbers in edits, and a call when an edit loses the
// keyboard focus.

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

#include "resource/LcUResource.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

namespace exportdialog
{

// A localised text, or "No name found".
inline LcUWideString KeyText(const char *key)
{
    LcUWideStringBuffer text;
    if (!LcUResource::FindString(key, &text) || !text.GetString())
        text.SetFromUTF8String("No name found");
    return LcUWideString(text.GetString());
}

template <typename T>
T *ControlOf(const QWidget *dialog, int id)
{
    return qobject_cast<T *>(LcOmDesktopResourceModule::FindControl(dialog, id));
}

// The host's string id; its number when the host has none.
inline QString Text(unsigned id)
{
    return LcOmDesktopResourceModule::FindText(LcOmWin32GetGResourceHandle(), id, QString::number(id));
}

inline int EditValue(const QWidget *dialog, int id)
{
    auto *edit = ControlOf<QLineEdit>(dialog, id);
    return edit ? edit->text().trimmed().toInt() : 0;
}

inline void SetEditValue(QWidget *dialog, int id, int value)
{
    if (auto *edit = ControlOf<QLineEdit>(dialog, id))
        edit->setText(QString::number(value));
}

// Calls back when the edit loses the keyboard focus.
class FocusOutFilter : public QObject
{
public:
    FocusOutFilter(QObject *parent, std::function<void()> done) : QObject(parent), m_done(std::move(done)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_done();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_done;
};

// Connects the controls the image and the animation export dialogs share
// to the dialog's handlers: Options, the format, size and anti-aliasing
// lists, the two sides when their edit is left, OK and Cancel.
template <class Dialog>
void ConnectSharedControls(Dialog *dialog, QPushButton *ok)
{
    QObject::connect(ControlOf<QPushButton>(dialog, Dialog::eOptionsButton), &QPushButton::clicked, dialog,
                     [dialog] { dialog->OnOptions(); });
    QObject::connect(ControlOf<QComboBox>(dialog, Dialog::eFormatCombo), &QComboBox::activated, dialog,
                     [dialog] { dialog->OnFormatSelect(); });
    QObject::connect(ControlOf<QComboBox>(dialog, Dialog::eSizeCombo), &QComboBox::activated, dialog,
                     [dialog] { dialog->OnSizeSelect(); });
    QObject::connect(ControlOf<QComboBox>(dialog, Dialog::eAntiAliasCombo), &QComboBox::activated, dialog,
                     [dialog] { dialog->OnAASelect(); });
    ControlOf<QLineEdit>(dialog, Dialog::eWidthEdit)->installEventFilter(new FocusOutFilter(dialog, [dialog] {
        dialog->OnWidthDone();
    }));
    ControlOf<QLineEdit>(dialog, Dialog::eHeightEdit)
        ->installEventFilter(new FocusOutFilter(dialog, [dialog] { dialog->OnHeightDone(); }));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->OnOK(); });
    QObject::connect(ControlOf<QPushButton>(dialog, Dialog::eIDCANCEL), &QPushButton::clicked, dialog,
                     &QDialog::reject);
}

} // namespace exportdialog
