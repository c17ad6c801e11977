#pragma once
// LcOmDataExchange: one exchange between a page's working values and its
// controls, found by control id. Towards the controls it only shows values;
// towards the values (saving) it reads and checks them, and the first value
// that cannot be read or is out of its range shows the standard range
// message, puts the focus on its control and marks the exchange failed, so
// the page stays. Once failed, the exchange reads and writes nothing more.

#include <QString>

class QWidget;

class LcOmDataExchange
{
public:
    LcOmDataExchange(QWidget *page, int saveAndValidate) : m_page(page), m_save(saveAndValidate) {}

    int IsSaving() const { return m_save; }
    int HasFailed() const { return m_failed; }
    QWidget *GetPage() const { return m_page; }
    // The control of that id on the page, null when there is none.
    QWidget *GetControl(int id) const;

    // A check box and a boolean (0 or 1).
    void Check(int id, int *value);
    // An edit and a number shown with "%lg" in the user's locale; saving
    // takes the whole text as one finite number, and leaves the value as
    // it was while the edit still shows it.
    void Text(int id, double *value);
    // An edit and a whole number.
    void Text(int id, int *value);
    // A drop list and the index of its selection (-1 for none).
    void ComboIndex(int id, int *index);
    // A slider and its position.
    void Slider(int id, int *position);

    // Range checks, saving only: a value outside [low, high] fails.
    void MinMax(int id, double value, double low, double high);
    void MinMax(int id, int value, int low, int high);

    // Shows text, focuses the control of id and marks the exchange failed.
    void Fail(int id, const QString &text);

    // The texts of the range messages.
    static QString RangeText(double low, double high);
    static QString RangeText(int low, int high);
    static QString NumberText();

private:
    bool Skip() const { return m_failed || !m_page; }

    QWidget *m_page;
    int m_save;
    int m_failed = 0;
};
