# Shared compile flags for every target of ours.
add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE -Wall -Wextra)
target_compile_definitions(qf_options INTERFACE GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL
  QF_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets"
  QF_VERSION="${PROJECT_VERSION}")
if(QF_DEVELOPMENT)
  target_compile_definitions(qf_options INTERFACE QF_DEVELOPMENT=1)
endif()
# Debug information: "full" for a debugger (the default), or "lines": line tables only, which
# is what crash reports, the sanitizers and the profiler read, at about half the compile time.
set(QF_DEBUG_INFO "full" CACHE STRING "Debug information in the programs: full or lines")
set_property(CACHE QF_DEBUG_INFO PROPERTY STRINGS full lines)
if(QF_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
elseif(NOT QF_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "QF_DEBUG_INFO is '${QF_DEBUG_INFO}': expected full or lines")
endif()
if(QF_SANITIZE)
  # -Og: the sanitizers see every access as written, and the build takes a third of the time
  # it takes at -O2. Line tables are enough for their stack traces.
  target_compile_options(qf_options INTERFACE -Og -g1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qf_options INTERFACE -fsanitize=address,undefined)
endif()
if(QF_FUZZ)
  # clang 14 cannot emit coroutines instrumented for fuzzing with the vptr and function
  # checks ("cannot represent a difference across sections"); the rest of UBSan stays.
  target_compile_options(qf_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qf_options INTERFACE -fsanitize=address,undefined)
endif()
