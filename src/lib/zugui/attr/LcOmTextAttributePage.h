#pragma once
// LcOmTextAttributePage: the attribute page of a text category: an optional
// name in the upper edit (13120) and the text in the lower one (13121),
// which grows with the page. Texts keep their UTF-16 units as the model
// holds them (so an unpaired surrogate shows as it is); a line feed that no
// carriage return precedes gets one, so every line break is a CR-LF pair.

#include <QString>

#include "attr/LcOmAttributePage.h"

class QPlainTextEdit;

class LcOmTextAttributePage : public LcOmAttributePage
{
public:
    static constexpr unsigned kTemplate = 106;
    static constexpr int kFirstEdit = 13120;
    static constexpr int kSecondEdit = 13121;

    LcOmTextAttributePage(LcOmAttributeSheet *sheet, const char *classUserName);
    LcOmTextAttributePage(LcOmAttributeSheet *sheet, const QString &classUserName);
    ~LcOmTextAttributePage() override;

    void AddProperties(const LcOaPropertyVector &properties) override;
    void ClearProperties() override;
    int OnInitDialog() override;

    const QString &GetFirstText() const { return m_first; }
    const QString &GetSecondText() const { return m_second; }
    QPlainTextEdit *GetFirstEdit() const { return m_first_edit; }
    QPlainTextEdit *GetSecondEdit() const { return m_second_edit; }

    // text with a carriage return before every line feed that lacks one.
    static QString WithCarriageReturns(const QString &text);

private:
    void LoadControls();

    QString m_first;
    QString m_second;
    QPlainTextEdit *m_first_edit;
    QPlainTextEdit *m_second_edit;
};
