#pragma once

#include <stdexcept>
#include <string>

namespace bookbind {

// A refusal or failure with a message meant for the user.
class BindError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs `work`, whose refusals are about what the file `path` holds, and
// names the file in them.
template <typename Work> auto aboutFile(const std::string& path, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const BindError& e) {
        throw BindError(path + ": " + e.what());
    }
}

} // namespace bookbind
