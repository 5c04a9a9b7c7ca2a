# Import libraries that load a system DLL at the first call of one of its functions instead of with QRCORE32.dll.
# Most of these DLLs serve a few built-ins only, and loading them all at start took longer than a short script runs.
# Each library is made by dlltool from the functions that MinGW's own import library lists; the run time's
# __delayLoadHelper2 does the loading.

# Writes a module definition of every function that `import_library` imports from `dll`.
function(zor_write_definition import_library dll definition)
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${import_library} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  # A function's thunk is a text symbol; 32-bit names carry C's leading underscore, which dlltool adds back.
  string(REGEX MATCHALL "[0-9a-f]+ T [^\n]+" thunks "${symbols}")
  set(exports "")
  foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${thunk}")
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "^_" "" name "${name}")
    endif()
    string(APPEND exports "${name}\n")
  endforeach()
  file(WRITE ${definition} "LIBRARY ${dll}.dll\nEXPORTS\n${exports}")
endfunction()

# Links `target` to delay-loading import libraries of the DLLs named after it.
function(zor_delay_load target)
  set(folder ${PROJECT_BINARY_DIR}/delayed)
  file(MAKE_DIRECTORY ${folder})
  foreach(dll IN LISTS ARGN)
    find_library(import_${dll} NAMES lib${dll}.a REQUIRED)
    set(definition ${folder}/${dll}.def)
    set(library ${folder}/lib${dll}_delayed.a)
    if(NOT EXISTS ${library} OR ${import_${dll}} IS_NEWER_THAN ${library})
      zor_write_definition(${import_${dll}} ${dll} ${definition})
      # --kill-at: 32-bit names are imported without their @ suffix, as the system DLLs export them.
      execute_process(COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${definition} --dllname ${dll}.dll
                              --output-delaylib ${library} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    target_link_libraries(${target} PUBLIC ${library})
  endforeach()
  # The 32-bit linker drops the call stub of an imported function that code reaches only through its __imp_
  # pointer, as it does for a declaration marked dllimport; but a delayed import's pointer starts out aimed at
  # that stub. Without the mark, every call goes through the stub, which then stays.
  target_compile_definitions(${target} PUBLIC DECLSPEC_IMPORT=)
endfunction()
