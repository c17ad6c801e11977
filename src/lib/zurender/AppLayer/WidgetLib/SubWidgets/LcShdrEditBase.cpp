/*
 * Carries a numeric argument, or one component of a vector, between the scene and an edit control
 * as a double. Bind stores the target and loads it; LoadValue turns the record into the shown
 * number, and ApplyValue takes the control's number back, builds a record of the original type,
 * writes it and tells the parent. A second, linked argument can take part, either to derive the
 * shown number or to be written along with the first. Derived controls supply the window and the
 * current number.
 */
#include "SubWidgets/LcShdrEditBase.h"

#include "Api/LcPrompter.h"
#include "Api/LfShaderArg.h"
#include "Api/LcApplication.h"
#include "Api/LfRouting.h"

#include <QWidget>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
// These types keep their three components in value.v.
bool IsVector(unsigned type)
{
    return type == 8 || type == 9 || type == 42 || type == 43;
}

// Type 1 is a signed and type 2 an unsigned 32-bit integer; types 3 and 4 are held as a double.
bool IsNumber(unsigned type)
{
    return type >= 1 && type <= 4;
}

// The component of a vector the link flags choose: 0, 1, 2, or -1.
int Component(unsigned flags)
{
    // The tests run in order, so X wins over Y and Y over Z when several bits are set.
    if (flags & LcShdrEditBase::kEditX)
        return 0;
    if (flags & LcShdrEditBase::kEditY)
        return 1;
    if (flags & LcShdrEditBase::kEditZ)
        return 2;
    return -1;
}

double Finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

// v truncated toward zero and held to what the integer type holds.
long long Truncated(double v, bool isUnsigned)
{
    // NaN passes both range comparisons below, and converting it to an integer is undefined, so it
    // is handled first.
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    const double low = isUnsigned ? 0.0 : static_cast<double>(INT_MIN);
    const double high = isUnsigned ? static_cast<double>(UINT_MAX) : static_cast<double>(INT_MAX);
    // The range is applied while the value is still a double, before the cast could overflow. For
    // example, 3.9 gives 3, -3.9 gives -3 or, unsigned, 0, and 5e9 gives 2147483647 or, unsigned,
    // 4294967295.
    return static_cast<long long>(t < low ? low : t > high ? high : t);
}
} // namespace

double LcShdrEditBase::NumberOf(const LtData &data)
{
    switch (data.type) {
    case 1:
        return data.value.i32;
    case 2:
        return data.value.n32;
    case 3:
    case 4:
        return data.value.d;
    default:
        return 0;
    }
}

unsigned LcShdrEditBase::Bind(_LtEntity *entity, unsigned short argument, unsigned short linkedArgument,
                              unsigned linkFlags)
{
    m_entity = entity;
    m_argument = argument;
    m_linkedArgument = linkedArgument;
    m_linkFlags = linkFlags;
    // LoadValue is virtual, so a derived control's own loading runs here; its status is the
    // answer.
    return LoadValue();
}

// Turns the stored number into the shown one. With a linked value of 10 and a stored 3, relation 4
// shows 13, 8 shows -7, 16 shows 7 and 32 shows 30. Two relation bits together match no case and
// show the value as it is. Division by zero is left to the caller, which tests for a finite
// result.
double LcShdrEditBase::Display(double value, double linked) const
{
    switch (m_linkFlags & kDisplayRelations) {
    case 4:
        return linked + value;
    case 8:
        return value - linked;
    case 16:
        return linked - value;
    case 32:
        return linked * value;
    case 64:
        return value / linked;
    case 128:
        return linked / value;
    default:
        return value;
    }
}

// Undoes Display for the same relation and linked value: with 10 linked, relation 4 turns a shown
// 13 back into 3. Cases 16 and 128 repeat Display's formula because each is its own inverse.
double LcShdrEditBase::Inverse(double shown, double linked) const
{
    switch (m_linkFlags & kDisplayRelations) {
    case 4:
        return shown - linked;
    case 8:
        return shown + linked;
    case 16:
        return linked - shown;
    case 32:
        return shown / linked;
    case 64:
        return shown * linked;
    case 128:
        return linked / shown;
    default:
        return shown;
    }
}

double LcShdrEditBase::ReadLinked() const
{
    LtData linked{};
    if (LfShaderArgGet(m_entity, m_linkedArgument, kArgQueryValue, linked) & 2)
        return 0;
    // A linked argument that is no number counts as 0, as does one that cannot be read.
    return Finite(NumberOf(linked));
}

