# SHA256SUMS in the form that `sha256sum -c` reads: the hash, two spaces, the file's name.
cmake_minimum_required(VERSION 3.25)
set(lines "")
foreach(name IN LISTS FILES)
  file(SHA256 ${FOLDER}/${name} hash)
  string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE ${FOLDER}/SHA256SUMS "${lines}")
