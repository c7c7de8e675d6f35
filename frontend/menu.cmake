# menu.cmake - the menu's sources in the frontend library, with its files embedded at build time:
# the texts, style sheet and picture from assets/ and the two Lato fonts from Debian's fonts-lato.
find_file(BOLTRUSH_LATO_REGULAR Lato-Regular.ttf PATHS /usr/share/fonts/truetype/lato REQUIRED NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
find_file(BOLTRUSH_LATO_BOLD Lato-Bold.ttf PATHS /usr/share/fonts/truetype/lato REQUIRED NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)

set(menu_embedded "")
foreach(pair about=assets/about.rml floppy=assets/floppy.png game_rcss=assets/game.rcss
             welcome=assets/welcome.rml lato_regular=${BOLTRUSH_LATO_REGULAR} lato_bold=${BOLTRUSH_LATO_BOLD})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 input)
  cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/menu_asset_${name}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=menu_asset_${name}
            -P ${CMAKE_SOURCE_DIR}/tools/embed.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/tools/embed.cmake
    COMMENT "frontend: the menu's ${name} from ${input}"
    VERBATIM)
  list(APPEND menu_embedded ${output})
endforeach()

# stb_image is headers only, the same for every system; Debian keeps it here.
find_path(BOLTRUSH_STB_INCLUDE stb_image.h PATHS /usr/include/stb REQUIRED NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
target_sources(boltrush_frontend PRIVATE menu.cpp menu_pages.cpp menu_assets.cpp desktop.cpp ${menu_embedded})
target_include_directories(boltrush_frontend PRIVATE ${BOLTRUSH_STB_INCLUDE})
target_link_libraries(boltrush_frontend PRIVATE imgui)
