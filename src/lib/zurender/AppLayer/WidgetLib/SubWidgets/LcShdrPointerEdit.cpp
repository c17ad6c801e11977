/*
 * Edits arguments that hold a kit object, either a time and date or a sky type, in a modal dialog
 * opened from a button row. Each dialog reads the object when it fills its controls, works on its
 * own copy of the values, and touches the object only in accept. There it looks the object up
 * again, changes it in place or creates one if there is none, and writes the pointer to the
 * argument. Cancelling therefore leaves the argument as it was.
 */
#include "SubWidgets/LcShdrPointerEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lishclas.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <string>

namespace
{
constexpr int kCancelText = 9321, kOkText = 9322;
constexpr int kTimeTitle = 9551, kTimeNote = 9552;
constexpr int kSkyTitle = 9553, kCloudText = 9554, kTurbidityText = 9555, kAngstromText = 9556,
              kPressureText = 9557;
constexpr int kListTexts[3] = {9558, 9559, 9563};
// The Angstrom exponents the list offers.
constexpr float kAngstrom[3] = {0.5f, 1.14f, 2.0f};

QString Text(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}

// Returns the object the argument itself holds, or null when the reading fails or the value is of
// another type. The callers change it in place and must not free it.
void *ArgumentObject(_LtEntity *entity, unsigned short argument)
{
    LtData value{};
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || value.type != 11)
        return nullptr;
    return value.value.ptr;
}

LtStatus WriteObject(_LtEntity *entity, unsigned short argument, void *object)
{
    LtData value{};
    value.type = 11;
    value.value.ptr = object;
    return LfShaderArgSet(entity, argument, value);
}

QDialogButtonBox *Buttons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(Text(kOkText), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(kCancelText), QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so OK reaches the override of the dialog at hand, where the
    // write takes place. Cancel runs the plain reject and writes nothing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void ApplicationFont(QWidget *dialog)
{
    if (LcApplication *app = LfApp())
        if (const auto *font = static_cast<const QFont *>(app->GetFont()))
            dialog->setFont(*font);
}
} // namespace

// Date and time.

LcDateTimeDlg::LcDateTimeDlg(_LtEntity *entity, unsigned short argument, QWidget *parent)
    : QDialog(parent), m_entity(entity), m_argument(argument)
{}

void LcDateTimeDlg::Fill()
{
    setWindowTitle(Text(kTimeTitle));
    auto *layout = new QVBoxLayout(this);
    m_note = new QLabel(Text(kTimeNote), this);
    m_note->setObjectName(QStringLiteral("c641"));
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("c639"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("c640"));
    m_date->setCalendarPopup(true);
    layout->addWidget(m_note);
    layout->addWidget(m_date);
    layout->addWidget(m_time);
    layout->addWidget(Buttons(this));
    ApplicationFont(this);
    // Without an object, or with an impossible date, the pickers keep the values Qt gave them.
    const auto *time = static_cast<const LtTimeDate *>(ArgumentObject(m_entity, m_argument));
    if (!time)
        return;
    // The stored wall time at its zone is a moment in universal time; the
    // pickers show that moment in local time, date and time together.
    const QDate day(time->year, time->month, time->day);
    if (!day.isValid())
        return;
    // Seconds from midnight of the stored day to the moment in universal time. 23:30:00 at zone -5
    // gives 28 * 3600 + 30 * 60 = 102600, which is 04:30 on the next day. The sum can also be
    // negative: 02:00 at zone 9 gives -25200, 17:00 on the day before. addSecs carries the date
    // either way.
    const qint64 seconds =
        static_cast<qint64>(time->hours - time->zone) * 3600 + time->minutes * 60 + time->seconds;
    const QDateTime universal = QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(seconds);
    const QDateTime local = universal.toLocalTime();
    m_date->setDate(local.date());
    m_time->setTime(local.time());
}

int LcDateTimeDlg::DoModal()
{
    Fill();
    LcPrompter::Get().RunModal(this);
    return result();
}

