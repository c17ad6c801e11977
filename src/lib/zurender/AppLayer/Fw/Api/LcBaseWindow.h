#pragma once
// LcBaseWindow: the handle through which the application and the framework
// address a framework window. The handle is not the window: it keeps the
// window (watched, so a window destroyed behind its back reads as none),
// its type and base type, its 64-bit style, its entity mask and two
// colours, and nearly every operation becomes a framework message sent to
// the window, whose message map turns it into the operation of the same
// name. Every operation on a handle without a window fails the same way:
// notice 8029 naming the operation, and the not-ready word.
#include <QPointer>
#include <QString>
#include <QWidget>

struct _LtEntity;
struct _LtEntityRef;
struct _LtEntityMask;
struct LtData;
class LcWidget;

class LcBaseWindow
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    // Style bit of every handle: the window is visible.
    static constexpr unsigned long long kVisible = 0x1;
    // The type of a handle that wraps a window made elsewhere, and its one
    // control: the window it stands for.
    static constexpr unsigned short kAnyWindowType = 17;
    static constexpr unsigned kWrappedWindowControl = 0x110000;
    // A colour of 0x1000000 or more is none.
    static constexpr int kNoColour = static_cast<int>(0xFF000000u);

    virtual ~LcBaseWindow();
    LcBaseWindow(const LcBaseWindow &) = delete;
    LcBaseWindow &operator=(const LcBaseWindow &) = delete;

    QWidget *GetWindow() const { return m_window.data(); }
    void SetWindow(QWidget *window) { m_window = window; }
    bool HasWindow() const { return !m_window.isNull(); }
    unsigned short GetType() const { return m_type; }
    void SetType(unsigned short type) { m_type = type; }
    unsigned short GetBaseType() const { return m_baseType; }
    void SetBaseType(unsigned short type) { m_baseType = type; }
    unsigned long long GetStyle() const { return m_style; }
    void SetStyle(unsigned long long style) { m_style = style; }
    void SetEntityMask(_LtEntityMask *mask) { m_mask = mask; }
    _LtEntityMask *GetEntityMask() const { return m_mask; }
    _LtEntity *GetEntityRep() const { return m_entityRep; }
    void SetEntityRep(_LtEntity *entity) { m_entityRep = entity; }
    int GetBGColour() const { return m_background; }
    void SetBGColour(int colour) { m_background = colour; }
    int GetFGColour() const { return m_foreground; }
    void SetFGColour(int colour) { m_foreground = colour; }
    QString &Title() { return m_title; }

    virtual unsigned SetSession(_LtEntity *session, int b);
    virtual unsigned SetSessionView(_LtEntity *view, int b);
    virtual unsigned SetActive(int active, int b);
    virtual unsigned SetEntity(_LtEntityRef *list, int flag);
    virtual unsigned SetEntity(_LtEntity *entity, int flag);
    virtual unsigned SelectEntity(_LtEntityRef *list, LcWidget *source);
    virtual unsigned SelectEntity(_LtEntity *entity, LcWidget *source);
    virtual unsigned SetFont(void *font);
    virtual unsigned MoveWindow(int x, int y, int width, int height, int repaint) const;
    virtual unsigned ModifyStyle(unsigned long long remove, unsigned long long add);
    virtual unsigned ModifyControl(unsigned id, void *value, int c);
    virtual void Reset();

    unsigned ShowWindow(int show);
    unsigned GetControl(unsigned id, void **out) const;
    unsigned GetValue(unsigned id, LtData *out) const;
    int EntityInMask(_LtEntity *entity) const;
    unsigned FindWidget(unsigned short type, LcWidget **out, unsigned capacity, unsigned depth) const;

    unsigned UpdateMessage(unsigned message, long param);
    unsigned UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context);
    unsigned UpdateSaveEntity(_LtEntity *entity, void *context);
    unsigned UpdateSelectEntity(_LtEntityRef *list, void *context);
    unsigned UpdateDeleteEntity(_LtEntityRef *list);
    unsigned UpdateRenameEntity(_LtEntityRef *list);
    unsigned UpdateCutEntity(_LtEntityRef *list);
    unsigned UpdateAddEntity(_LtEntity *parent, _LtEntity *entity);
    unsigned UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity);
    unsigned UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity);
    unsigned UpdateSetEntity(_LtEntityRef *list, void *context);
    unsigned UpdateEntityChanged(_LtEntity *entity, unsigned flags);
    unsigned UpdatePreview(unsigned flags);

protected:
    explicit LcBaseWindow(unsigned short type = 0);

private:
    // The not-ready answer of an operation on a handle without a window.
    unsigned NoWindow(const char *operation) const;
    unsigned General(const char *operation, unsigned id, void *p0 = nullptr, void *p1 = nullptr,
                     void *p2 = nullptr) const;
    unsigned Entity(const char *operation, unsigned id, _LtEntityRef *list, _LtEntity *entity,
                    void *p1 = nullptr, void *p2 = nullptr) const;
    unsigned FindIn(QWidget *window, unsigned short type, LcWidget **out, unsigned capacity, unsigned stored,
                    unsigned level, unsigned depth) const;

    QString m_title;
    QPointer<QWidget> m_window;
    unsigned short m_type;
    unsigned short m_baseType;
    unsigned long long m_style = 0;
    _LtEntityMask *m_mask;
    _LtEntity *m_entityRep = nullptr;
    int m_background = kNoColour;
    int m_foreground = kNoColour;
};
