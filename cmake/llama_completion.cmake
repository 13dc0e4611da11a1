# llama.cpp's `llama-completion`, the inference program the host starts for every model
# request, built from a pinned source and copied beside the `vellumkite` executable together
# with the libraries it loads (its CPU backend, one library per instruction-set level, picked
# at start from the program's own folder). scripts/build-llama-completion.sh does the work and
# caches the built files outside the build folder
# (${XDG_CACHE_HOME:-$HOME/.cache}/vellumkite-build), so only the first build on a machine
# compiles them; later builds, fresh build folders included, copy them.
#
# VELLUMKITE_LLAMA_PROGRAM    the program in the build folder
# VELLUMKITE_LLAMA_LIBRARIES  the libraries beside it, which go wherever the program goes
option(VELLUMKITE_LLAMA "Build llama-completion beside the vellumkite executable" ON)

if(VELLUMKITE_LLAMA)
  set(build_script ${CMAKE_SOURCE_DIR}/scripts/build-llama-completion.sh)
  # the patch applied to the pinned source: a changed patch is another program
  set(build_patch ${CMAKE_SOURCE_DIR}/scripts/llama-completion-draft.patch)
  execute_process(
    COMMAND ${build_script} --files
    OUTPUT_VARIABLE llama_files
    RESULT_VARIABLE llama_files_result
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT llama_files_result EQUAL 0)
    message(FATAL_ERROR "${build_script} --files failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${build_script})
  string(REPLACE "\n" ";" llama_files "${llama_files}")
  list(REMOVE_ITEM llama_files llama-completion)

  set(VELLUMKITE_LLAMA_PROGRAM ${CMAKE_BINARY_DIR}/llama-completion)
  set(VELLUMKITE_LLAMA_LIBRARIES "")
  foreach(file IN LISTS llama_files)
    list(APPEND VELLUMKITE_LLAMA_LIBRARIES ${CMAKE_BINARY_DIR}/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${VELLUMKITE_LLAMA_PROGRAM} ${VELLUMKITE_LLAMA_LIBRARIES}
    COMMAND ${build_script} ${VELLUMKITE_LLAMA_PROGRAM}
    DEPENDS ${build_script} ${build_patch}
    COMMENT "Installing llama-completion beside vellumkite (built once per machine, then cached)"
    USES_TERMINAL
    VERBATIM)
  add_custom_target(llama_completion ALL DEPENDS ${VELLUMKITE_LLAMA_PROGRAM} ${VELLUMKITE_LLAMA_LIBRARIES})
  add_dependencies(vellumkite llama_completion)
endif()
