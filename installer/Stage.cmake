# The files that the installer and the zip carry: the .exe with its PE checksum, the operator's text with its
# version and Windows line ends, what changed (CHANGELOG.md) and the notices of what is linked into the .exe.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${STAGE})
file(COPY_FILE ${EXE} ${STAGE}/PelorinConsole.exe)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/PeChecksum.py ${STAGE}/PelorinConsole.exe
                COMMAND_ERROR_IS_FATAL ANY)

file(READ ${CHANGELOG} changes)
string(REPLACE "\n" "\r\n" changes "${changes}")
file(WRITE ${STAGE}/CHANGELOG.md "${changes}")

file(READ ${OPERATOR_TEXT} text)
string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGE}/PelorinConsole.txt "${text}")

set(notices "Licences of the libraries linked into PelorinConsole.exe\n\n")
string(APPEND notices "PelorinConsole.exe is linked statically with the mingw-w64 runtime (including winpthreads) and with\n")
string(APPEND notices "GCC's libstdc++ and libgcc, under the GCC Runtime Library Exception. Their copyright and licence texts,\n")
string(APPEND notices "as Debian ships them, follow.\n")
foreach(source IN LISTS NOTICES)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: install the package that holds it")
  endif()
  file(READ ${source} body)
  string(APPEND notices "\n\n==== ${source} ====\n\n${body}")
endforeach()
string(REPLACE "\n" "\r\n" notices "${notices}")
file(WRITE ${STAGE}/PelorinConsole-NOTICES.txt "${notices}")
