/*
 * Turns an action's hyphenated name into a bus method name, capitalising each word's first letter.
 */
#include "platform/qt/session_bus_names.h"

#include <cctype>

QString BusMethodName(const std::string& action) {
  std::string method;
  bool word_start = true;
  for (const char c : action) {
    if (c == '-') {
      word_start = true;
      continue;
    }
    // toupper is undefined for negative char values, hence the cast.
    method += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    word_start = false;
  }
  return QString::fromStdString(method);
}
