# Amiga-side build helpers: 68k programs through the m68k cross tools and hunkify, and floppy
# images through mkadf.
#
# add_amiga_program(name SOURCES src... [CHIP] [NOKIT])
#   Compiles C (.c) and assembler (.s, or .S through the preprocessor) for the 68020 without an
#   FPU, links with the test kit (startup code, printf, library call stubs; its headers are on
#   the include path) and libgcc (64-bit arithmetic), keeping the relocations, and converts the
#   result into an AmigaDOS hunk executable. CHIP marks every hunk for chip memory. NOKIT links
#   the sources alone: the code hunk then starts with the first source's code.
#   The program is ${CMAKE_CURRENT_BINARY_DIR}/amiga/<name>; its path is in the AMIGA_FILE property
#   of target <name> and in the variable <name>_AMIGA_FILE.
#
# add_amiga_disk(name VOLUME v [FFS] [BOOTBLOCK file] [DATE d] FILES dest=src... [DIRS dir...])
#   Builds ${CMAKE_CURRENT_BINARY_DIR}/<name>.adf, an OFS (or FFS) volume v. Each src is a
#   file, relative to the current source folder, or an add_amiga_program target defined
#   earlier; dest is its path on the volume. DIRS adds empty folders. The path is in the
#   AMIGA_FILE property of target <name> and in the variable <name>_AMIGA_FILE.

find_program(AMIGA_GCC m68k-linux-gnu-gcc REQUIRED)
find_program(AMIGA_AS m68k-linux-gnu-as REQUIRED)
find_program(AMIGA_LD m68k-linux-gnu-ld REQUIRED)
find_program(AMIGA_AR m68k-linux-gnu-ar REQUIRED)
find_program(AMIGA_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)

# The 68EC020 has no FPU, and the kit's own memset must not be turned into a call to memset.
set(AMIGA_CFLAGS -m68020 -msoft-float -O2 -ffreestanding -nostdlib -fno-builtin
    -fno-tree-loop-distribute-patterns -fno-asynchronous-unwind-tables -Wall -Wextra)
