# M68kCross.cmake - m68k programs built with the Debian cross compiler at build time: flat images
# for the interpreter's RAM and static Linux executables for qemu-m68k.

find_program(M68K_GCC m68k-linux-gnu-gcc)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy)
find_program(QEMU_M68K qemu-m68k)
set(M68K_CROSS_FOUND FALSE)
if(M68K_GCC AND M68K_OBJCOPY)
  set(M68K_CROSS_FOUND TRUE)
  execute_process(COMMAND ${M68K_GCC} -m68020 -print-libgcc-file-name
                  OUTPUT_VARIABLE M68K_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# m68k_flat_program(<name> SOURCES <files> [FLAGS <flags>] [DEPENDS <files>]): <name>.elf linked at
# 0x1000 and entered at _start, and <name>.bin, its image to load at 0x1000, in the current binary
# folder. Assembler sources use Motorola register names without the % prefix.
function(m68k_flat_program name)
  cmake_parse_arguments(P "" "" "SOURCES;FLAGS;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}.elf ${out}.bin
    COMMAND ${M68K_GCC} -m68020 ${P_FLAGS} -ffreestanding -nostdlib -fno-builtin -Wa,--register-prefix-optional
            -Wl,-N,-Ttext=0x1000,-e,_start,--build-id=none,--no-warn-rwx-segments ${P_SOURCES} -o ${out}.elf ${M68K_LIBGCC}
    COMMAND ${M68K_OBJCOPY} -O binary -R .comment ${out}.elf ${out}.bin
    DEPENDS ${P_SOURCES} ${P_DEPENDS} VERBATIM)
  add_custom_target(m68k_${name} ALL DEPENDS ${out}.elf ${out}.bin)
endfunction()

# m68k_linux_program(<name> SOURCES <files> FLAGS <flags>): a static freestanding Linux executable
# <name>.elf for qemu-m68k, entered at _start.
function(m68k_linux_program name)
  cmake_parse_arguments(P "" "" "SOURCES;FLAGS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${M68K_GCC} -m68020 ${P_FLAGS} -ffreestanding -nostdlib -fno-builtin -static
            -Wl,-e,_start,--build-id=none ${P_SOURCES} -o ${out} ${M68K_LIBGCC}
    DEPENDS ${P_SOURCES} VERBATIM)
  add_custom_target(m68k_${name} ALL DEPENDS ${out})
endfunction()

# A test that only reports why it cannot run here.
function(m68k_skipped_test name reason)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "skipped: ${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
endfunction()
