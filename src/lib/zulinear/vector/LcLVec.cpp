// Storage of the process-wide tolerances.
#include "vector/LcLVec.h"

double LcLVec::m_resabs = 1e-6;
double LcLVec::m_resnor = 1e-12;
double LcLVec::m_resop = 1e-10;
