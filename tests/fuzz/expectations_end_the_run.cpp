// The test fakes and the memory platform report what the code under test did wrong through
// GoogleTest's expectations. In a fuzz target no test runs to collect them: every failed
// expectation is a finding: GoogleTest prints it, and the run ends at once so that libFuzzer
// keeps the input.
#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

class EndTheRun : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed())
            abort();
    }
};

// Before libFuzzer's main runs the first input.
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndTheRun);
    return true;
}();

} // namespace
