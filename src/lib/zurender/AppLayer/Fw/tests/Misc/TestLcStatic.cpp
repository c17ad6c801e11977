// Static texts that shorten their caption, and generic statics with their
// kinds, control ids and the addresses a hyperlink may open.
#include "FwTestSupport.h"

#include "Misc/LcGenStatic.h"
#include "Misc/LcStatic.h"
#include "Misc/LcStaticPopup.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>

TEST_F(FwTest, StaticCaptionsShortenWithAnEllipsis)
{
    QFont font;
    font.setPixelSize(12);
    // Every width below is measured with these metrics, so the expected cuts hold for whatever
    // font the machine supplies.
    const QFontMetrics metrics(font);
    const QString caption = QStringLiteral("Material library");
    const int full = metrics.horizontalAdvance(caption);
    const int dots = metrics.horizontalAdvance(QStringLiteral("..."));
    const QString cut = QStringLiteral("Material lib...");
    struct Case
    {
        int width;
        QString drawn;
    };
    // The longest beginning that fits together with the dots is wanted. A width measured for
    // "Material lib..." must therefore give exactly that text, not one character less. The dots
    // are the shortest answer and are returned even when the width is 0 and they do not fit.
    const Case cases[] = {
        {full, caption}, // fits exactly
        {full + 10, caption},
        {metrics.horizontalAdvance(cut), cut},
        {metrics.horizontalAdvance(QStringLiteral("M...")), QStringLiteral("M...")},
        {dots, QStringLiteral("...")}, // no room for one character
        {0, QStringLiteral("...")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcStatic::Shorten(metrics, caption, c.width).toStdString(), c.drawn.toStdString())
            << c.width;
    // A character made of a surrogate pair is dropped whole: never half of
    // it before the dots.
    const QString clef = QStringLiteral("ab") + QString::fromUcs4(U"\U0001D11E");
    // One pixel less than the whole text needs, so something has to be cut.
    const int narrow = metrics.horizontalAdvance(clef) - 1;
    // Works out the expected text from the measured widths: "ab..." if it fits, else "a...", else
    // the dots alone. Once a candidate has been taken, the first condition keeps the shorter one
    // from replacing it.
    QString expected = QStringLiteral("...");
    for (const QString &candidate : {QStringLiteral("ab..."), QStringLiteral("a...")})
        if (expected == QStringLiteral("...") && metrics.horizontalAdvance(candidate) <= narrow)
            expected = candidate;
    EXPECT_EQ(LcStatic::Shorten(metrics, clef, narrow).toStdString(), expected.toStdString());

    LcStatic label(&font);
    label.SetCaption(caption);
    // The label is exactly as wide as the shortened text, so this also shows that drawing takes
    // nothing off the width for a margin.
    label.resize(metrics.horizontalAdvance(cut), 20);
    EXPECT_EQ(label.DrawnText(), cut);
}

TEST_F(FwTest, GenericStaticsByKind)
{
    QWidget parent;
    // An unknown kind and a missing parent are both refused with null, and the refused call must
    // not leave a half-made child in the parent.
    EXPECT_EQ(LfCreateGenStatic(&parent, "x", nullptr, 11), nullptr);
    EXPECT_EQ(LfCreateGenStatic(nullptr, "x", nullptr, 1), nullptr);
    EXPECT_TRUE(parent.children().isEmpty());
    LcGenStatic *first = LfCreateGenStatic(&parent, "left", nullptr, 1);
    LcGenStatic *second = LfCreateGenStatic(&parent, "centre", nullptr, 2);
    LcGenStatic *link = LfCreateGenStatic(&parent, "https://example.org/", nullptr, 7);
    ASSERT_TRUE(first && second && link);
    // Control ids run on from one static to the next. The test compares them with the first id and
    // not with fixed numbers, since the starting value is not its concern.
    EXPECT_EQ(second->GetControlId(), first->GetControlId() + 1);
    EXPECT_EQ(link->GetControlId(), first->GetControlId() + 2);
    EXPECT_TRUE(first->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(second->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(first->IsHyperlink());
    EXPECT_TRUE(link->IsHyperlink());
    // The caption is empty here, so it is the kind and not the text that makes a static a
    // hyperlink.
    EXPECT_TRUE(LfCreateGenStatic(&parent, "", nullptr, 8)->IsHyperlink());
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    // A picture static takes no text; the picture's own size must come through unscaled.
    LcGenStatic *image = LfCreateGenStatic(&parent, nullptr, &picture, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixmap().size(), QSize(4, 4));
}

TEST(LcGenStatic, OnlyWebAndMailAddressesOpen)
{
    struct Case
    {
        const char *text;
        bool opens;
    };
    // The scheme decides: web and mail addresses open, other schemes and plain paths do not.
    // Blanks around the address and the case of the scheme do not matter, but a scheme with
    // nothing behind it is refused, as is an empty text.
    const Case cases[] = {
        {"https://example.org/page?q=1", true},
        {"http://example.org", true},
        {"  HTTPS://example.org/  ", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"C:\\Windows\\system32\\calc.exe", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https://", false},
        {"mailto:", false},
        {"", false},
        {"%s%s%n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LcGenStatic::IsOpenableAddress(QString::fromUtf8(c.text)), c.opens) << c.text;
}

namespace
{
// Sends a hover move with no button held. The point is in the widget's own coordinates and may lie
// outside it, which is how the test below plays the mouse leaving the pop-up.
void MoveTo(QWidget *widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
} // namespace

TEST_F(FwTest, ANarrowStaticShowsItsWholeCaptionInAPopUpUntilTheMouseLeaves)
{
    QFont font;
    font.setPixelSize(12);
    const QString caption = QStringLiteral("Material library of the studio");
    const int full = QFontMetrics(font).horizontalAdvance(caption);
    QWidget parent;
    parent.resize(600, 100);
    LcStatic narrow(&font, &parent), wide(&font, &parent);
    narrow.SetCaption(caption);
    wide.SetCaption(caption);
    // Half the caption's width forces shortening, while the other label gets the full width and so
    // has no reason to open a pop-up.
    narrow.setGeometry(10, 20, full / 2, 18);
    wide.setGeometry(10, 50, full, 18);

    MoveTo(&wide, QPoint(3, 3));
    EXPECT_EQ(wide.Popup(), nullptr); // the caption fits
    MoveTo(&narrow, QPoint(3, 3));
    ASSERT_NE(narrow.Popup(), nullptr);
    LcStaticPopup *popup = narrow.Popup();
    // The pop-up is a child of the label's parent, so its geometry is in the parent's coordinates:
    // same corner and height as the label, and 5 pixels wider than the whole caption.
    EXPECT_EQ(popup->geometry(), QRect(10, 20, full + 5, 18));
    EXPECT_EQ(popup->GetCaption(), caption);
    EXPECT_EQ(popup->DrawnText(), caption);
    EXPECT_EQ(popup->parentWidget(), &parent);
    // Inside the pop-up it stays; once the mouse leaves, the owner closes it.
    MoveTo(popup, QPoint(5, 5));
    // Runs the calls queued for the label. Without this, a close that was wrongly requested would
    // still be waiting and the next check would pass anyway.
    QCoreApplication::sendPostedEvents(&narrow, QEvent::MetaCall);
    ASSERT_NE(narrow.Popup(), nullptr);
    // The pop-up is full + 5 wide, so x = full + 40 is clearly outside it. The pointer to the
    // pop-up must not be used after the queued calls have run.
    MoveTo(popup, QPoint(full + 40, 5));
    QCoreApplication::sendPostedEvents(&narrow, QEvent::MetaCall);
    EXPECT_EQ(narrow.Popup(), nullptr);
}
