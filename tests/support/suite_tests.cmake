# Registers the tests of one program with CTest one test suite at a time, or the program
# whole (see qm_register_suites in tests/CMakeLists.txt): run after the program is linked, as
#   cmake -DPROGRAM=<program> -DNAME=<target name> -DFOLDER=<folder below tests/>
#         -DOUT=<file> -DOUT_WHOLE=<file> -DWORKDIR=<folder> -DTIMEOUT=<s> -DTIMEOUT_EACH=<s>
#         [-DLABELS=<label>] -P suite_tests.cmake
# It writes to OUT an add_test() for every suite the program lists, run with a filter on
# that suite's name, and its properties: the label, the working folder, and a time-out of
# TIMEOUT seconds for its first test and TIMEOUT_EACH for every further one. A test is named
# after its filter and the folder of its program ("ButtonTest.* (toolkit)"): the layers have
# fixtures of the same name. It writes to OUT_WHOLE one add_test() that runs the program
# whole, named after it and its folder, with the time-out of all its tests.

foreach(required PROGRAM NAME FOLDER OUT OUT_WHOLE WORKDIR TIMEOUT TIMEOUT_EACH)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "suite_tests.cmake: ${required} is not set")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

# The listing names each suite on a line of its own ("Suite." or "Prefix/Suite.", a typed
# suite followed by a comment), then its tests indented by two spaces.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
set(current "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(current "${CMAKE_MATCH_1}")
    list(APPEND suites "${current}")
    set(count_${current} 0)
  elseif(line MATCHES "^  [^ ]" AND NOT current STREQUAL "")
    math(EXPR count_${current} "${count_${current}} + 1")
  endif()
endforeach()

# One add_test() running the program with its arguments, its properties, and the time-out of
# that many tests.
function(add_test_text out name arguments tests)
  math(EXPR timeout "${TIMEOUT} + ${TIMEOUT_EACH} * (${tests} - 1)")
  string(CONCAT text "add_test([=[${name}]=] [=[${PROGRAM}]=]${arguments})\n"
    "set_tests_properties([=[${name}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
    " TIMEOUT ${timeout}")
  if(LABELS)
    string(APPEND text " LABELS [=[${LABELS}]=]")
  endif()
  string(APPEND text ")\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(text "# The tests of ${NAME}, one CTest test per suite (written by suite_tests.cmake).\n")
set(all 0)
foreach(suite IN LISTS suites)
  add_test_text(one "${suite}.* (${FOLDER})" " [=[--gtest_filter=${suite}.*]=]"
    ${count_${suite}})
  string(APPEND text "${one}")
  math(EXPR all "${all} + ${count_${suite}}")
endforeach()
file(WRITE "${OUT}" "${text}")

add_test_text(one "${NAME} (${FOLDER})" "" ${all})
file(WRITE "${OUT_WHOLE}"
  "# The tests of ${NAME}, one CTest test for the program (written by suite_tests.cmake).\n"
  "${one}")