void LcDateTimeDlg::accept()
{
    // Both pickers are joined into one moment before the conversion, since the date can change
    // with it: at two hours ahead of universal time, 00:30 on 1 May is written as 22:30 on 30
    // April.
    const QDateTime local(m_date->date(), m_time->time(), Qt::LocalTime);
    const QDateTime universal = local.toUTC();
    const QDate day = universal.date();
    const QTime time = universal.time();
    auto *held = static_cast<LtTimeDate *>(ArgumentObject(m_entity, m_argument));
    // An object already held is changed in place and stays the argument's; only one created here
    // may be freed when the write is refused.
    LtTimeDate *object = held ? held : LiTimeDateCreate();
    if (object) {
        LiTimeDateSetDate(object, day.year(), day.month(), day.day());
        LiTimeDateSetTime(object, time.hour(), time.minute(), time.second(), 0);
    }
    // A new object is handed to the argument, which owns it from then on;
    // when it is refused, it is ours to free.
    if ((WriteObject(m_entity, m_argument, object) & 2) && object && !held)
        LiTimeDateDestroy(object);
    QDialog::accept();
}

// Sky type.

LcSkyTypeDlg::LcSkyTypeDlg(_LtEntity *entity, unsigned short argument, QWidget *parent)
    : QDialog(parent), m_entity(entity), m_argument(argument)
{}

QSlider *LcSkyTypeDlg::Slider(int code) const
{
    // Value 3 is chosen from the list, so it has no slider and gives null, as does any other
    // number.
    return code == 1 ? m_cloud : code == 2 ? m_turbidity : code == 4 ? m_pressure : nullptr;
}

void LcSkyTypeDlg::Fill()
{
    setWindowTitle(Text(kSkyTitle));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto slider = [this](const char *name, int low, int high) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        return s;
    };
    // The first two sliders count tenths, so 0 to 10 stands for 0.0 to 1.0; the pressure slider
    // holds the value itself.
    m_cloud = slider("c645", 0, 10);
    m_turbidity = slider("c649", 0, 10);
    m_pressure = slider("c652", 900, 1100);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("c647"));
    for (int key : kListTexts)
        m_list->addItem(Text(key));
    const char *fieldNames[4] = {"c646", "c650", "c655", "c653"};
    // Field i belongs to value i + 1, the same shift that m_values uses; the object names do not
    // follow in numeric order.
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QLabel(this);
        m_fields[i]->setObjectName(QString::fromLatin1(fieldNames[i]));
    }
    auto row = [form](int key, QWidget *control, QLabel *field) {
        auto *line = new QHBoxLayout;
        line->addWidget(control);
        line->addWidget(field);
        form->addRow(Text(key), line);
    };
    row(kCloudText, m_cloud, m_fields[0]);
    row(kTurbidityText, m_turbidity, m_fields[1]);
    row(kAngstromText, m_list, m_fields[2]);
    row(kPressureText, m_pressure, m_fields[3]);
    layout->addLayout(form);
    layout->addWidget(Buttons(this));
    ApplicationFont(this);

    // The argument's sky type, or the kit's defaults.
    auto sky = static_cast<LtSkyType>(ArgumentObject(m_entity, m_argument));
    // Created only to read the defaults from and destroyed once they are copied. A value that
    // cannot be read stays 0.
    LtSkyType temporary = sky ? nullptr : LiSkyTypeCreate();
    LtSkyType source = sky ? sky : temporary;
    for (int code : {1, 4, 3, 2}) {
        LtData v{};
        if (source && !(LiSkyTypeGetArg(source, static_cast<LtNat32>(code), &v) & 2))
            m_values[code - 1] = static_cast<float>(v.value.d);
    }
    if (temporary)
        LiSkyTypeDestroy(temporary);
    // The first Show runs before the signals are connected; later ones rely on m_showing to keep
    // the sliders from writing back.
    Show();

    connect(m_cloud, &QSlider::valueChanged, this, [this](int position) {
        if (m_showing)
            return;
        m_values[0] = static_cast<float>(position) * 0.1f;
        Show();
    });
    connect(m_turbidity, &QSlider::valueChanged, this, [this](int position) {
        if (m_showing)
            return;
        m_values[1] = static_cast<float>(position) * 0.1f;
        Show();
    });
    connect(m_pressure, &QSlider::valueChanged, this, [this](int position) {
        if (m_showing)
            return;
        m_values[3] = static_cast<float>(position);
        Show();
    });
    // activated fires only for a pick by the user, not for setCurrentIndex, so this handler needs
    // no m_showing test.
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
        m_values[2] = entry >= 0 && entry < 2 ? kAngstrom[entry] : kAngstrom[2];
        Show();
    });
}

