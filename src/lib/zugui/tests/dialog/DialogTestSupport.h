// Support of the dialog tests: a private settings store, the messages the
// dialogs show, and driving a modal dialog once it is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../TestQtApplication.h"
#include "error/LcUError.h"
#include "resource/LcUResource.h"

// Points the settings store's user and machine copies into a folder of the
// test's own while it lives, and restores the environment after.
class DialogTestSettings
{
public:
    DialogTestSettings()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zugui-dialog-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        std::filesystem::create_directory(m_folder + "/machine");
        Save("XDG_CONFIG_HOME", (m_folder + "/config").c_str(), 0);
        Save("TK_MACHINE_CONFIG", (m_folder + "/machine").c_str(), 1);
    }
    ~DialogTestSettings()
    {
        for (int i = 0; i < 2; ++i) {
            if (m_had[i])
                setenv(kNames[i], m_old[i].c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    DialogTestSettings(const DialogTestSettings &) = delete;
    DialogTestSettings &operator=(const DialogTestSettings &) = delete;
    const std::string &Folder() const { return m_folder; }

private:
    static constexpr const char *kNames[2] = {"XDG_CONFIG_HOME", "TK_MACHINE_CONFIG"};
    void Save(const char *name, const char *value, int i)
    {
        const char *old = std::getenv(name);
        m_had[i] = old != nullptr;
        m_old[i] = old ? old : "";
        setenv(name, value, 1);
    }
    std::string m_folder;
    bool m_had[2] = {};
    std::string m_old[2];
};

// Collects the texts the dialogs show through the message-box hook while
// it lives.
class DialogMessages
{
public:
    DialogMessages()
    {
        Texts().clear();
        LcUError::SetMessageBoxFuncWcs(Record);
    }
    ~DialogMessages() { LcUError::SetMessageBoxFuncWcs(nullptr); }
    static std::vector<QString> &Texts()
    {
        static std::vector<QString> texts;
        return texts;
    }

private:
    static int Record(const unsigned short *text, int, int, int)
    {
        Texts().push_back(QString::fromUtf16(reinterpret_cast<const char16_t *>(text)));
        return 1;
    }
};

// A text entered under a key for the test, forgotten when it ends.
class DialogTestText
{
public:
    DialogTestText(const char *key, const char16_t *text) : m_key(key)
    {
        LcUResource::AddString(key, reinterpret_cast<const unsigned short *>(text));
    }
    ~DialogTestText() { LcUResource::RemoveString(m_key.c_str()); }

private:
    std::string m_key;
};

// Runs step on the modal dialog that is up once the event loop runs: the
// dialog whose object name is its template number. Without one the test
// fails and every modal dialog is closed, so that nothing waits for ever.
inline void WhenModal(const char *templateId, std::function<void(QDialog *)> step)
{
    QTimer::singleShot(0, [templateId, step] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != QString::fromUtf8(templateId)) {
            ADD_FAILURE() << "no modal dialog " << templateId << " is up";
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *open = qobject_cast<QDialog *>(widget); open && open->isVisible())
                    open->reject();
            return;
        }
        QPointer<QDialog> guard(dialog);
        step(dialog);
        // Every step ends by closing its dialog; one left open would keep
        // the test waiting.
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "dialog " << templateId << " stayed open";
            guard->reject();
        }
    });
}

// The control of a number in a dialog.
template <class T>
T *ControlOf(QWidget *dialog, int id)
{
    T *control = dialog->findChild<T *>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Clicks the push button of a number in a dialog.
inline void Click(QWidget *dialog, int id)
{
    if (QPushButton *button = ControlOf<QPushButton>(dialog, id))
        QTest::mouseClick(button, Qt::LeftButton);
}

// Types text into the edit of a number in a dialog, replacing what it held.
inline void Type(QWidget *dialog, int id, const QString &text)
{
    if (QLineEdit *edit = ControlOf<QLineEdit>(dialog, id)) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}
