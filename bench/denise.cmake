# ---- denise_bench: frames per second of the copper, bitplanes and sprites on a game screen ----
add_executable(denise_bench ${CMAKE_CURRENT_LIST_DIR}/denise_bench.cpp)
target_link_libraries(denise_bench PRIVATE boltrush_runtime)
