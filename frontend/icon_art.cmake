# icon_art.cmake - turns a drawing in the form of assets/icon.txt into the pixel table of icon.h
# (OUTPUT), or into a Windows resource script holding it as the program's icon (RC_OUTPUT).
#   cmake -DINPUT=icon.txt [-DOUTPUT=icon_art.cpp] [-DRC_OUTPUT=icon.rc] -P icon_art.cmake
file(STRINGS "${INPUT}" lines)
set(width 0)
set(height 0)
set(rows 0)
set(words "")
set(rc_rows "") # the rows as resource words, bottom row first as a Windows bitmap has them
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
    set(rc_row "")
    foreach(x RANGE ${last})
      string(SUBSTRING "${line}" ${x} 1 pixel)
      string(HEX "${pixel}" code)
      if(NOT DEFINED colour_${code})
        message(FATAL_ERROR "${INPUT}: row ${rows} uses '${pixel}', which has no colour")
      endif()
      string(APPEND words "${colour_${code}}u, ")
      string(APPEND rc_row "${colour_${code}}L, ")
    endforeach()
    list(PREPEND rc_rows "${rc_row}")
    string(APPEND words "\n   ")
    math(EXPR rows "${rows} + 1")
  endif()
endforeach()
if(width EQUAL 0 OR NOT rows EQUAL height)
  message(FATAL_ERROR "${INPUT}: expected ${height} rows of pixels, found ${rows}")
endif()
get_filename_component(input_name "${INPUT}" NAME)
if(OUTPUT)
  file(WRITE "${OUTPUT}" "// Generated from ${input_name} by icon_art.cmake.
#include \"icon.h\"

const int sdl_icon_width = ${width}, sdl_icon_height = ${height};
const uint32_t sdl_icon_pixels[] = {
    ${words}};
")
endif()

# The icon as Windows keeps one: an RT_ICON image (a 32-bit bitmap of twice the height, the second
# half its all-clear AND mask, one 32-bit word per row of 32 pixels) and an RT_GROUP_ICON naming
# it. In a resource block, a number is a 16-bit word and one ending in L a 32-bit word; each pixel
# word 0xAARRGGBB lies in memory as the B, G, R, A bytes the bitmap wants.
if(RC_OUTPUT)
  if(NOT width EQUAL 32 OR NOT height EQUAL 32)
    message(FATAL_ERROR "${INPUT}: the Windows icon is drawn 32 by 32")
  endif()
  math(EXPR bytes "40 + 32 * 32 * 4 + 32 * 4")
  string(REPEAT "0L, " 31 mask)
  list(JOIN rc_rows "\n " pixels)
  file(WRITE "${RC_OUTPUT}" "// Generated from ${input_name} by icon_art.cmake.
1 3
BEGIN
 40L, 32L, 64L, 1, 32, 0L, 0L, 0L, 0L, 0L, 0L,
 ${pixels}
 ${mask}0L
END

1 14
BEGIN
 0, 1, 1, 0x2020, 0, 1, 32, ${bytes}L, 1
END
")
endif()
