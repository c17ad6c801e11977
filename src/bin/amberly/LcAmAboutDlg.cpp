/*
 * Builds the about dialog in its constructor from numbered texts of the program, with the version
 * and build date set into the second and third lines. Each widget has the dialog as its parent, so
 * Qt destroys them with it.
 */
#include "LcAmAboutDlg.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "LcAmText.h"

LcAmAboutDlg::LcAmAboutDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("LcAmAboutDlg");
    setWindowTitle(LoadAppText(nullptr, 100, false));
    m_line1 = new QLabel(LoadAppText(nullptr, 32793, false), this);
    // Plain text keeps Qt from guessing the format, so markup in a loaded text is shown as typed.
    m_line1->setTextFormat(Qt::PlainText);
    m_line2 = new QLabel(LcAmFormatOneText(LoadAppText(nullptr, 32794, false), VersionText()), this);
    m_line2->setTextFormat(Qt::PlainText);
    m_line3 = new QLabel(LcAmFormatOneText(LoadAppText(nullptr, 32795, false), BuildDate()), this);
    m_line3->setTextFormat(Qt::PlainText);
    for (QLabel *label : {m_line1, m_line2, m_line3})
        label->setAlignment(Qt::AlignHCenter);
    m_note = new QPlainTextEdit(this);
    m_note->setReadOnly(true);
    m_note->setPlainText(NormaliseLineEnds(LoadAppText(nullptr, 1002, false)));
    m_note->setMaximumHeight(90);
    m_link = new QPushButton(LoadAppText(nullptr, 1001, false), this);
    m_link->setObjectName("1001");
    // Buttons in a QDialog are auto-default otherwise, and Enter could then open the address.
    m_link->setAutoDefault(false);
    connect(m_link, &QPushButton::clicked, this, [this] {
        // The caption is the address; only web addresses are handed to the
        // desktop, so a damaged text cannot start a local program.
        const QUrl url(m_link->text(), QUrl::StrictMode);
        // QUrl gives the scheme in lower case, so HTTP passes too; a caption without a scheme
        // opens nothing.
        if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https"))
            QDesktopServices::openUrl(url);
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_line1);
    layout->addWidget(m_line2);
    layout->addWidget(m_line3);
    layout->addWidget(m_note);
    layout->addWidget(m_link);
    setMinimumWidth(440);
}

QString LcAmAboutDlg::VersionText()
{
    return QStringLiteral("4.3.24810");
}

QString LcAmAboutDlg::BuildDate()
{
    return QString::fromLatin1(__DATE__);
}

QString LcAmAboutDlg::NormaliseLineEnds(const QString &text)
{
    QString out = text;
    // Only the pair is replaced, as a bare line feed is already right: "a\r\nb\nc" becomes
    // "a\nb\nc".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}
