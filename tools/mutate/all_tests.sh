#!/bin/sh
# Every test, for --test-command of a mutant of the core: the test programs run directly,
# cheapest first and each to its first failure, in their own build folders as ctest runs
# them, then every test that is a script, then the fault tests.
set -e
build=$PWD/${BUILD_DIR:-build/default}
for program in core/core_tests directory/directory_tests card/card_tests address/address_tests \
    samples/samples_tests export/export_tests; do
  (cd "$build/tests/${program%/*}" && "./${program#*/}" --gtest_fail_fast --gtest_brief=1 \
    >/dev/null 2>&1)
done
ctest --test-dir "$build" --stop-on-failure -j1 --timeout 300 -R \
  '^(core_layers|fuzz_.*\.replay|export_.*|documented_examples|CompletionTest.*|InstallTest.*)$' \
  -E '^export_tests' >/dev/null 2>&1
(cd "$build/tests/fault" && ./fault_tests --gtest_fail_fast --gtest_brief=1 >/dev/null 2>&1)
