#pragma once
// LcYesToAllDialog: the framework's question for one of many entities:
// Yes, No, or Yes to all (the rest unasked). The caller runs it modally and
// reads the answer: 0 yes, 1 no, 2 yes to all. Closing it with the window's
// close box is No.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class LcYesToAllDialog : public QDialog
{
public:
    static constexpr int kYes = 0, kNo = 1, kYesToAll = 2;

    LcYesToAllDialog(QWidget *parent, const QString &message, const QString &title, int *result);

    QPushButton *YesButton() const { return m_yes; }
    QPushButton *NoButton() const { return m_no; }
    QPushButton *YesToAllButton() const { return m_yesToAll; }
    QString Message() const;

    void reject() override;

private:
    void Answer(int answer, bool accepted);

    int *m_result;
    QLabel *m_message = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPushButton *m_yesToAll = nullptr;
};
