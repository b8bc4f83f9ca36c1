# Helpers shared by the build files of every folder.

# Adds every direct sub-folder of the current source folder that has a CMakeLists.txt,
# in name order, so that a new folder joins the build without touching its parent.
function(tessora_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tessora_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [DISPLAY] [INPUT])
# One GoogleTest program. The tests/support main creates a QApplication (offscreen) when GUI is
# given and a QCoreApplication otherwise, so Qt classes work in every test. The main also sets the
# test environment (no pauses, offscreen, no web engine sandbox): a list of variables given here as
# ENVIRONMENT would arrive split by gtest_discover_tests, and programs started by a test inherit
# what the main sets. DISPLAY marks a program whose tests drive the programs' windows on an X
# display through a window manager (label "display"; the sanitizer run leaves them out). INPUT
# marks the tests of a library that reads outside input (label "input", gathered by the target
# tests_input; the sanitizer run in CI runs these). Each
# test may take TESSORA_TEST_TIMEOUT seconds (300; more in the sanitizer build).
set(TESSORA_TEST_TIMEOUT 300 CACHE STRING "Seconds each test may take")
function(tessora_add_test)
  cmake_parse_arguments(T "GUI;DISPLAY;INPUT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE testsupport_gui_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE testsupport_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE tessora_options testsupport ${T_LIBS})
  set(labels)
  if(T_DISPLAY)
    set(labels LABELS display)
  elseif(T_INPUT)
    set(labels LABELS input)
    set_property(GLOBAL APPEND PROPERTY TESSORA_INPUT_TESTS ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${TESSORA_TEST_TIMEOUT} ${labels})
endfunction()

# tessora_add_program(<target> <output name> <sources...>): one of the three programs, built into
# the program folder build/bin.
function(tessora_add_program target output)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output}
    RUNTIME_OUTPUT_DIRECTORY ${TESSORA_PROGRAM_DIR})
  target_link_libraries(${target} PRIVATE tessora_options)
  tessora_embed_version(${target})
endfunction()

# tessora_embed_version(<target>): the program file carries the version marker of
# platform/os/ProgramVersion even when nothing in the program asks for its own version.
function(tessora_embed_version target)
  target_link_libraries(${target} PRIVATE platform_os)
  target_link_options(${target} PRIVATE "LINKER:--undefined=tessora_version_marker")
endfunction()

# tessora_add_program_folder_target(<name>): a target that builds every target of src/ whose
# output lands in the program folder, so that a new program or plugin joins it by itself.
function(tessora_add_program_folder_target name)
  set(found)
  set(folders ${PROJECT_SOURCE_DIR}/src)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(runtimeDir ${target} RUNTIME_OUTPUT_DIRECTORY)
      get_target_property(libraryDir ${target} LIBRARY_OUTPUT_DIRECTORY)
      if(runtimeDir STREQUAL TESSORA_PROGRAM_DIR OR libraryDir STREQUAL TESSORA_PROGRAM_DIR)
        list(APPEND found ${target})
      endif()
    endforeach()
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
  endwhile()
  add_custom_target(${name})
  if(found)
    add_dependencies(${name} ${found})
  endif()
  message(STATUS "Program folder: ${found}")
endfunction()
