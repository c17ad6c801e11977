#pragma once
// LcLetterFilter: swallows the letters typed into the edits it watches, so
// a number edit of a dialog takes digits, signs, points and the editing
// keys only. Shortcuts with Ctrl (copy, paste) pass. When told, it also
// calls back whenever a watched edit loses the focus, so a dialog can
// check every value the moment the user leaves one.
#include <QObject>

#include <functional>

class QWidget;

class LcLetterFilter : public QObject
{
public:
    explicit LcLetterFilter(QObject *parent = nullptr) : QObject(parent) {}

    void Watch(QWidget *edit);
    void OnFocusOut(std::function<void()> callback) { m_focusOut = std::move(callback); }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_focusOut;
};
