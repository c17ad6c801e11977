/*
 * Builds label widgets by kind and lets the hyperlink kinds open their text on a left click.
 * LfCreateGenStatic derives the hyperlink flag and the alignment from the kind, and the flag then
 * decides whether the label reacts to the pointer. A click goes through OpenAddress, which hands
 * the desktop nothing that IsOpenableAddress refuses.
 */
#include "Misc/LcGenStatic.h"

#include "Api/LcApplication.h"
#include "Utils/LcResourceScope.h"

#include <QDesktopServices>
#include <QFont>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

namespace
{
constexpr unsigned kLastKind = 10, kPictureKind = 0;
// The text colour of a hyperlink.
constexpr QRgb kLinkColour = 0x0000FF;

// Rises by one for each static made and is not lowered when one goes, so ids follow the order of
// creation.
unsigned g_nextControlId = 0;
} // namespace

LcGenStatic::LcGenStatic(int hyperlink, QWidget *parent) : QLabel(parent), m_hyperlink(hyperlink)
{
    if (m_hyperlink) {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, QColor(kLinkColour));
        setPalette(colours);
        setCursor(Qt::PointingHandCursor);
    }
}

bool LcGenStatic::IsOpenableAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address has no host, so its path is tested instead; text without a scheme passes
    // neither test and is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool LcGenStatic::OpenAddress(const QString &text)
{
    if (!IsOpenableAddress(text))
        return false;
    return QDesktopServices::openUrl(QUrl(text.trimmed(), QUrl::StrictMode));
}

void LcGenStatic::mousePressEvent(QMouseEvent *event)
{
    LcResourceScope scope;
    if (m_hyperlink && event->button() == Qt::LeftButton) {
        m_hovering = 0;
        OpenAddress(text());
    }
    QLabel::mousePressEvent(event);
}

void LcGenStatic::enterEvent(QEnterEvent *event)
{
    if (m_hyperlink)
        m_hovering = 1;
    QLabel::enterEvent(event);
}

void LcGenStatic::leaveEvent(QEvent *event)
{
    m_hovering = 0;
    QLabel::leaveEvent(event);
}

LcGenStatic *LfCreateGenStatic(QWidget *parent, const char *text, const QPixmap *bitmap, unsigned kind)
{
    LcResourceScope scope;
    if (kind > kLastKind || !parent)
        return nullptr;
    auto *label = new LcGenStatic(kind == 7 || kind == 8, parent);
    label->SetControlId(g_nextControlId++);
    if (kind == kPictureKind) {
        label->setAlignment(Qt::AlignCenter);
        if (bitmap)
            label->setPixmap(*bitmap);
    } else {
        label->setText(QString::fromUtf8(text ? text : ""));
        // Kind 8 is thus centred and kind 7 left-aligned, though both are hyperlinks.
        label->setAlignment(kind % 2 == 0 ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        if (LcApplication *app = LfApp())
            if (const auto *font = static_cast<const QFont *>(app->GetFont()))
                label->setFont(*font);
    }
    // A child made after its parent became visible stays hidden until it is shown.
    label->show();
    return label;
}
