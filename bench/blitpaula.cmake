# ---- blitpaula_bench: the blitter's words per second and Paula's emulated audio seconds per second ----
add_executable(blitpaula_bench ${CMAKE_CURRENT_LIST_DIR}/blitpaula_bench.cpp)
# The interpreter library calls memory callbacks defined in the runtime library; nothing here runs
# the CPU to pull them in first, so the runtime is listed again after the interpreter.
target_link_libraries(blitpaula_bench PRIVATE boltrush_runtime boltrush_cpu boltrush_runtime)
