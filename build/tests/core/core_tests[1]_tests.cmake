add_test([=[RunLoop.IllegalOpcodeEndsTheRunWithFive]=]  /work/main/build/tests/core/core_tests [==[--gtest_filter=RunLoop.IllegalOpcodeEndsTheRunWithFive]==] --gtest_also_run_disabled_tests)
set_tests_properties([=[RunLoop.IllegalOpcodeEndsTheRunWithFive]=]  PROPERTIES WORKING_DIRECTORY /work/main/build/tests/core SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==])
set(  core_tests_TESTS RunLoop.IllegalOpcodeEndsTheRunWithFive)
