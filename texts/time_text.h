// The elapsed time of a run as the window shows it: general format with three
// significant digits and the user's decimal separator, followed by " s ".
#pragma once

#include <string>

// seconds (not negative) in general format with 3 significant digits: fixed
// notation for decimal exponents -3..3 ("0,5", "12,3", "0,00012"), otherwise
// scientific ("1E3", "1,23E3", "1,2E-5").
std::string general_format_3(double seconds, const std::string& decimal_separator);

// general_format_3 followed by " s ".
std::string time_text(double seconds, const std::string& decimal_separator);
