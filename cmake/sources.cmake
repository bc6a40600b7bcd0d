# The sources of the program, its unit tests and its whole-program tests, one
# list per subsystem. The main build (CMakeLists.txt) and the fuzz build
# (fuzz/CMakeLists.txt) both read this file, so a new source is added here
# once. Paths are relative to the top of the tree.

# The program's library (talvero_core): every source of the program but its
# entry (src/app/main.cc).
set(TALVERO_APP_SOURCES
  src/app/call_file_watch.cc
  src/app/command_line.cc
  src/app/console.cc
  src/app/run.cc
  src/app/run_lock.cc)
set(TALVERO_CALLS_SOURCES
  src/calls/call_rows.cc
  src/calls/call_table.cc
  src/calls/clock_time.cc
  src/calls/hidden_callers.cc
  src/calls/line_labels.cc
  src/calls/today.cc)
set(TALVERO_CONFIG_SOURCES
  src/config/control_check.cc
  src/config/control_file.cc
  src/config/control_text.cc)
set(TALVERO_FILEUTIL_SOURCES
  src/fileutil/file_utils.cc)
set(TALVERO_HISTORY_SOURCES
  src/history/call_days.cc
  src/history/call_history.cc
  src/history/first_fill.cc
  src/history/recent_callers.cc
  src/history/record_today.cc)
# The platform: its interface, the wrapper and the services every system
# shares stand in src/platform; each system's code in a folder of its own.
set(TALVERO_PLATFORM_SOURCES
  src/platform/buffered_reader.cc
  src/platform/buffered_writer.cc
  src/platform/cp437.cc
  src/platform/dos_name_cut.cc
  src/platform/fatal.cc
  src/platform/files.cc
  src/platform/platform.cc
  # Two Windows files are built everywhere: they are plain code over bytes,
  # with no Windows call in them, so that Linux's tests check them too (the
  # Windows error codes' numbers and the DOS-style names on Windows).
  src/platform/windows/dos_error.cc
  src/platform/windows/console_text.cc
  src/platform/windows/dos_name.cc)
set(TALVERO_PLATFORM_LINUX_SOURCES
  src/platform/linux/clock.cc
  src/platform/linux/console.cc
  src/platform/linux/dos_error.cc
  src/platform/linux/dos_name.cc
  src/platform/linux/files.cc
  src/platform/linux/lock.cc
  src/platform/linux/lock_file.cc
  src/platform/linux/names.cc
  src/platform/linux/program_path.cc
  src/platform/linux/rename_order.cc
  src/platform/linux/screen_files.cc)
set(TALVERO_PLATFORM_WINDOWS_SOURCES
  src/platform/windows/clock.cc
  src/platform/windows/console.cc
  src/platform/windows/console_output.cc
  src/platform/windows/files.cc
  src/platform/windows/lock.cc
  src/platform/windows/names.cc
  src/platform/windows/screen_files.cc
  src/platform/windows/system_message.cc)
set(TALVERO_SCREENS_SOURCES
  src/screens/activity_screen.cc
  src/screens/call_row.cc
  src/screens/calls_json.cc
  src/screens/day_rollover.cc
  src/screens/html_page.cc
  src/screens/screen_decoder.cc
  src/screens/screen_files.cc
  src/screens/screen_bytes.cc
  src/screens/screen_html.cc
  src/screens/screen_lines.cc
  src/screens/screen_title.cc
  src/screens/todays_screen.cc
  src/screens/topcall_screen.cc
  src/screens/web_pages.cc
  src/screens/welcome_screen.cc)
set(TALVERO_SOURCES_SOURCES
  src/sources/binkd_log_line.cc
  src/sources/binkd_log_reader.cc
  src/sources/binkd_log_scan.cc
  src/sources/binkd_sessions.cc
  src/sources/call_decision.cc
  src/sources/call_sources.cc
  src/sources/file_holes.cc
  src/sources/last_call_record.cc
  src/sources/mailer_history_record.cc)
set(TALVERO_TEXT_SOURCES
  src/text/added_lines.cc
  src/text/short_string.cc
  src/text/text_tools.cc)

set(TALVERO_CORE_SOURCES
  ${TALVERO_APP_SOURCES}
  ${TALVERO_CALLS_SOURCES}
  ${TALVERO_CONFIG_SOURCES}
  ${TALVERO_FILEUTIL_SOURCES}
  ${TALVERO_HISTORY_SOURCES}
  ${TALVERO_PLATFORM_SOURCES}
  ${TALVERO_SCREENS_SOURCES}
  ${TALVERO_SOURCES_SOURCES}
  ${TALVERO_TEXT_SOURCES})
