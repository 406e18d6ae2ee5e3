// A failure whose text is meant for the user: one Indonesian sentence that the
// page shows as it comes. Anything else that escapes a command is an internal fault.
#pragma once

#include <stdexcept>
#include <string>

namespace ambarlis {

class UserError : public std::runtime_error {
 public:
  explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ambarlis
