#pragma once

#include <QString>

namespace controls {

// A double as the platform's runtime prints it: at most 15 significant digits, no trailing
// zeros, exponent form ("1E+20", "1E-05") outside 1E-04 .. 1E+15, no leading blank.
// 100 / 3 gives "33.3333333333333".
QString numberText(double value);

// The leading number of a text, as the runtime's number-prefix conversion reads it: blanks
// anywhere are skipped, then an optional sign, digits and one decimal point, and an optional
// exponent ("E" or "D", sign, digits); anything else ends the number. No number gives 0.
// "12abc" gives 12, "abc" gives 0, " - 1 2.5x" gives -12.5.
double numberPrefix(const QString &text);

} // namespace controls
