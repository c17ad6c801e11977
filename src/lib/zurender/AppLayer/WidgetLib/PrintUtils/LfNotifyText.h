#pragma once
// The dialogs' texts: a notify-resource string as a Qt string (empty when
// the catalogue lacks it), and the numbered names their controls carry, so
// tests and tools find a control by the number the dialog gives it.
#include <QString>

class QWidget;

QString LfNotifyText(int key);
// Names widget after its control number.
void LfSetControlId(QWidget *widget, unsigned id);
// The child of window carrying control number id, or null.
QWidget *LfControl(QWidget *window, unsigned id);
