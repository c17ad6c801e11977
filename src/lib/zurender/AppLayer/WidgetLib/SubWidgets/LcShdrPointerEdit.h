#pragma once
// LcShdrPointerEdit: an argument that holds a kit object (value type 11):
// a time and date, or a sky type. It shows a label and a "..." button that
// opens LcDateTimeDlg or LcSkyTypeDlg; OK in either writes the object back
// and the editor is told.
//
// The time-date argument stores universal time (its zone is written as 0);
// the dialog shows and takes local time, converting date and time
// together so that a time that crosses midnight moves the date with it.
#include "SubWidgets/LcShdrButtonRow.h"
#include "lisystem.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QSlider;
class QTimeEdit;
struct _LtEntity;

class LcDateTimeDlg : public QDialog
{
public:
    LcDateTimeDlg(_LtEntity *entity, unsigned short argument, QWidget *parent);
    // Runs through the prompter: Accepted after a write, else Rejected.
    int DoModal();
    QTimeEdit *TimePicker() const { return m_time; }
    QDateEdit *DatePicker() const { return m_date; }
    // OK: the pickers' local time is written as universal time.
    void accept() override;

private:
    void Fill();

    _LtEntity *m_entity;
    unsigned short m_argument;
    QTimeEdit *m_time = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_note = nullptr;
};

class LcSkyTypeDlg : public QDialog
{
public:
    LcSkyTypeDlg(_LtEntity *entity, unsigned short argument, QWidget *parent);
    int DoModal();
    // The four values, numbered as the sky type's arguments (1 to 4), as
    // the dialog holds them: in single precision.
    float Value(int code) const { return m_values[code - 1]; }
    QComboBox *List() const { return m_list; }
    // The sliders of values 1, 2 and 4.
    QSlider *Slider(int code) const;
    // The text field of a value.
    QLabel *Field(int code) const { return m_fields[code - 1]; }
    void accept() override;

private:
    void Fill();
    void Show();

    _LtEntity *m_entity;
    unsigned short m_argument;
    float m_values[4] = {0, 0, 0, 0};
    QComboBox *m_list = nullptr;
    QSlider *m_cloud = nullptr, *m_turbidity = nullptr, *m_pressure = nullptr;
    QLabel *m_fields[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_showing = false;
};

class LcShdrPointerEdit : public LcShdrButtonRow
{
public:
    static constexpr unsigned kOpenMessage = 0xC00FE;
    // The time-date and sky-type arguments: the sun's in the shader index,
    // and the pair of numbers older shaders give them.
    static constexpr unsigned kSunTimeArgument = 990, kSunSkyArgument = 991, kTimeArgument = 1000,
                              kSkyArgument = 1001;

    explicit LcShdrPointerEdit(QWidget *parent = nullptr);

    // Whether an argument number is a time-date or a sky-type argument.
    static bool IsTimeArgument(unsigned argument);
    static bool IsSkyArgument(unsigned argument);

    // 0, or 0x40000102 when the argument holds no object or is neither a
    // time-date nor a sky-type argument.
    unsigned Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument, int rowHeight,
                        unsigned editorWord, int rowTop, void *font);
    void Refresh() {}

protected:
    bool Accepts(const LtData &value) const override;
    int RunDialog() override;
};
