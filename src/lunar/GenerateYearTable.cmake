# cmake -DINPUT=lunar-years.tsv -DOUTPUT=LunarYearTable.inc -P GenerateYearTable.cmake
#
# Turns the lunar year table into constant data for NongLi.cpp. The build runs
# this whenever the table changes, so the program and the file cannot drift
# apart. A malformed table stops the build instead of giving wrong dates.

if(NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "INPUT and OUTPUT are required")
endif()

file(STRINGS "${INPUT}" lines ENCODING UTF-8)

set(first_year "")
set(expected_year "")
set(entries "")
set(count 0)
set(line_no 0)
foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)[ \t]+([0-9]+)$")
        message(FATAL_ERROR "${INPUT}:${line_no}: expected <year><TAB><entry>: ${line}")
    endif()
    set(year "${CMAKE_MATCH_1}")
    set(entry "${CMAKE_MATCH_2}")

    if(first_year STREQUAL "")
        set(first_year ${year})
        set(expected_year ${year})
    endif()
    if(NOT year EQUAL expected_year)
        message(FATAL_ERROR "${INPUT}:${line_no}: year ${year} where ${expected_year} was expected")
    endif()

    # 12 months below 4095; otherwise 13 months with bits 13..15 clear and the
    # number of a regular month (1..12) in bits 16 and up.
    if(entry GREATER_EQUAL 4095)
        math(EXPR leap "${entry} >> 16")
        math(EXPR gap "(${entry} >> 13) & 7")
        if(leap LESS 1 OR leap GREATER 12 OR NOT gap EQUAL 0)
            message(FATAL_ERROR "${INPUT}:${line_no}: ${entry} is not a valid year entry")
        endif()
    endif()

    string(APPEND entries "    ${entry}u, // ${year}\n")
    math(EXPR count "${count} + 1")
    math(EXPR expected_year "${year} + 1")
endforeach()

if(count EQUAL 0)
    message(FATAL_ERROR "${INPUT}: no year entries")
endif()

get_filename_component(source_name "${INPUT}" NAME)
set(text "// Generated from ${source_name} by GenerateYearTable.cmake. Do not edit.\n")
string(APPEND text "inline constexpr int LunarFirstYear = ${first_year};\n")
string(APPEND text "inline constexpr std::uint32_t LunarYearData[${count}] = {\n${entries}};\n")

file(WRITE "${OUTPUT}" "${text}")
