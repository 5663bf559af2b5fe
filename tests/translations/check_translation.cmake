# Reads the sources into a copy of a translation and fails on any text left unfinished in it:
# a text added or changed without its translation.
file(COPY_FILE ${translation} ${copy})
execute_process(
    COMMAND ${lupdate} -no-obsolete -locations none ${sources} -ts ${copy}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}")
endif()
file(READ ${copy} messages)
string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation type=\"unfinished\""
       unfinished "${messages}")
list(LENGTH unfinished count)
if(count GREATER 0)
    string(REGEX REPLACE "<translation type=\"unfinished\"" "" unfinished "${unfinished}")
    message(FATAL_ERROR "${count} texts have no translation in ${translation}:\n${unfinished}")
endif()
message(STATUS "every text of the sources is translated in ${translation}")
