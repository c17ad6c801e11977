/*
 * Shows up to two wide strings in read-only edits, keeping its own copies apart from the controls.
 * AddProperties normalises the strings into the two members, and LoadControls converts them for
 * display. Strings that arrive before the window exists wait in the members until OnInitDialog
 * loads them.
 */
#include "attr/LcOmTextAttributePage.h"

#include <QPlainTextEdit>

#include "dialog/LcOmDlgItemResizer.h"
#include "property/LcOaPropertyVector.h"

#include <algorithm>

using namespace LcOmDlgItemEnum;

namespace
{

constexpr int kMargin = 7;
constexpr int kNameHeight = 22;
constexpr int kGap = 7;

// The property's text when it is a wide string; empty otherwise.
QString WideText(const LcOaProperty *property)
{
    // A missing property, a value of another type and a null string all end as an empty text.
    if (!property || !property->GetValue().IsWideString() || !property->GetValue().GetWideString())
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(property->GetValue().GetWideString()));
}

// The edit shows the stored CR-LF pairs as its own line breaks.
QString ForEdit(const QString &text)
{
    // Only the displayed copy changes; GetFirstText and GetSecondText still return the CR-LF form.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

} // namespace

LcOmTextAttributePage::LcOmTextAttributePage(LcOmAttributeSheet *sheet, const char *classUserName)
    : LcOmTextAttributePage(sheet, QString::fromUtf8(classUserName ? classUserName : ""))
{}

LcOmTextAttributePage::LcOmTextAttributePage(LcOmAttributeSheet *sheet, const QString &classUserName)
    : LcOmAttributePage(kTemplate, sheet, classUserName)
{
    m_first_edit = new QPlainTextEdit(this);
    m_second_edit = new QPlainTextEdit(this);
    for (QPlainTextEdit *edit : {m_first_edit, m_second_edit}) {
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    m_first_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LcOmDlgItemResizer::SetControlId(m_first_edit, kFirstEdit);
    LcOmDlgItemResizer::SetControlId(m_second_edit, kSecondEdit);
}

LcOmTextAttributePage::~LcOmTextAttributePage() = default;

// The check looks back in the input: LF at index 0 or after anything but CR gets a CR, so "a LF b
// CR LF" becomes "a CR LF b CR LF". A second pass changes nothing.
QString LcOmTextAttributePage::WithCarriageReturns(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += text[i];
    }
    return out;
}

// Replaces both texts. A single property goes to the lower edit and leaves the name empty; with
// two, the first is the name. Any other number leaves both empty.
void LcOmTextAttributePage::AddProperties(const LcOaPropertyVector &properties)
{
    m_first.clear();
    m_second.clear();
    if (properties.Size() == 1) {
        m_second = WithCarriageReturns(WideText(properties[0]));
    } else if (properties.Size() == 2) {
        m_first = WithCarriageReturns(WideText(properties[0]));
        m_second = WithCarriageReturns(WideText(properties[1]));
    }
    if (IsCreated())
        LoadControls();
}

void LcOmTextAttributePage::ClearProperties()
{
    m_first.clear();
    m_second.clear();
}

int LcOmTextAttributePage::OnInitDialog()
{
    LcOmAttributePage::OnInitDialog();
    const int w = std::max(width() - 2 * kMargin, 10);
    // In a page 200 high the lower edit gets 200 - 14 - 22 - 7 = 157 pixels. It starts at 36 and
    // ends at 193, which leaves the margin of 7.
    const int h = std::max(height() - 2 * kMargin - kNameHeight - kGap, 10);
    m_first_edit->setGeometry(kMargin, kMargin, w, kNameHeight);
    m_second_edit->setGeometry(kMargin, kMargin + kNameHeight + kGap, w, h);
    AddControl(kFirstEdit, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_NONE);
    AddControl(kSecondEdit, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    LoadControls();
    return 1;
}

void LcOmTextAttributePage::LoadControls()
{
    m_first_edit->setPlainText(ForEdit(m_first));
    m_second_edit->setPlainText(ForEdit(m_second));
}
