#pragma once
// LcOmString: the desktop layer's window, menu, tree and message-box calls
// with UTF-16 texts, and numbers printed, read and labelled in the user's
// units and the user's number format. Numbers are printed and read in the
// user's locale as the environment names it (LC_ALL, LC_NUMERIC, LANG),
// never in the process locale nor a caller's C-locale scope.
//
// A window's text is its title for a top-level window and its "text"
// property (labels, buttons, edit boxes) otherwise; a dialog's control is
// found by its id (LcOmUtils::GetDlgItem).
//
// Texts that come from resources are never used as printf formats here:
// RewriteLabel replaces one "%s" and shows every other character as it is,
// and labels and display buffers are cut on a UTF-8 character boundary.
//
// Counted component "LcOmString": starts LcOmBasicString and reads the
// user locale's thousands separator once.

#include <QString>

#include "unit/LcOaUnit.h"

class QMenu;
class QWidget;
class LcLUnitVec3f;
class LcOaData;
class LcOaGlobalProps;
class LcOpState;
class LcUComponent;
class LcUWideStringBuffer;

// A tree control's request for an item's text: a buffer and its size in
// bytes.
struct LcOmTreeDispInfo
{
    char *pszText = nullptr;
    int cchTextMax = 0;
};

class LcOmString
{
public:
    // Longest label RewriteLabel sets, in bytes (its buffer holds 100).
    static constexpr int kMaxLabelBytes = 99;
    // Menu item flags the menu bridges honour.
    static constexpr unsigned kMF_GRAYED = 0x1;
    static constexpr unsigned kMF_CHECKED = 0x8;
    static constexpr unsigned kMF_SEPARATOR = 0x800;

    // 1 when the text was set.
    static int SetWindowTextA(QWidget *window, const unsigned short *text);
    static int SetDlgItemTextA(QWidget *dialog, int controlId, const unsigned short *text);
    // A menu item carries its id as the action's data; position counts
    // from 0 and a position past the end appends. 1 on success.
    static int InsertMenuA(QMenu *menu, int position, unsigned flags, unsigned id,
                           const unsigned short *text);
    static int ModifyMenuA(QMenu *menu, int position, unsigned flags, unsigned id,
                           const unsigned short *text);
    static int AppendMenuA(QMenu *menu, unsigned flags, unsigned id, const unsigned short *text);
    // The button chosen (LcUError::MessageBoxAnswer); style as LcUError's
    // message-box style bits.
    static int AfxMessageBox(const unsigned short *text, unsigned style = 0, unsigned helpId = 0);

    static void TreeCtrlOnGetdispinfo(LcOmTreeDispInfo *info, const unsigned short *text);

    static void PrintLocalisedNumber(QString *out, double value, LcOaUnit::Linear unit,
                                     const LcOaGlobalProps &props, int precision);
    static void PrintLocalisedNumber(QString *out, double value, LcOaUnit::Angular unit,
                                     const LcOaGlobalProps &props, int precision);
    static double ReadLocalisedNumber(const char *text, LcOaUnit::Linear resultUnit,
                                      LcOaUnit::Linear textUnit);
    static double ReadLocalisedNumber(const char *text, LcOaUnit::Angular resultUnit,
                                      LcOaUnit::Angular textUnit);
    static void PrettyPrint(const LcOaData &data, LcUWideStringBuffer *out, LcOaUnit::Angular angularUnit,
                            LcOaUnit::Linear linearUnit, const LcOaGlobalProps &props, int precision);
    static void FromLocalisedString(LcOaData *data, const unsigned short *text, int type);
    static void FromPrettyPrint(LcOaData *data, const unsigned short *text, int type,
                                LcOaUnit::Angular angularUnit, LcOaUnit::Linear linearUnit,
                                const LcOaGlobalProps &props);
    static void PrintLocalisedWorldLinear(QString *out, double value, LcOpState *state, int precision);
    static void PrintLocalisedWorldAngular(QString *out, double value, LcOpState *state, int precision);
    static void GetUserLinearUnitAbbreviation(QString *out, const LcOaGlobalProps *props);
    static void GetUserAngularUnitAbbreviation(QString *out, const LcOaGlobalProps *props);

    // The window's text with its first "%s" replaced by argument, cut to
    // kMaxLabelBytes. 0 when the window (or the control) is missing.
    static int RewriteLabel(QWidget *window, const char *argument);
    static int RewriteLabel(QWidget *parent, unsigned controlId, const char *argument);
    // The label RewriteLabel makes of a format and an argument.
    static QString MakeLabel(const QString &format, const char *argument);
    // The longest leading part of text of at most maxBytes bytes that ends
    // on a UTF-8 character boundary.
    static int Utf8Prefix(const char *text, int length, int maxBytes);

    // "%lg" in the user's locale (never the process locale). A read answers
    // 1 for one finite number; infinities and NaN are refused.
    static void WriteLocaleValue(double value, QString *out);
    static int ReadLocaleValue(double *value, const QString *text);
    static void WriteLocaleValue(double value, QWidget *window);
    // Fixed-point text with that many decimals ("%.*f") in the user's
    // locale, and a read that takes the whole text as one finite number
    // (blanks around it allowed): 1 when it is one.
    static void WriteLocaleFixed(double value, int decimals, QString *out);
    static int ReadWholeLocaleValue(double *value, const QString &text);
    static int ReadLocaleValue(double *value, QWidget *window);
    static void WriteLocaleValue(const LcLUnitVec3f &v, QWidget *x, QWidget *y, QWidget *z);
    static int ReadLocaleValue(LcLUnitVec3f *v, QWidget *x, QWidget *y, QWidget *z);

    // The text of a window as the bridges see it.
    static QString GetWindowText(const QWidget *window);

    static const char *GetThousandSep() { return m_thousand_sep; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

private:
    LcOmString() = delete;
    static char m_thousand_sep[8];
};
