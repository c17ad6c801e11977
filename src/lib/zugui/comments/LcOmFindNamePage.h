#pragma once
// LcOmFindNamePage: the name page of the find-comments bar's criteria: the
// author and body patterns, the match-case box, the id and the status. The
// find reads its controls directly; the status box lists the four status
// texts in value order and then "..." (any status), which is chosen first.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

class LcOmFindNamePage : public QWidget
{
public:
    static constexpr unsigned kTemplate = 13105;
    static constexpr int kAuthorId = 13234;
    static constexpr int kBodyId = 13217;
    static constexpr int kMatchCaseId = 13235;
    static constexpr int kIdId = 13236;
    static constexpr int kStatusId = 13437;
    // The status box's entry that takes any status.
    static constexpr int kAnyStatus = 4;

    explicit LcOmFindNamePage(QWidget *parent = nullptr);

    // Fills the status box.
    void OnInitDialog();

    QLineEdit *GetAuthorEdit() const { return m_author; }
    QLineEdit *GetBodyEdit() const { return m_body; }
    QCheckBox *GetMatchCaseBox() const { return m_match_case; }
    QLineEdit *GetIdEdit() const { return m_id; }
    QComboBox *GetStatusBox() const { return m_status; }

private:
    QLineEdit *m_author;
    QLineEdit *m_body;
    QCheckBox *m_match_case;
    QLineEdit *m_id;
    QComboBox *m_status;
};
