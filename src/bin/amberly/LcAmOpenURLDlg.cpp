#include "LcAmOpenURLDlg.h"

#include "LcAmText.h"

namespace
{
constexpr int kTitleId = 13153;
} // namespace

LcAmOpenURLDlg::LcAmOpenURLDlg(QWidget *parent) : TkOpenURLDlg(LoadAppText(nullptr, kTitleId, false), parent)
{
    setObjectName("LcAmOpenURLDlg");
}
