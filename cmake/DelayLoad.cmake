# System DLLs that the console needs only when the operator asks for something (the file dialog, the database
# request, the name of a port's holder, an accessibility client): they are loaded at their first call instead of
# before wWinMain, which saves a start its loading time and memory.
#
#   pelorin_delay_loaded(<dll name without .dll>)   defines the link target delayed_<name>
#
# Link delayed_<name> where the plain import library stood. MSVC has the feature built in (/DELAYLOAD); for
# mingw-w64 a delay import library is made once at configure time from the toolchain's import library, with
# dlltool, and its helper comes from libdelayimp.
function(pelorin_delay_loaded name)
  set(target delayed_${name})
  add_library(${target} INTERFACE)
  if(MSVC)
    target_link_libraries(${target} INTERFACE ${name} delayimp)
    target_link_options(${target} INTERFACE /DELAYLOAD:${name}.dll)
    return()
  endif()

  find_library(import_${name} NAMES lib${name}.a ${name} REQUIRED NO_CACHE)
  set(folder ${CMAKE_BINARY_DIR}/delayload)
  set(definitions ${folder}/${name}.def)
  set(library ${folder}/lib${name}_delay.a)
  if(NOT EXISTS ${library} OR ${import_${name}} IS_NEWER_THAN ${library})
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${CMAKE_NM} ${import_${name}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # Every function of the DLL is an "I" symbol __imp_<name> in its import library.
    string(REGEX MATCHALL "[0-9a-fA-F]+ I __imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
    list(TRANSFORM imports REPLACE "^[0-9a-fA-F]+ I __imp_" "")
    list(REMOVE_DUPLICATES imports)
    if(NOT imports)
      message(FATAL_ERROR "no functions found in ${import_${name}}")
    endif()
    list(JOIN imports "\n" exports)
    file(WRITE ${definitions} "LIBRARY ${name}.dll\nEXPORTS\n${exports}\n")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${definitions} --output-delaylib ${library}
                            --dllname ${name}.dll COMMAND_ERROR_IS_FATAL ANY)
  endif()
  target_link_libraries(${target} INTERFACE ${library} delayimp)
endfunction()
