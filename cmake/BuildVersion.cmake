# Writes the build's name into OUT, touching the file only when it changes, so
# that a new commit recompiles one file. The name is SET when the build was
# given one, else the source tree's commit, else the day of the build.
set(build "${SET}")
if(build STREQUAL "")
  find_program(git git)
  if(git)
    execute_process(COMMAND ${git} -C "${SRC}" rev-parse --short=10 HEAD
      OUTPUT_VARIABLE build OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(build "")
    endif()
  endif()
endif()
if(build STREQUAL "")
  string(TIMESTAMP build "%Y%m%d" UTC)
endif()
set(text "#pragma once\n#define VT_BUILD_VERSION \"${build}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
