#pragma once
// LcOmMessageBox: the desktop layer's message and input boxes.
//
// Boxes are widgets, so they live on the GUI thread: a box asked for on
// another thread is shown on the GUI thread while the asking thread waits
// for the answer. Tests script the answers (SetScript, SetInputScript): a
// scripted box shows nothing and the script gives the button or the text,
// on the GUI thread as a real box would.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class LcOmMessageBox
{
public:
    // style: LcUError::MessageBoxStyle bits (buttons and icon); the answer
    // is an LcUError::MessageBoxAnswer.
    using Script = std::function<int(const QString &text, unsigned style)>;
    // 1 and the text for OK, 0 for Cancel.
    using InputScript = std::function<int(const QString &prompt, QString *text)>;

    // labels: texts for the style's buttons in their order (OK, Cancel; Yes,
    // No, Cancel; ...), each replacing the standard text; the answer stays
    // the button's (Yes for the first of Yes, No and Cancel).
    static int Show(const QString &text, unsigned style, QWidget *parent = nullptr,
                    const QStringList &labels = {});
    // An input box with a prompt; text holds the initial text and receives
    // the entered one on OK (1); 0 on Cancel.
    static int Input(const QString &title, const QString &prompt, QString *text, QWidget *parent = nullptr);

    // Scripts replace the boxes until reset with an empty function.
    static void SetScript(Script script);
    static void SetInputScript(InputScript script);

private:
    LcOmMessageBox() = delete;
};
