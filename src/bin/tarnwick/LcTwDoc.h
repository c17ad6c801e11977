// LcTwDoc: the review desktop's document: the desktop layer's document
// whose save, asked for before its changes would be lost, is the program's
// File Save (the review's own file, or the Save As dialog when it has none).
#pragma once

#include "doc/LcOmDoc.h"

class LcTwApp;

class LcTwDoc : public LcOmDoc
{
public:
    explicit LcTwDoc(LcTwApp *app) : m_app(app) {}

    int DoFileSave() override;

private:
    LcTwApp *m_app;
};
