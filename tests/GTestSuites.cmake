# Read by ctest, through each GoogleTest program's include file (made by
# ovarel_gtest in tests/CMakeLists.txt): lists the program's suites and
# registers each as a test of its own, named <program>.<suite>, which runs
# that suite alone (--gtest_filter=<suite>.*) and writes its JUnit XML report
# under <build>/test-results/. Set before: _cmake, _program, _prefix, _label,
# _timeout, _environment, _workdir, _results.
#
# The suites of one program share a resource lock: they ran one after the
# other in one process before, and some share fixtures (a scratch server's
# databases, a pseudo-terminal's name) that they were written for.

if(NOT EXISTS "${_program}")
    add_test("${_prefix}.NOT_BUILT" "${_program}")
    return()
endif()

execute_process(
    COMMAND "${_cmake}" -E env ASAN_OPTIONS=detect_leaks=0 "${_program}" --gtest_list_tests
    WORKING_DIRECTORY "${_workdir}"
    OUTPUT_VARIABLE _listing
    RESULT_VARIABLE _listed
    ERROR_QUIET)
if(NOT _listed EQUAL 0)
    # The program cannot even list its cases: one test, which runs it whole
    # and so fails with its own message.
    add_test("${_prefix}.LIST_FAILED" "${_program}")
    set_tests_properties("${_prefix}.LIST_FAILED" PROPERTIES
        ENVIRONMENT "${_environment}" LABELS "${_label}" WORKING_DIRECTORY "${_workdir}")
    return()
endif()

string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
    # A suite's line starts in the first column and ends with its dot; a
    # typed or parameterised suite may carry a comment after it.
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        set(_name "${_prefix}.${_suite}")
        string(REPLACE "/" "_" _report "${_name}")
        add_test("${_name}" "${_program}" "--gtest_filter=${_suite}.*"
                 "--gtest_output=xml:${_results}/${_report}.xml")
        set_tests_properties("${_name}" PROPERTIES
            ENVIRONMENT "${_environment}"
            LABELS "${_label}"
            TIMEOUT "${_timeout}"
            RESOURCE_LOCK "${_prefix}"
            WORKING_DIRECTORY "${_workdir}")
    endif()
endforeach()
