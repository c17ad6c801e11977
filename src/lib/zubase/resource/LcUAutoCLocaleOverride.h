#pragma once
// LcUAutoCLocaleOverride: the C locale for all categories, or for one, on the
// calling thread for the length of a scope.

#include "resource/LcUAutoLocaleOverride.h"

class LcUAutoCLocaleOverride : public LcUAutoLocaleOverride
{
public:
    LcUAutoCLocaleOverride() : LcUAutoLocaleOverride(LC_ALL, "C") {}
    explicit LcUAutoCLocaleOverride(int category) : LcUAutoLocaleOverride(category, "C") {}
};
