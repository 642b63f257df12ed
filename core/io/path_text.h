#pragma once

#include "core/string/ustring.h"

// Text the file layer builds around paths; the path operations themselves are String's.
namespace PathText {

// The local date and time as "YYYY-MM-DDTHH:MM:SS".
String local_datetime_text();

} // namespace PathText