unsigned LcShdrEditBase::LoadValue()
{
    LtData data{};
    const LtStatus status = LfShaderArgGet(m_entity, m_argument, kArgQueryValue, data);
    if (status & 2)
        return status;
    // Both refusals come before any member changes, so a failed load keeps the previous value and
    // type.
    if (!IsNumber(data.type) && !IsVector(data.type))
        return kWrongType;
    m_valueType = data.type;
    if (IsNumber(data.type)) {
        m_currentValue = Finite(NumberOf(data));
    } else if (IsVector(data.type)) {
        const int c = Component(m_linkFlags);
        // A vector without a chosen component shows 0.
        m_currentValue = c < 0 ? 0.0 : Finite(data.value.v[c]);
    }
    // A linked argument of 0 means no link, and a link to the argument itself is ignored.
    if (m_linkedArgument && m_linkedArgument != m_argument && (m_linkFlags & kDerivedDisplay)) {
        const double linked = ReadLinked();
        const double shown = Display(m_currentValue, linked);
        // If the relation has no finite result, the linked value is shown instead. Under relation
        // 64, a stored 5 over a linked 0 is infinite, so 0 is shown.
        m_currentValue = std::isfinite(shown) ? shown : linked;
    }
    m_shownValue = m_currentValue;
    return 0;
}

// Makes a record of the loaded type from v. False means that no usable type was loaded or the
// vector could not be read.
bool LcShdrEditBase::BuildRecord(double v, LtData &record) const
{
    record = LtData{};
    record.type = m_valueType;
    switch (m_valueType) {
    case 1:
        record.value.i32 = static_cast<int32_t>(Truncated(v, false));
        return true;
    case 2:
        record.value.n32 = static_cast<uint32_t>(Truncated(v, true));
        return true;
    case 3:
    case 4:
        record.value.d = v;
        return true;
    default:
        break;
    }
    if (!IsVector(m_valueType))
        return false;
    // The whole vector is read again so that the other components survive the write: setting Y to
    // 9 in (1, 2, 3) gives (1, 9, 3).
    if (LfShaderArgGet(m_entity, m_argument, kArgQueryValue, record) & 2)
        return false;
    record.type = m_valueType;
    if (const int c = Component(m_linkFlags); c >= 0)
        record.value.v[c] = v;
    return true;
}

void LcShdrEditBase::SendChanged(int dragging)
{
    // The drag flag travels as the first parameter, so the parent can tell a step of a drag from a
    // final change.
    if (QWidget *window = GetControlWnd(); window && window->parentWidget())
        LfSendGenMsgToParent(window, kArgumentChanged,
                             reinterpret_cast<void *>(static_cast<intptr_t>(dragging)), nullptr, nullptr, 0);
}

void LcShdrEditBase::ApplyValue(int dragging)
{
    QWidget *window = GetControlWnd();
    if (!window)
        return;
    const double v = GetControlValue();
    // An equal value is skipped during a drag. A final call still goes through while m_pending is
    // set, so the parent gets a message with the flag 0 even when the drag ended on the last value
    // sent.
    if (v == m_currentValue && (dragging || !m_pending))
        return;
    if (!std::isfinite(v))
        return;
    const bool linked = m_linkedArgument && m_linkedArgument != m_argument;
    // The value the argument gets, worked out before anything changes so a
    // refused write keeps the control as it was.
    double stored = v;
    double linkedValue = 0;
    if (linked && !(m_linkFlags & kWriteThrough) && (m_linkFlags & kDerivedDisplay)) {
        linkedValue = ReadLinked();
        stored = Inverse(v, linkedValue);
        // The inverse may not exist: under relation 32 with a linked 0, a typed 5 gives 5 / 0. The
        // user is told and the control shows its value again, with the members untouched.
        if (!std::isfinite(stored)) {
            LfPromptMessage(window, kRefusedMessage);
            ShowValue();
            return;
        }
    }
    m_currentValue = m_shownValue = v;
    m_pending = 1;
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LtData record{};
    if (!BuildRecord(v, record))
        return;
    if (!linked) {
        LfShaderArgSet(m_entity, m_argument, record);
    } else if (m_linkFlags & kWriteThrough) {
        LfShaderArgSet(m_entity, m_argument, record);
        LtData other{};
        if (!(LfShaderArgGet(m_entity, m_linkedArgument, kArgQueryValue, other) & 2)) {
            if ((m_linkFlags & kWriteRelations) == kAddToLinked && IsNumber(other.type)) {
                // The linked number grows by v, kept in its own type. Integers stop at their
                // limits, so an unsigned 5 plus -8 gives 0, and a double whose sum is not finite
                // keeps its old value.
                const double sum = NumberOf(other) + v;
                if (other.type == 3 || other.type == 4)
                    other.value.d = std::isfinite(sum) ? sum : other.value.d;
                else if (other.type == 1)
                    other.value.i32 = static_cast<int32_t>(Truncated(sum, false));
                else
                    other.value.n32 = static_cast<uint32_t>(Truncated(sum, true));
            }
            LfShaderArgSet(m_entity, m_linkedArgument, other);
        }
    } else if (m_linkFlags & kDerivedDisplay) {
        m_currentValue = stored;
        if (IsNumber(m_valueType) && !BuildRecord(stored, record))
            return;
        LfShaderArgSet(m_entity, m_argument, record);
    }
    // Sent after the writes, so a parent that reads the arguments in response finds the new
    // values.
    SendChanged(dragging);
}
