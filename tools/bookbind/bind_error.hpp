#pragma once

#include <stdexcept>

namespace bookbind {

// A refusal or failure with a message meant for the user.
class BindError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace bookbind
