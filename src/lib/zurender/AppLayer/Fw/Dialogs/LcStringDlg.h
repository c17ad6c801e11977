#pragma once
// LcStringDlg: asks for one line of text under a caption and a prompt,
// starting from a default. Ask copies the answer into the caller's buffer,
// cut to the buffer without splitting a UTF-8 character.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class LcStringDlg : public QDialog
{
public:
    explicit LcStringDlg(QWidget *parent = nullptr);

    // Runs the dialog: the length of the answer copied into buffer, or -1
    // when the user did not press OK.
    int Ask(char *buffer, unsigned size, const char *caption, const char *prompt, const char *defaultText);
    // Copies answer into buffer (size bytes with the terminator): the bytes
    // copied. An answer that does not fit is cut before the character that
    // would not fit whole.
    static int CopyAnswer(const QByteArray &answer, char *buffer, unsigned size);

    QLineEdit *Edit() const { return m_edit; }
    QLabel *Prompt() const { return m_prompt; }
    const QString &Answer() const { return m_answer; }

    void accept() override;

private:
    QLabel *m_prompt = nullptr;
    QLineEdit *m_edit = nullptr;
    QString m_answer;
};
