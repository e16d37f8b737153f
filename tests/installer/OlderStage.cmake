# The stage of another release (an older one, or a newer with MARK): the same files, the program given bytes of
# its own after its image.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${TO})
foreach(name PelorinConsole.exe PelorinConsole.txt PelorinConsole-NOTICES.txt)
  file(COPY_FILE ${FROM}/${name} ${TO}/${name})
endforeach()
if(NOT MARK)
  set(MARK "an older build of the console")
endif()
file(APPEND ${TO}/PelorinConsole.exe "${MARK}")
