// A page sink that keeps the bytes it is given, for the tests of the pages
// and of the JSON of the calls.
#ifndef TALVERO_TESTING_STRING_PAGE_SINK_H_
#define TALVERO_TESTING_STRING_PAGE_SINK_H_

#include <cstddef>
#include <string>

#include "screens/html_page.h"

namespace talvero {

class StringSink : public PageSink {
 public:
  void Put(const char* bytes, size_t n) override { Out.append(bytes, n); }
  std::string Out;
};

}  // namespace talvero

#endif  // TALVERO_TESTING_STRING_PAGE_SINK_H_
