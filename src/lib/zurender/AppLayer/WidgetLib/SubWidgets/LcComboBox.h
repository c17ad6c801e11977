#pragma once
// LcComboBox: a combo box whose dropped-down list, when asked, is four
// times as tall as the closed box, so a short list shows whole.
#include "Api/LcKitAllocated.h"
#include <QComboBox>

class LcComboBox : public QComboBox, public LcKitAllocated
{
public:
    explicit LcComboBox(int fitHeight, QWidget *parent = nullptr);
    // The height the dropped-down list is given (0 without fit-height).
    int DroppedHeight() const { return m_fitHeight ? 4 * height() : 0; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showPopup() override;

private:
    void FitList();

    int m_fitHeight;
    bool m_busy = false;
};
