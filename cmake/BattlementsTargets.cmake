# Shared compile settings for every target of the tree.
add_library(bm_options INTERFACE)
target_compile_options(bm_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers
  $<$<BOOL:${BM_WARNINGS_AS_ERRORS}>:-Werror>)
# Battles, replays and online peers must come out the same on every processor. GCC fuses a*b+c into
# one fused multiply-add wherever the target has it (always on arm64, never on baseline x86-64),
# which rounds once instead of twice: keep every multiply and add separately rounded.
target_compile_options(bm_options INTERFACE -ffp-contract=off)
target_compile_definitions(bm_options INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
if(BM_SANITIZE)
  target_compile_options(bm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(bm_options INTERFACE -fsanitize=address,undefined)
endif()

# While several people add folders at once, a half-written folder can skip its targets instead of
# stopping everyone's configure. Off for real builds.
option(BM_SKIP_INCOMPLETE "Skip targets whose sources do not exist yet (development only)" OFF)
function(bm_sources_missing out)
  set(${out} FALSE PARENT_SCOPE)
  if(BM_SKIP_INCOMPLETE)
    foreach(src ${ARGN})
      if(NOT IS_ABSOLUTE ${src} AND NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
        message(WARNING "skipping a target in ${CMAKE_CURRENT_SOURCE_DIR}: ${src} does not exist")
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
endfunction()

# bm_module(NAME SOURCES... DEPS ...): a library with public headers in include/.
function(bm_module name)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  bm_sources_missing(missing ${M_SOURCES})
  if(missing)
    return()
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC bm_options ${M_PUBLIC} PRIVATE ${M_PRIVATE})
endfunction()

# bm_test(NAME SOURCES... LIBS ...): a GoogleTest executable registered with CTest.
function(bm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  bm_sources_missing(missing ${T_SOURCES})
  if(missing)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE bm_options ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Tests that start the game or the server run them through the emulator of a cross build.
  string(JOIN " " launcher ${CMAKE_CROSSCOMPILING_EMULATOR})
  target_compile_definitions(${name} PRIVATE BM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BM_BINARY_DIR="${PROJECT_BINARY_DIR}"
                                             BM_LAUNCHER="${launcher}")
  include(GoogleTest)
  # scripts/test sets SDL_AUDIODRIVER=dummy and SDL_VIDEODRIVER=offscreen for every test.
  # Under a cross build's emulator every test runs many times slower, the rendering ones most.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set(props TIMEOUT 1800)
  else()
    set(props TIMEOUT 300)
  endif()
  if(T_LABELS)
    # Several labels are one property value: keep their separators through the call.
    string(REPLACE ";" "\\;" labels "${T_LABELS}")
    list(APPEND props LABELS "${labels}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
macro(bm_add_subfolders)
  file(GLOB _bm_children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _bm_children)
  foreach(_bm_child ${_bm_children})
    if(IS_DIRECTORY ${_bm_child} AND EXISTS ${_bm_child}/CMakeLists.txt)
      add_subdirectory(${_bm_child})
    endif()
  endforeach()
endmacro()
