#pragma once
// A document file or document data that cannot be used; the message names the file.
#include <stdexcept>
#include <string>

namespace host {

class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
