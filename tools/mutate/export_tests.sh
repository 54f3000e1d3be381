#!/bin/sh
# The tests that run quarn's code, for --test-command of a mutant of export/: the test
# programs run directly, cheapest first and each to its first failure (a ctest run starts a
# process per test), in their own build folders as ctest runs them; then the scripts that
# read quarn's output back, the fuzz target's replay, and the fault tests. The tests of the
# core and of the legacy programs link no code of export/.
set -e
build=$PWD/${BUILD_DIR:-build/default}
(cd "$build/tests/export" && ./export_tests --gtest_fail_fast --gtest_brief=1 >/dev/null 2>&1)
ctest --test-dir "$build" --stop-on-failure -j1 --timeout 300 -R \
  '^(export_outputs_parse|fuzz_quarn\.replay|documented_examples|export_spreadsheet_formulas|export_contact_consumers|CompletionTest.*)$' \
  >/dev/null 2>&1
(cd "$build/tests/fault" && ./fault_tests --gtest_fail_fast --gtest_brief=1 >/dev/null 2>&1)
