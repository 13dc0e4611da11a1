# llama.cpp's `llama-completion`, the inference program the host starts for every model
# request, built from a pinned source and copied beside the `vellumkite` executable.
# scripts/build-llama-completion.sh does the work and caches the built program outside the
# build folder (${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-build), so only the first build
# on a machine compiles it; later builds, fresh build folders included, copy it.
option(VELLUMKITE_LLAMA "Build llama-completion beside the vellumkite executable" ON)

if(VELLUMKITE_LLAMA)
  set(VELLUMKITE_LLAMA_PROGRAM ${CMAKE_BINARY_DIR}/llama-completion)
  add_custom_command(
    OUTPUT ${VELLUMKITE_LLAMA_PROGRAM}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-llama-completion.sh ${VELLUMKITE_LLAMA_PROGRAM}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/build-llama-completion.sh
    COMMENT "Installing llama-completion beside vellumkite (built once per machine, then cached)"
    USES_TERMINAL
    VERBATIM)
  add_custom_target(llama_completion ALL DEPENDS ${VELLUMKITE_LLAMA_PROGRAM})
  add_dependencies(vellumkite llama_completion)
endif()
