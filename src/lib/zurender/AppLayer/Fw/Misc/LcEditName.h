#pragma once
// LcEditName: the edit field of a name control, bound to one entity. It
// shows the entity's name; Return or leaving the field writes what was
// typed back as the entity's new name and tells the application. A name
// written back keeps at most kMaxName characters, cut between characters,
// never inside one; an unchanged name is not written again.
#include <QLineEdit>

struct _LtEntity;

class LcEditName : public QLineEdit
{
public:
    static constexpr int kMaxName = 255;

    explicit LcEditName(QWidget *parent = nullptr);

    void SetNameEntity(_LtEntity *entity) { m_entity = entity; }
    _LtEntity *GetNameEntity() const { return m_entity; }
    void ShowName();
    // Writes the text as the entity's name: 0 when written, 1 when there
    // was nothing to write.
    int Commit();
    // Shows text without it counting as typed.
    void ShowText(const QString &text);
    // text cut to at most max characters (code points) on a character
    // boundary.
    static QString Cut(const QString &text, int max);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Report(unsigned message, long value);

    int m_updating = 0;
    _LtEntity *m_entity = nullptr;
};
