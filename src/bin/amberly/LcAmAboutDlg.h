// LcAmAboutDlg: the product texts, the version and build date, a note and
// a button whose caption is the address it opens. It closes by its close
// box or Escape.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class LcAmAboutDlg : public QDialog
{
public:
    explicit LcAmAboutDlg(QWidget *parent = nullptr);

    // The version text and the build date ("Dec  9 2005").
    static QString VersionText();
    static QString BuildDate();
    // Every line end of text shown as a line break, whether it came as a
    // carriage return and line feed or as a bare line feed.
    static QString NormaliseLineEnds(const QString &text);

    QLabel *m_line1;
    QLabel *m_line2;
    QLabel *m_line3;
    QPlainTextEdit *m_note;
    QPushButton *m_link;
};
