#pragma once
// LcGenButton: the push button of a buttons control. A repeating button
// (style 0x2) reports its command once when pressed and again every 450 ms
// while it is held; the release reports nothing more. The repeat reads a
// clock that tests replace, so a held button needs no waiting. Its mouse
// moves, presses and releases are relayed to the tool tips of its parent
// when that is a framework control or container window.
#include <QPushButton>

#include <cstdint>
#include <functional>

class LcGenButton : public QPushButton
{
public:
    // Button styles of the button's description.
    static constexpr unsigned kTwoState = 0x1, kRepeat = 0x2, kChecked = 0x4;
    static constexpr int kRepeatPeriod = 450;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    explicit LcGenButton(unsigned style, QWidget *parent = nullptr);
    ~LcGenButton() override;

    unsigned GetButtonStyle() const { return m_style; }
    bool IsHeld() const { return m_pressed != 0; }
    int RepeatTimerId() const { return m_timer; }
    // The clock of every button's repeat; null restores the monotonic one.
    static void SetClock(Clock clock);
    // What a button reports: its own window, each time it is pressed or
    // repeats.
    std::function<void(LcGenButton *)> onCommand;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void StopRepeat();
    void RelayToParentTips(QMouseEvent *event);

    unsigned m_style;
    int m_pressed = 0;
    int m_timer = 0;
    int m_repeats = 0;
    int64_t m_pressTime = 0;
};