execute_process(COMMAND ${AMIGA_GCC} ${AMIGA_CFLAGS} -print-libgcc-file-name
                OUTPUT_VARIABLE AMIGA_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(AMIGA_KIT_DIR ${CMAKE_CURRENT_LIST_DIR}/../tests/m68k/kit ABSOLUTE)
set(AMIGA_KIT_BUILD ${CMAKE_BINARY_DIR}/amiga_kit)

function(_amiga_compile source object)
  add_custom_command(OUTPUT ${object}
    COMMAND ${AMIGA_GCC} ${AMIGA_CFLAGS} -I${AMIGA_KIT_DIR}/include -MD -MF ${object}.d -c ${source} -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "m68k: compiling ${source}"
    VERBATIM)
endfunction()

# The kit, built once: the startup object, linked first, and an archive of the rest.
_amiga_compile(${AMIGA_KIT_DIR}/startup.S ${AMIGA_KIT_BUILD}/startup.o)
_amiga_compile(${AMIGA_KIT_DIR}/kit.c ${AMIGA_KIT_BUILD}/kit.o)
add_custom_command(OUTPUT ${AMIGA_KIT_BUILD}/libkit.a
  COMMAND ${CMAKE_COMMAND} -E rm -f ${AMIGA_KIT_BUILD}/libkit.a
  COMMAND ${AMIGA_AR} rcs ${AMIGA_KIT_BUILD}/libkit.a ${AMIGA_KIT_BUILD}/kit.o
  DEPENDS ${AMIGA_KIT_BUILD}/kit.o
  VERBATIM)
add_custom_target(amiga_kit DEPENDS ${AMIGA_KIT_BUILD}/startup.o ${AMIGA_KIT_BUILD}/libkit.a)

function(_amiga_publish name file)
  add_custom_target(${name} ALL DEPENDS ${file})
  set_target_properties(${name} PROPERTIES AMIGA_FILE ${file})
endfunction()

function(add_amiga_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "CHIP;NOKIT" "" "SOURCES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "add_amiga_program(${name}): no SOURCES")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}.m68k)
  set(objects "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(file ${source} NAME)
    _amiga_compile(${path} ${dir}/${file}.o)
    list(APPEND objects ${dir}/${file}.o)
  endforeach()
  if(ARG_NOKIT)
    set(link -e 0 ${objects})
    set(kit "")
  else()
    set(link ${AMIGA_KIT_BUILD}/startup.o ${objects} ${AMIGA_KIT_BUILD}/libkit.a)
    set(kit amiga_kit ${AMIGA_KIT_BUILD}/startup.o ${AMIGA_KIT_BUILD}/libkit.a)
  endif()
  set(options "")
  if(ARG_CHIP)
    set(options --chip)
  endif()
  set(elf ${dir}/${name}.elf)
  set(program ${CMAKE_CURRENT_BINARY_DIR}/amiga/${name})
  add_custom_command(OUTPUT ${program}
    BYPRODUCTS ${elf}
    COMMAND ${AMIGA_LD} -T ${AMIGA_KIT_DIR}/amiga.ld --emit-relocs --no-warn-rwx-segments -z noexecstack -o ${elf} ${link} ${AMIGA_LIBGCC}
    COMMAND hunkify ${elf} -o ${program} ${options}
    DEPENDS ${objects} ${kit} ${AMIGA_KIT_DIR}/amiga.ld hunkify
    COMMENT "m68k: linking ${name}"
    VERBATIM)
  _amiga_publish(${name} ${program})
  set(${name}_AMIGA_FILE ${program} PARENT_SCOPE)
endfunction()

function(add_amiga_disk name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "FFS" "VOLUME;BOOTBLOCK;DATE" "FILES;DIRS")
  if(NOT ARG_VOLUME)
    message(FATAL_ERROR "add_amiga_disk(${name}): no VOLUME")
  endif()
  set(args --volume ${ARG_VOLUME})
  set(depends mkadf)
  if(ARG_FFS)
    list(APPEND args --ffs)
  endif()
  if(ARG_DATE)
    list(APPEND args --date ${ARG_DATE})
  endif()
  if(ARG_BOOTBLOCK)
    get_filename_component(path ${ARG_BOOTBLOCK} ABSOLUTE)
    list(APPEND args --bootblock ${path})
    list(APPEND depends ${path})
  endif()
  foreach(item IN LISTS ARG_FILES)
    string(FIND "${item}" "=" eq)
    if(eq LESS 1)
      message(FATAL_ERROR "add_amiga_disk(${name}): FILES takes dest=src, not ${item}")
    endif()
    string(SUBSTRING "${item}" 0 ${eq} dest)
    math(EXPR eq "${eq} + 1")
    string(SUBSTRING "${item}" ${eq} -1 source)
    if(TARGET ${source})
      get_target_property(path ${source} AMIGA_FILE)
      if(NOT path)
        message(FATAL_ERROR "add_amiga_disk(${name}): target ${source} is not an Amiga program")
      endif()
      list(APPEND depends ${source})
    else()
      get_filename_component(path ${source} ABSOLUTE)
    endif()
    list(APPEND args --file ${dest}=${path})
    list(APPEND depends ${path})
  endforeach()
  foreach(folder IN LISTS ARG_DIRS)
    list(APPEND args --dir ${folder})
  endforeach()
  set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}.adf)
  add_custom_command(OUTPUT ${image}
    COMMAND mkadf -o ${image} ${args}
    DEPENDS ${depends}
    COMMENT "mkadf: ${name}.adf"
    VERBATIM)
  _amiga_publish(${name} ${image})
  set(${name}_AMIGA_FILE ${image} PARENT_SCOPE)
endfunction()