set(TALVERO_CORE_LINUX_SOURCES ${TALVERO_CORE_SOURCES} ${TALVERO_PLATFORM_LINUX_SOURCES})
set(TALVERO_CORE_WINDOWS_SOURCES ${TALVERO_CORE_SOURCES} ${TALVERO_PLATFORM_WINDOWS_SOURCES})

# The test kit every test program links (talvero_testing).
set(TALVERO_TESTING_SOURCES
  src/testing/temp_dir.cc
  src/testing/test_platform.cc)
# The process runner starts Linux processes: the whole-program and the
# tools' tests use it, which are not built for Windows.
set(TALVERO_TESTING_SOURCES_LINUX
  src/testing/process.cc)

# The unit tests (talvero_tests), beside the sources they test.
set(TALVERO_UNIT_TESTS
  src/app/call_file_watch_test.cc
  src/app/fault_injection_test.cc
  src/app/run_lock_test.cc
  src/app/run_test.cc
  src/calls/call_rows_test.cc
  src/calls/call_table_test.cc
  src/calls/clock_time_test.cc
  src/calls/hidden_callers_test.cc
  src/config/control_check_test.cc
  src/config/control_file_test.cc
  src/fileutil/file_utils_test.cc
  src/history/call_days_test.cc
  src/history/call_history_test.cc
  src/history/record_today_test.cc
  src/platform/buffered_reader_test.cc
  src/platform/buffered_writer_test.cc
  src/platform/cp437_test.cc
  src/platform/fatal_test.cc
  src/platform/files_test.cc
  src/platform/platform_contract_test.cc
  src/platform/windows/console_text_test.cc
  src/platform/windows/dos_error_test.cc
  src/platform/windows/dos_name_test.cc
  src/screens/activity_screen_test.cc
  src/screens/call_row_test.cc
  src/screens/calls_json_test.cc
  src/screens/day_rollover_test.cc
  src/screens/html_page_test.cc
  src/screens/screen_decoder_test.cc
  src/screens/screen_html_test.cc
  src/screens/screen_title_test.cc
  src/screens/screen_writers_test.cc
  src/screens/todays_screen_test.cc
  src/screens/web_pages_test.cc
  src/screens/welcome_screen_test.cc
  src/sources/binkd_log_test.cc
  src/sources/call_decision_test.cc
  src/sources/call_sources_test.cc
  src/sources/last_call_record_test.cc
  src/sources/mailer_history_record_test.cc
  src/text/short_string_test.cc
  src/text/text_hash_test.cc
  src/text/text_tools_test.cc)
set(TALVERO_UNIT_TESTS_LINUX
  src/app/run_lock_order_test.cc
  src/platform/linux/console_test.cc
  src/platform/linux/dos_error_test.cc
  src/platform/linux/dos_name_test.cc
  src/platform/linux/files_test.cc
  src/platform/linux/lock_file_test.cc
  src/platform/linux/program_path_test.cc
  src/platform/linux/screen_files_test.cc
  src/testing/process_test.cc)
set(TALVERO_UNIT_TESTS_WINDOWS
  src/platform/windows/console_output_test.cc
  src/platform/windows/windows_platform_test.cc)

# The whole-program tests (talvero_program_tests, Linux only): they start
# the built program.
set(TALVERO_PROGRAM_TESTS
  tests/binkd_peer_test.cc
  tests/binkd_program_test.cc
  tests/collapse_program_test.cc
  tests/check_program_test.cc
  tests/full_disk_test.cc
  tests/hide_program_test.cc
  tests/interrupt_test.cc
  tests/other_users_test.cc
  tests/overlap_test.cc
  tests/program_path_test.cc
  tests/program_runner.cc
  tests/readers_program_test.cc
  tests/screen_files_program_test.cc
  tests/screens_program_test.cc
  tests/stats_program_test.cc
  tests/web_pages_program_test.cc)

# The tests of the program as it is set up and installed
# (talvero_packaging_tests, Linux only): the set-up script, make demo, make
# install and the Debian package. They build, install or pack the whole
# program with its companion programs (src/tools).
set(TALVERO_PACKAGING_TESTS
  tests/packaging_test.cc
  tests/setup_test.cc)

# The differential (talvero_differential, built on Linux): the Linux and the
# Windows program run side by side on generated installations; make
# test-windows runs it.
set(TALVERO_DIFFERENTIAL_SOURCES
  tests/windows/differential.cc
  ${TALVERO_TESTING_SOURCES_LINUX})
