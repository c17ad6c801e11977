#pragma once
// LcCustomiseSize: the small modal dialog in which the user types the
// width and height, in pixels, of the image the render-to-file panel
// renders. Letters cannot be typed; on OK each number is made positive
// (its absolute value, 0 becomes 1) and held to 8912 before it reaches the
// caller. Cancel writes nothing.
#include "Utils/LcToolTip.h"

#include <QDialog>

class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

class LcCustomiseSize : public QDialog, public LcToolTip
{
public:
    static constexpr unsigned kTemplate = 624;
    // The largest side the kit renders.
    static constexpr int kMaximumSide = 8912;

    LcCustomiseSize(QWidget *parent, const QFont *font);

    // Runs the dialog on the caller's width and height: QDialog::Rejected at
    // once when either is null, else the modal result.
    int Run(int *width, int *height);
    // Fills the controls from the caller's values (the dialog's start).
    void Init();
    // OK: stores both values and ends with Accepted.
    void Accept();
    // The value an edit's text stands for; keep when the text holds no
    // number.
    static int SideOf(const std::string &text, int keep);

    QLineEdit *WidthEdit() const { return m_width; }
    QLineEdit *HeightEdit() const { return m_height; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    const QFont *m_font = nullptr;
    int *m_widthOut = nullptr;
    int *m_heightOut = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_widthCaption = nullptr;
    QLabel *m_heightCaption = nullptr;
};
