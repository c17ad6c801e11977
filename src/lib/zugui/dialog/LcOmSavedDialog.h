#pragma once
// LcOmSavedDialog: a fixed-size dialog that opens where the user last left it.
//
// The top-left corner is kept in the settings store section named by the
// owner; when first shown the dialog is placed there, kept wholly on the
// screen.

#include <QDialog>
#include <QRect>
#include <string>

class LcOmSavedDialog : public QDialog
{
public:
    explicit LcOmSavedDialog(const char *section, int templateId = 0, QWidget *parent = nullptr);
    ~LcOmSavedDialog() override;

    void setVisible(bool visible) override;
    // The corner a window of size gets on a screen of the given size.
    static QPoint KeepOnScreen(const QPoint &stored, const QSize &size, const QSize &screen);

    // The dialog template the dialog was made from.
    int GetTemplateId() const { return m_templateId; }

protected:
    void moveEvent(QMoveEvent *event) override;

private:
    std::string m_section;
    QRect m_rect;
    int m_created = 0;
    int m_templateId;
};
