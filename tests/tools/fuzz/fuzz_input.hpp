// What every fuzz target shares: the input as the binder's bytes, and a run
// of a reader in which only a refusal (BindError) is an expected outcome.
// Anything else thrown escapes to libFuzzer, which reports it as a crash.
#pragma once

#include "bind_error.hpp"
#include "pe_image.hpp"

#include <cstddef>
#include <cstdint>

namespace bookbind {

inline Bytes fuzzInput(const std::uint8_t* data, std::size_t size) {
    return Bytes(data, data + size);
}

template <typename Read> void readOrRefuse(Read&& read) {
    try {
        read();
    } catch (const BindError&) {
    }
}

} // namespace bookbind
