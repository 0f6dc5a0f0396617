// Runs a test program's tests and tells CTest how it went through the exit code: 0 when every
// test passed, SkippedExitCode when none failed but some skipped (CTest shows "Skipped", never
// "Passed"), 1 otherwise. With QOR_REQUIRE_PEERS=1 a skip is a failure.
#pragma once

class QObject;

namespace QorTest {

// CMake's SKIP_RETURN_CODE of every test target (qor_add_gtest, qor_add_qtest).
inline constexpr int SkippedExitCode = 77;

// For a main() of its own; the application object must exist already.
int RunGoogleTests(int argc, char** argv);
int RunQtTest(QObject& test, int argc, char** argv);

} // namespace QorTest
