// STACKED AND MATRIX SYMBOLS NOT WRITTEN YET.
//
// The EPS writer calls this where stacked and matrix symbols belong. Until
// their writer lands it writes nothing: such symbols are left out.
#include "state/Shared.h"
#include "eps/EpsText.h"

void QvEpsStackedAndMatrix(QvBarsFrame&) {}
