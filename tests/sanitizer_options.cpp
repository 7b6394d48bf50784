// Report settings linked into every executable of the sanitizer build.
//
// The end-to-end tests start the program with an environment of their own,
// so ASAN_OPTIONS and UBSAN_OPTIONS set by the test script would not reach
// it; these defaults always do (the variables still override them). Each
// report goes to standard error and stops the process with status 86, which
// no code path of the program uses, so that tests/runner.h can tell a
// report from an ordinary failure.

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "halt_on_error=1:exitcode=86:abort_on_error=0:detect_leaks=1:"
         "detect_stack_use_after_return=1:check_initialization_order=1:"
         "strict_init_order=1:strict_string_checks=1";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "halt_on_error=1:exitcode=86:print_stacktrace=1";
}

}  // extern "C"
