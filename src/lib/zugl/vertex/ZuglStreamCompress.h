// ZuglStreamCompress: the compression record that the data sets use on a
// stream: the one of the stream's ZuglStreamContext, or a record with every
// flag clear (plain arrays) when the stream carries no context, so that a
// stream written without a context reads back without one.
#pragma once

#include "compress/ZuglCompress.h"

class LcUStream;

const ZuglCompress &ZuglStreamCompress(LcUStream *stream);
