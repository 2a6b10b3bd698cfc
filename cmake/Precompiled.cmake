# Precompiled headers for the heavy third-party headers most files include (the JSON library
# through the scene and the content readers, GLM through the math types, GoogleTest in every
# test). Off when ccache compiles: it does not cache files built against a precompiled header.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(QF_PCH_DEFAULT OFF)
else()
  set(QF_PCH_DEFAULT ON)
endif()
option(QF_PCH "Precompile the heavy third-party headers" ${QF_PCH_DEFAULT})

set(QF_PCH_HEADERS <functional> <map> <memory> <string> <vector> <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)

# qf_precompile(TARGET [test]): the target's own precompiled header; `test` adds GoogleTest.
function(qf_precompile target)
  if(NOT QF_PCH)
    return()
  endif()
  set(headers ${QF_PCH_HEADERS})
  if("test" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# qf_precompile_like(TARGET FROM): the target compiles against FROM's precompiled header.
function(qf_precompile_like target from)
  if(QF_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
