#pragma once
// LcOmDatePage: the date page of the find-comments bar's criteria. Its mode
// says which comments pass: any date (0), a time from the start of the
// earlier to the end of the later of two local calendar days (1), a time
// within the recent months of 30 days (2), or within the recent hours (3).
//
// The fields follow the controls only through Update: Update(1) reads the
// controls into the fields, Update(0) writes the fields back, and neither
// does anything before OnInitDialog.

#include <QDate>
#include <QWidget>

class QButtonGroup;
class QDateEdit;
class QSpinBox;

class LcOmDatePage : public QWidget
{
public:
    static constexpr unsigned kTemplate = 13106;
    // The first of the four mode buttons; the others follow it.
    static constexpr int kModeId = 13219;
    static constexpr int kFirstDateId = 13231;
    static constexpr int kSecondDateId = 13233;
    static constexpr int kMonthsId = 13165;
    static constexpr int kDaysId = 13229;
    static constexpr int kMonthsSpinId = 13228;
    static constexpr int kDaysSpinId = 13230;
    // The counts the spin controls allow.
    static constexpr int kMaxCount = 1000;

    enum Mode
    {
        eANY_DATE = 0,
        eBETWEEN = 1,
        eRECENT_MONTHS = 2,
        eRECENT_HOURS = 3
    };

    explicit LcOmDatePage(QWidget *parent = nullptr);

    // Sets the counts' ranges; from then on Update exchanges data.
    void OnInitDialog();
    void Update(int save);

    int GetDateMethod() const { return m_mode; }
    int GetMonths() const { return m_months; }
    int GetDays() const { return m_days; }
    // The earlier and the later of the two days.
    QDate GetFirstDate() const { return m_first < m_second ? m_first : m_second; }
    QDate GetSecondDate() const { return m_first < m_second ? m_second : m_first; }

    QButtonGroup *GetModeGroup() const { return m_mode_group; }
    QDateEdit *GetFirstDateEdit() const { return m_first_edit; }
    QDateEdit *GetSecondDateEdit() const { return m_second_edit; }
    QSpinBox *GetMonthsEdit() const { return m_months_edit; }
    QSpinBox *GetDaysEdit() const { return m_days_edit; }

private:
    int m_mode = eANY_DATE;
    QDate m_first;
    QDate m_second;
    int m_months = 1;
    int m_days = 1;
    int m_initialised = 0;

    QButtonGroup *m_mode_group;
    QDateEdit *m_first_edit;
    QDateEdit *m_second_edit;
    QSpinBox *m_months_edit;
    QSpinBox *m_days_edit;
};