void LcSkyTypeDlg::Show()
{
    // Without this flag, moving a slider here would overwrite the exact value with the slider's
    // coarser one. A cloud value of 0.57 puts the slider at 5, and the handler would turn the
    // value into 0.5. With it, m_values keeps 0.57 and the text field shows it.
    m_showing = true;
    // Positions truncated; a value outside the range stops at its end.
    m_cloud->setValue(static_cast<int>(m_values[0] * 10.0f));
    m_turbidity->setValue(static_cast<int>(m_values[1] * 10.0f));
    m_pressure->setValue(static_cast<int>(m_values[3]));
    const float angstrom = m_values[2];
    // The exact comparison works for values picked here, which come from the same constants. Any
    // other number, such as 1.3, shows the third entry, but is kept and written unchanged unless
    // the user picks from the list.
    m_list->setCurrentIndex(angstrom == kAngstrom[0] ? 0 : angstrom == kAngstrom[1] ? 1 : 2);
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(static_cast<double>(m_values[i]), 'g', 6));
    m_showing = false;
}

int LcSkyTypeDlg::DoModal()
{
    Fill();
    LcPrompter::Get().RunModal(this);
    return result();
}

void LcSkyTypeDlg::accept()
{
    // The object is looked up again here, not remembered from Fill, so the write goes to what the
    // argument holds at the time of OK.
    auto held = static_cast<LtSkyType>(ArgumentObject(m_entity, m_argument));
    LtSkyType sky = held ? held : LiSkyTypeCreate();
    if (sky)
        for (int code : {1, 4, 3, 2}) {
            // The four values are written whether or not the user changed them, so a new object is
            // filled completely.
            const LtData v = RlDataReal(static_cast<double>(m_values[code - 1]), LtTypeFloat);
            LiSkyTypeSetArg(sky, static_cast<LtNat32>(code), &v);
        }
    if ((WriteObject(m_entity, m_argument, sky) & 2) && sky && !held)
        LiSkyTypeDestroy(sky);
    QDialog::accept();
}

// The control.

LcShdrPointerEdit::LcShdrPointerEdit(QWidget *parent) : LcShdrButtonRow(kOpenMessage, parent) {}

bool LcShdrPointerEdit::IsTimeArgument(unsigned argument)
{
    return argument == kTimeArgument || argument == kSunTimeArgument;
}

bool LcShdrPointerEdit::IsSkyArgument(unsigned argument)
{
    return argument == kSkyArgument || argument == kSunSkyArgument;
}

// The argument number matters as much as the type: RunDialog treats whatever is not a time
// argument as a sky type, and the dialogs cast the object without a further check. An object
// argument of another kind must therefore be turned away here.
bool LcShdrPointerEdit::Accepts(const LtData &value) const
{
    return value.type == 11 && (IsTimeArgument(m_argument) || IsSkyArgument(m_argument));
}

unsigned LcShdrPointerEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                       int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    return Prepare(nextChildId, entity, argument, rowHeight, rowTop, font) ? 0 : LcShdrEditBase::kWrongType;
}

// The dialog lives on the stack for the length of the modal run, and its result code is the
// answer. A new kind of object needs a branch here as well as in Accepts.
int LcShdrPointerEdit::RunDialog()
{
    if (IsTimeArgument(m_argument)) {
        LcDateTimeDlg dialog(m_entity, m_argument, this);
        return dialog.DoModal();
    }
    LcSkyTypeDlg dialog(m_entity, m_argument, this);
    return dialog.DoModal();
}
