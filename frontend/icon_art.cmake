# icon_art.cmake - turns a drawing in the form of assets/icon.txt into the pixel table of icon.h.
#   cmake -DINPUT=icon.txt -DOUTPUT=icon_art.cpp -P icon_art.cmake
file(STRINGS "${INPUT}" lines)
set(width 0)
set(height 0)
set(rows 0)
set(words "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^colour (.) ([0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])$")
    string(HEX "${CMAKE_MATCH_1}" code)
    set(colour_${code} "0x${CMAKE_MATCH_3}${CMAKE_MATCH_2}") # 0xAARRGGBB
  elseif(line MATCHES "^pixels ([0-9]+) ([0-9]+)$")
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
  else()
    string(LENGTH "${line}" length)
    if(NOT length EQUAL width)
      message(FATAL_ERROR "${INPUT}: row ${rows} is ${length} pixels wide, not ${width}")
    endif()
    math(EXPR last "${width} - 1")
    foreach(x RANGE ${last})
      string(SUBSTRING "${line}" ${x} 1 pixel)
      string(HEX "${pixel}" code)
      if(NOT DEFINED colour_${code})
        message(FATAL_ERROR "${INPUT}: row ${rows} uses '${pixel}', which has no colour")
      endif()
      string(APPEND words "${colour_${code}}u, ")
    endforeach()
    string(APPEND words "\n   ")
    math(EXPR rows "${rows} + 1")
  endif()
endforeach()
if(width EQUAL 0 OR NOT rows EQUAL height)
  message(FATAL_ERROR "${INPUT}: expected ${height} rows of pixels, found ${rows}")
endif()
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}" "// Generated from ${input_name} by icon_art.cmake.
#include \"icon.h\"

const int sdl_icon_width = ${width}, sdl_icon_height = ${height};
const uint32_t sdl_icon_pixels[] = {
    ${words}};
")
