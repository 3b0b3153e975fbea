# Run after the test program links: lists its tests and writes one ctest entry per suite, so a
# test run starts a few hundred processes instead of one per test case. The cases that must
# run alone (ALONE, a regex over "Suite.Case") get an entry of their own per suite, labelled
# "alone", and the suite's main entry leaves them out.
#
#   cmake -DPROGRAM=… -DOUTPUT=… -DALONE=… -DTIMEOUT=… -DENVIRONMENT=… -P gtest_suites.cmake

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status})")
endif()

# One line per suite ("Suite." with an optional "  # TypeParam = …") and one per case
# ("  Case" with an optional "  # GetParam() = …").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(normal_${suite} "")
    set(alone_${suite} "")
  elseif(line MATCHES "^  ([^ ]+)$" AND suite)
    set(name "${suite}.${CMAKE_MATCH_1}")
    if(ALONE AND name MATCHES "${ALONE}")
      list(APPEND alone_${suite} "${name}")
    else()
      list(APPEND normal_${suite} "${name}")
    endif()
  endif()
endforeach()

set(script "")
foreach(suite IN LISTS suites)
  if(normal_${suite})
    set(filter "${suite}.*")
    if(alone_${suite})
      list(JOIN alone_${suite} ":" left_out)
      string(APPEND filter "-${left_out}")
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==] TIMEOUT ${TIMEOUT})\n")
  endif()
  if(alone_${suite})
    list(JOIN alone_${suite} ":" filter)
    string(APPEND script
      "add_test([==[${suite}:alone]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${suite}:alone]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==] TIMEOUT ${TIMEOUT} LABELS alone)\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
