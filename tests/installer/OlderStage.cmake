# The stage of an older release: the same files, the program given bytes after its image.
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${TO})
foreach(name PelorinConsole.exe PelorinConsole.txt PelorinConsole-NOTICES.txt)
  file(COPY_FILE ${FROM}/${name} ${TO}/${name})
endforeach()
file(APPEND ${TO}/PelorinConsole.exe "an older build of the console")
